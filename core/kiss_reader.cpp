// KISS log reader. Framing follows the KISS protocol (K9NG/KA9Q): FEND 0xC0
// delimits frames, FESC 0xDB escapes FEND as FESC TFEND (0xDC) and FESC as
// FESC TFESC (0xDD). Every FEND delimits: the FEND that closes one frame also
// opens the next, bytes before the first FEND are not part of a frame, and
// empty frames (two FENDs in a row) are skipped. An FESC followed by any
// other byte is a protocol error after which "no action is taken and frame
// assembly continues": both bytes are dropped.
#include "kiss_reader.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stop_token>
#include <cstring>
#include <vector>

#include "byte_search.h"
#include "decoder.h"
#include "file_reader.h"
#include "text.h"

namespace kavrell {

namespace {

constexpr unsigned char kFend = 0xC0;
constexpr unsigned char kFesc = 0xDB;
constexpr unsigned char kTfend = 0xDC;
constexpr unsigned char kTfesc = 0xDD;
constexpr std::size_t kMaxContent = 511;
constexpr unsigned char kMetadataCommand = 9;
// KISS command byte, AX.25 destination, source and one digipeater address
// (7 bytes each), control and protocol identifier: the information field
// starts at content byte 24.
constexpr std::size_t kInfoOffset = 24;
constexpr std::size_t kSatFieldWidth = 7;

struct Failure {
    int number;
    std::string description;
};

class KissFileReader {
public:
    KissFileReader(Workspace& ws, Platform& platform) : m_ws(ws), m_platform(platform) {}

    // Returns the failure that stopped the file, if any.
    std::optional<Failure> read(BlockFile& file) {
        for (std::string_view block = file.block(); !block.empty();
             block = file.next() ? file.block() : std::string_view{}) {
            if (auto f = take(block.data(), block.data() + block.size())) return f;
            // A long stretch before the first FEND holds no frame to pump after.
            if (!m_inFrame) m_platform.PumpEvents();
        }
        if (file.failed()) return Failure{file.error().number, file.error().description};
        // The end of the file also ends a frame; a pending FESC is dropped.
        if (m_inFrame && m_size > 0)
            return endFrame(std::string_view(reinterpret_cast<const char*>(m_content.data()), m_size));
        return std::nullopt;
    }

private:
    std::optional<Failure> take(const char* p, const char* const end) {
        while (p < end) {
            if (!m_inFrame) {
                // Bytes before the first FEND belong to no frame.
                p = static_cast<const char*>(std::memchr(p, static_cast<char>(kFend), static_cast<std::size_t>(end - p)));
                if (!p) return std::nullopt;
                ++p;
                m_inFrame = true;
                m_platform.PumpEvents();
                continue;
            }
            if (m_escape) {
                m_escape = false;
                const auto b = static_cast<unsigned char>(*p++);
                if (b == kFend) {
                    if (auto f = closeFrame()) return f;
                } else if (b == kTfend || b == kTfesc) {
                    if (auto f = store(reinterpret_cast<const char*>(b == kTfend ? &kFend : &kFesc), 1)) return f;
                }
                continue;
            }
            const char* special = FindEitherByte(p, end, static_cast<char>(kFend), static_cast<char>(kFesc));
            const auto count = static_cast<std::size_t>(special - p);
            if (m_size == 0 && special != end && static_cast<unsigned char>(*special) == kFend && count <= kMaxContent) {
                // A whole frame without escapes within the block: read in place.
                const std::string_view content(p, count);
                p = special + 1;
                if (count != 0) {
                    if (auto f = endFrame(content)) return f;
                }
                continue;
            }
            if (auto f = store(p, count)) return f;
            if (special == end) return std::nullopt;
            p = special + 1;
            if (static_cast<unsigned char>(*special) == kFesc) m_escape = true;
            else if (auto f = closeFrame()) return f;
        }
        return std::nullopt;
    }

    // An FEND: the frame at hand ends (empty frames are skipped) and the next begins.
    std::optional<Failure> closeFrame() {
        if (m_size == 0) return std::nullopt;
        auto f = endFrame(std::string_view(reinterpret_cast<const char*>(m_content.data()), m_size));
        m_size = 0;
        return f;
    }

    std::optional<Failure> store(const char* bytes, std::size_t count) {
        if (count > kMaxContent - m_size)
            return Failure{kErrorFrameTooLong, "A frame holds more than 511 bytes"};
        std::memcpy(m_content.data() + m_size, bytes, count);
        m_size += count;
        return std::nullopt;
    }

    std::optional<Failure> endFrame(std::string_view content) {
        std::optional<Failure> f;
        if (static_cast<unsigned char>(content[0]) == kMetadataCommand) f = metadataFrame(content.substr(1));
        else dataFrame(content.size() > kInfoOffset ? content.substr(kInfoOffset) : std::string_view{});
        if (!f) m_platform.PumpEvents();
        return f;
    }

    // "2017/05/17 21:23:00.123 UTC;...;...;...;012.34E;45.67N;..." : time,
    // three pieces not used, predicted longitude and latitude.
    std::optional<Failure> metadataFrame(std::string_view text) {
        std::string& time = m_ws.CurrentTime;
        time.assign(text);
        if (FindText(time, "UTC") == 0) {
            time.clear();
            return std::nullopt;
        }
        std::array<std::string_view, 6> pieces;
        std::size_t count = 0;
        for (std::size_t from = 0; count < pieces.size();) {
            const std::size_t at = text.find(';', from);
            pieces[count++] = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
            if (at == std::string_view::npos) break;
            from = at + 1;
        }
        time.assign(pieces[0]);
        if (count < 6) return Failure{kErrorShortMetadata, "A metadata frame holds fewer than six fields"};
        m_satLong = PadZeros(pieces[4], kSatFieldWidth);
        m_satLat = PadZeros(pieces[5], kSatFieldWidth);
        m_ws.StateLine = time;
        return std::nullopt;
    }

    void dataFrame(std::string_view info) {
        const std::string_view t = m_ws.CurrentTime;
        std::string& line = m_ws.CurrentLine;
        line.clear();
        // The stamp YYYYMMDDhhmmss from "YYYY/MM/DD hh:mm:ss": characters
        // 1-4, 6-7, 9-10, 12-13, 15-16 and 18-19 of the time.
        if (t.size() >= 19) {
            const char stamp[14] = {t[0], t[1], t[2],  t[3],  t[5],  t[6],  t[8],
                                    t[9], t[11], t[12], t[14], t[15], t[17], t[18]};
            line.append(stamp, sizeof stamp);
        } else {
            static constexpr std::array<std::pair<int, int>, 6> kStamp = {
                {{1, 4}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}}};
            for (const auto& [start, length] : kStamp) line.append(*SubText(t, start, length));
        }
        line.append(",PSAT>APRSON,KISS:").append(info);
        if (holdsKissBang(line)) appendSatPosition(line);
        DecodeLine(m_ws);
    }

    // Whether "KISS:!" stands anywhere in the line: every ":" is checked,
    // and there are few.
    static bool holdsKissBang(std::string_view line) {
        for (std::size_t at = FindByte(line, ':', 0); at != std::string_view::npos; at = FindByte(line, ':', at + 1)) {
            if (at >= 4 && at + 1 < line.size() && line[at + 1] == '!' && line.compare(at - 4, 4, "KISS") == 0)
                return true;
        }
        return false;
    }

    // The predicted position beside the reported one, in fixed columns:
    // "<time> : SAT: 4540.12N | 01230.45E |  POS: 45°N | 012°E"
    void appendSatPosition(std::string_view line) {
        static constexpr std::string_view kDegree = "\xB0";
        m_ws.SatPositionList.append({m_ws.CurrentTime, " : SAT: ", m_satLat, " | ", m_satLong, " |  POS: ",
                                     *SubText(line, 34, 2), kDegree, *SubText(line, 41, 1), " | ",
                                     *SubText(line, 43, 3), kDegree, *SubText(line, 51, 1)});
    }

    Workspace& m_ws;
    Platform& m_platform;
    std::array<unsigned char, kMaxContent> m_content{};
    std::size_t m_size = 0;
    bool m_inFrame = false;
    bool m_escape = false;
    // The predicted position of the latest metadata frame of this file,
    // padded with zeros to the 7 columns of the position entries.
    std::string m_satLat = PadZeros("", kSatFieldWidth);
    std::string m_satLong = PadZeros("", kSatFieldWidth);
};

// The part of a file from a cut on runs without the window: its pumps only
// check whether it should stop.
class PartPlatform : public Platform {
public:
    explicit PartPlatform(std::stop_token stop) : m_stop(std::move(stop)) {}
    void PumpEvents() override {
        if (m_stop.stop_requested()) throw PartStopped{};
    }

private:
    std::stop_token m_stop;
};

// True when `rest`, the bytes after an FEND, opens a metadata frame that
// sets everything later frames depend on: the time (with "UTC") and all six
// fields, within the frame size limit, closed by an FEND.
bool opensFullMetadataFrame(std::string_view rest) {
    if (rest.empty() || static_cast<unsigned char>(rest[0]) != kMetadataCommand) return false;
    std::string text;
    bool escape = false;
    for (std::size_t i = 1; i < rest.size() && text.size() + 1 <= kMaxContent; ++i) {
        const auto b = static_cast<unsigned char>(rest[i]);
        if (b == kFend) {  // closes the frame, after an FESC as well
            return FindText(text, "UTC") != 0 && std::count(text.begin(), text.end(), ';') >= 5;
        }
        if (escape) {
            escape = false;
            if (b == kTfend || b == kTfesc) text.push_back(static_cast<char>(b == kTfend ? kFend : kFesc));
        } else if (b == kFesc) {
            escape = true;
        } else {
            text.push_back(static_cast<char>(b));
        }
    }
    return false;  // too long, or not closed within the bytes at hand
}

}  // namespace

std::optional<std::uint64_t> KissLogCut(const std::string& path, std::uint64_t twoPartSize) {
    return FindCut(path, twoPartSize, [](std::string_view block) -> std::optional<std::size_t> {
        for (std::size_t at = block.find(static_cast<char>(kFend)); at != std::string_view::npos;
             at = block.find(static_cast<char>(kFend), at + 1)) {
            if (opensFullMetadataFrame(block.substr(at + 1))) return at;
        }
        return std::nullopt;
    });
}

std::string PadZeros(std::string_view text, std::size_t width) {
    std::string out;
    if (width > text.size()) out.assign(width - text.size(), '0');
    out.append(text);
    return out;
}

void ReadKissLog(Workspace& ws, Platform& platform, std::uint64_t twoPartSize) {
    if (ws.CurrentFile.empty()) return;
    const std::string path = ws.CurrentFile;
    std::optional<Failure> failure;
    {
        BlockFile file;
        std::optional<std::uint64_t> cut;
        if (!file.open(path)) failure = Failure{file.error().number, file.error().description};
        else cut = KissLogCut(path, twoPartSize);
        if (cut) {
            file.limit(*cut);
            std::optional<Failure> laterFailure;
            LaterPart later([&path, &laterFailure, from = *cut](Workspace& lw, std::stop_token stop) {
                PartPlatform quiet(std::move(stop));
                BlockFile rest;
                if (!rest.open(path, from)) laterFailure = Failure{rest.error().number, rest.error().description};
                else laterFailure = KissFileReader(lw, quiet).read(rest);
            });
            failure = KissFileReader(ws, platform).read(file);
            // A failure stops the file where it happened, as in one pass:
            // the later part is then stopped and dropped.
            if (!failure) {
                later.wait([&platform] { platform.PumpEvents(); });
                later.appendTo(ws);
                failure = std::move(laterFailure);
            }
        } else if (!failure) {
            failure = KissFileReader(ws, platform).read(file);
        }
    }  // the file is closed before anything is reported
    if (failure) {
        ReportOpenError(platform, path, failure->number, failure->description);
        return;
    }
    platform.LoadEnded();
}

}  // namespace kavrell
