// SatNOGS archives: the mailed export (one "timestamp|HEX" a line) and the
// telemetry API's JSON array, read as a stream (the JSON element by element,
// never as a whole document).
#include "satnogs_reader.h"

#include <algorithm>
#include <utility>

#include "core/byte_search.h"
#include "core/file_reader.h"
#include "core/loaders.h"
#include "core/received_frame.h"
#include "core/utc_time.h"
#include "files/satnogs_json.h"

namespace kavrell {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool digits(std::string_view s, std::size_t from, std::size_t count, int& value) {
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

constexpr std::string_view kNotATime = "the time is not of the form YYYY-MM-DD hh:mm:ss";
constexpr std::string_view kNotALeapSecond = "the time is at second 60 other than 23:59:60 on 30 June or 31 December";

// "YYYY-MM-DD hh:mm:ss" (UTC), or ISO 8601 "YYYY-MM-DDThh:mm:ss[.fff]Z" (or
// "+00:00"). Both keep year, month, day, hour, minute and second at the
// places a time text of the decoder has them. Second 60 only at a leap
// second. False, with the reason in `fault`, for any other text.
bool validTime(std::string_view t, std::string_view& fault) {
    fault = kNotATime;
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':') return false;
    int year, month, day, hour, minute, second;
    if (!digits(t, 0, 4, year) || !digits(t, 5, 2, month) || !digits(t, 8, 2, day) || !digits(t, 11, 2, hour) ||
        !digits(t, 14, 2, minute) || !digits(t, 17, 2, second))
        return false;
    if (!IsValidUtc(year, month, day, hour, minute, second)) {
        if (second == 60 && IsValidUtc(year, month, day, hour, minute, 59)) fault = kNotALeapSecond;
        return false;
    }
    if (t[10] == ' ') return t.size() == 19;
    if (t[10] != 'T') return false;
    std::string_view zone = t.substr(19);
    if (!zone.empty() && zone[0] == '.') {
        std::size_t n = 1;
        while (n < zone.size() && zone[n] >= '0' && zone[n] <= '9') ++n;
        if (n == 1) return false;
        zone.remove_prefix(n);
    }
    return zone == "Z" || zone == "+00:00";
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The input without the UTF-8 byte-order mark that editors on Windows write
// at its start; the mark may arrive split over blocks.
class BomSkipper {
public:
    explicit BomSkipper(const NextBlock& next) : m_next(next) {}

    std::string_view operator()() {
        if (m_started) return m_rest.empty() ? m_next() : std::exchange(m_rest, {});
        m_started = true;
        for (std::string_view block = m_next(); !block.empty(); block = m_next()) {
            const std::size_t take = std::min(block.size(), kUtf8ByteOrderMark.size() - m_head.size());
            m_head.append(block.substr(0, take));
            block.remove_prefix(take);
            if (!kUtf8ByteOrderMark.starts_with(m_head)) {
                m_rest = block;  // no mark: the bytes read so far, then the rest
                return m_head;
            }
            if (m_head.size() == kUtf8ByteOrderMark.size()) return block.empty() ? m_next() : block;
        }
        return m_head;  // the input ended within the mark's first bytes
    }

private:
    const NextBlock& m_next;
    bool m_started = false;
    std::string m_head;
    std::string_view m_rest;
};

// Reads entries and decodes them; counts and remembers the first skip.
class EntryDecoder : public SatnogsJsonEntries {
public:
    explicit EntryDecoder(Workspace& ws, SatnogsResult& result) : m_ws(ws), m_result(result) {}

    void entry(std::uint64_t line, std::string_view time, std::string_view hex) override {
        ++m_result.entries;
        time = trim(time);
        hex = trim(hex);
        if (std::string_view fault; !validTime(time, fault)) return skip(line, std::string(fault));
        // Stations without a clock upload 1970; the decoder's stamps are
        // those of 2000 to 2099.
        if (time[0] != '2' || time[1] != '0')
            return skip(line,
                        "the time is outside 2000\xE2\x80\x93"
                        "2099");
        if (hex.empty()) return skip(line, "the frame is empty");
        if (hex.size() % 2 != 0) return skip(line, "the frame has an odd number of hex digits");
        m_frame.resize(hex.size() / 2);
        for (std::size_t i = 0; i < m_frame.size(); ++i) {
            const int high = hexValue(hex[2 * i]);
            const int low = hexValue(hex[2 * i + 1]);
            if (high < 0 || low < 0) return skip(line, "the frame holds a character that is not a hex digit");
            m_frame[i] = static_cast<char>(high << 4 | low);
        }
        const Ax25Error error = DecodeFrame(m_ws, {timeText(time), m_frame});
        if (error != Ax25Error::None) return skip(line, std::string(Ax25ErrorText(error)));
        ++m_result.decoded;
    }

    void unreadable(std::uint64_t line, std::string reason) override {
        ++m_result.entries;
        skip(line, std::move(reason));
    }

private:
    void skip(std::uint64_t line, std::string reason) {
        ++m_result.skipped;
        if (!m_result.firstSkip) m_result.firstSkip = SatnogsSkip{line, std::move(reason)};
    }

    // "YYYY/MM/DD hh:mm:ss.mmm UTC", the time text KISS logs and live frames
    // have, from a valid time.
    std::string_view timeText(std::string_view t) {
        char ms[3] = {'0', '0', '0'};
        if (t.size() > 20 && t[19] == '.') {
            for (std::size_t i = 0; i < 3 && 20 + i < t.size() && t[20 + i] >= '0' && t[20 + i] <= '9'; ++i)
                ms[i] = t[20 + i];
        }
        m_time.assign(t.substr(0, 4)).append("/").append(t.substr(5, 2)).append("/").append(t.substr(8, 2));
        m_time.append(" ").append(t.substr(11, 8)).append(".").append(ms, 3).append(" UTC");
        return m_time;
    }

    Workspace& m_ws;
    SatnogsResult& m_result;
    std::string m_frame;
    std::string m_time;
};

// The longest line of the export form that is kept: a frame has at most 511
// bytes, 1,022 hex digits, and its time a few dozen characters, so a longer
// line cannot hold one. It is skipped without being stored, and memory stays
// small whatever the file holds (a sparse file, /dev/zero).
constexpr std::size_t kLongestLine = std::size_t{64} << 10;

// The export form: "timestamp|HEX" a line; blank lines are skipped. Lines
// end at LF, CR or CR LF, as in a text log.
class ExportLines {
public:
    explicit ExportLines(EntryDecoder& decoder) : m_decoder(decoder) {}

    void feed(std::string_view block) {
        const char* p = block.data();
        const char* const end = p + block.size();
        if (m_skipLf && p < end) {
            if (*p == '\n') ++p;
            m_skipLf = false;
        }
        while (p < end) {
            const char* eol = FindEitherByte(p, end, '\n', '\r');
            const std::string_view part(p, static_cast<std::size_t>(eol - p));
            if (eol == end) {
                keep(part);
                return;
            }
            if (m_pending.empty() && !m_tooLong && part.size() <= kLongestLine) {
                ++m_number;  // a whole line in the block: no copy
                onLine(part);
            } else {
                keep(part);
                lineEnd();
            }
            p = eol + 1;
            if (*eol == '\r') {
                if (p < end && *p == '\n') ++p;
                else if (p == end) m_skipLf = true;
            }
        }
    }
    // A last line without a line end.
    void finish() {
        if (!m_pending.empty() || m_tooLong) lineEnd();
    }

private:
    // Part of the current line; beyond kLongestLine only whether it is blank is kept.
    void keep(std::string_view part) {
        if (part.empty()) return;
        if (m_tooLong || m_pending.size() + part.size() > kLongestLine) {
            m_blank = m_blank && trim(m_pending).empty() && trim(part).empty();
            m_pending.clear();
            m_tooLong = true;
            return;
        }
        m_pending.append(part);
    }

    void lineEnd() {
        ++m_number;
        if (m_tooLong) {
            if (!m_blank) m_decoder.unreadable(m_number, "the line is longer than 64 KiB");
        } else {
            onLine(m_pending);
        }
        m_pending.clear();
        m_tooLong = false;
        m_blank = true;
    }

    void onLine(std::string_view line) {
        if (trim(line).empty()) return;
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            m_decoder.entry(m_number, line, {});
            return;
        }
        m_decoder.entry(m_number, line.substr(0, bar), line.substr(bar + 1));
    }

    EntryDecoder& m_decoder;
    std::uint64_t m_number = 0;
    std::string m_pending;
    bool m_tooLong = false;
    bool m_blank = true;  // of a line too long to keep
    bool m_skipLf = false;
};

void decodeLines(ExportLines& lines, std::string_view first, const NextBlock& next, const std::function<bool()>& goOn) {
    for (std::string_view block = first; !block.empty(); block = next()) {
        lines.feed(block);
        if (!goOn()) return;
    }
    lines.finish();
}

}  // namespace

SatnogsResult DecodeSatnogs(Workspace& ws, const NextBlock& input, const std::function<bool()>& pump) {
    SatnogsResult result;
    const std::function<bool()> goOn = [&pump, &result] {
        if (pump && !pump()) result.stopped = true;
        return !result.stopped;
    };
    EntryDecoder decoder(ws, result);
    BomSkipper skipper(input);
    const NextBlock next = std::ref(skipper);
    // The form is told by the first non-blank byte. Blank blocks before it
    // go through the line cutter (their lines are blank and only counted),
    // never kept: the JSON form counts their line feeds.
    ExportLines lines(decoder);
    std::uint64_t leadingLineFeeds = 0;
    std::string_view block = next();
    std::size_t at = 0;
    while (!block.empty()) {
        while (at < block.size() && isBlank(block[at])) ++at;
        if (at < block.size()) break;
        lines.feed(block);
        leadingLineFeeds += static_cast<std::uint64_t>(std::count(block.begin(), block.end(), '\n'));
        if (!goOn()) return result;
        block = next();
        at = 0;
    }
    if (block.empty() || (block[at] != '[' && block[at] != '{')) {
        decodeLines(lines, block, next, goOn);
        return result;
    }
    std::uint64_t line = 1 + leadingLineFeeds;  // of the "[" or "{" at `at`
    for (std::size_t i = 0; i < at; ++i) line += block[i] == '\n';
    if (block[at] == '{') {
        // A JSON object where the API's array belongs, such as the answer
        // {"detail": "Invalid token."} saved in its place.
        decoder.unreadable(line, "not a JSON array");
        return result;
    }
    SatnogsJsonArray array(decoder, line);
    array.feed(block.substr(at + 1));  // from after its "["
    if (!goOn()) return result;
    // Once the array cannot be followed any further, the rest is not read.
    while (!array.stop() && !(block = next()).empty()) {
        array.feed(block);
        if (!goOn()) return result;
    }
    array.finish();
    result.restUnread = array.stop();
    return result;
}

std::string SatnogsSkipMessage(std::string_view path, const SatnogsResult& r) {
    std::string text;
    if (r.skipped != 0) {
        text.append(std::to_string(r.skipped)).append(r.skipped == 1 ? " entry" : " entries");
        text.append(" of ").append(path).append(r.skipped == 1 ? " could not be read and was skipped."
                                                               : " could not be read and were skipped.");
    }
    if (r.firstSkip) {
        text.append(r.skipped == 1 ? " Line " : " The first, line ");
        text.append(std::to_string(r.firstSkip->line)).append(": ").append(r.firstSkip->reason).append(".");
    }
    if (!r.restUnread) return text;
    // Nothing after the point where the reading stopped was read: how many
    // entries it held is unknown, so the message says where it begins.
    if (!text.empty()) text.append(" ");
    if (r.entries == 0) {
        text.append("No entry of ").append(path).append(" could be read.");
    } else {
        text.append("The rest of ").append(r.skipped == 0 ? path : std::string_view("the file"));
        text.append(" after entry ").append(std::to_string(r.entries)).append(" could not be read.");
    }
    text.append(" Line ").append(std::to_string(r.restUnread->line)).append(": ");
    text.append(r.restUnread->reason).append(".");
    return text;
}

LoadOutcome LoadSatnogsBatch(Workspace& ws, Platform& platform) {
    const std::vector<std::string> paths = platform.ChooseSatnogsFiles();
    if (paths.empty()) return LoadOutcome::Finished;
    return RunSatnogsBatch(ws, platform, paths);
}

namespace {

// One file of a SatNOGS batch: decoded to its end, then the load ends; a
// file that cannot be opened or read gets the "Open Error" box instead.
LoadOutcome readSatnogsFile(Workspace& ws, Platform& platform, const std::string& path) {
    BlockFile file;
    if (!file.open(path)) {
        ReportOpenError(platform, path, file.error().number, file.error().description);
        return LoadOutcome::Finished;
    }
    bool firstBlock = true;
    const SatnogsResult result = DecodeSatnogs(
        ws,
        [&file, &firstBlock]() -> std::string_view {
            if (firstBlock) {
                firstBlock = false;
                return file.block();
            }
            return file.next() ? file.block() : std::string_view{};
        },
        [&platform] { return platform.PumpEvents(); });
    if (result.stopped) return LoadOutcome::Stopped;
    if (file.failed()) {
        ReportOpenError(platform, path, file.error().number, file.error().description);
        return LoadOutcome::Finished;
    }
    platform.LoadEnded();
    UpdateTimeSpan(ws);
    if (result.skipped != 0 || result.restUnread)
        platform.ShowMessage(SatnogsSkipMessage(path, result), "SatNOGS Frames", MessageIcon::Error);
    return LoadOutcome::Finished;
}

}  // namespace

LoadOutcome RunSatnogsBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths) {
    ws.ResetCounts();
    return RunBatch(ws, platform, paths,
                    [&ws, &platform](const std::string& path) { return readSatnogsFile(ws, platform, path); });
}

}  // namespace kavrell
