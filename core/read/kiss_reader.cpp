// SPDX-License-Identifier: GPL-3.0-or-later
// KISS log reader: the frames of a ".kss" file (see kiss_deframer.h for the
// framing) are metadata frames (command byte 9) that set the time and the
// satellite's predicted position, and AX.25 data frames that become lines
// for the decoder. The file takes the road of every load (two_part.h) as a
// KissLogReader, cut at a full metadata frame.
#include "core/read/kiss_reader.h"

#include <array>
#include <algorithm>
#include <functional>
#include <optional>
#include <stop_token>

#include "core/read/file_reader.h"
#include "core/read/kiss_deframer.h"
#include "core/decode/position_entries.h"
#include "core/read/received_frame.h"
#include "core/base/text.h"

namespace kavrell {

namespace {

using sat_position::kPredictedWidth;

// The 8-byte time frame of gr-satellites: milliseconds since 1970-01-01
// 00:00:00 UTC, big-endian. A metadata frame of exactly 8 bytes is always
// one, whatever its bytes spell: 2017-04-10 00:47:17.312 is
// 00 00 01 5b 55 54 43 40, which holds "UTC". Only times from 2000 to 2099
// are kept; any other empties the time, as a metadata text without "UTC" does.
// Like POSIX time the count has no leap seconds: it never names 23:59:60.
std::optional<UtcMs> millisecondTime(std::string_view bytes) {
    std::uint64_t ms = 0;
    for (const char c : bytes) ms = ms << 8 | static_cast<unsigned char>(c);
    if (ms >= std::uint64_t{1} << 62) return std::nullopt;
    return UtcFromStampYears(static_cast<std::int64_t>(ms));
}

constexpr std::size_t kMillisecondTimeSize = 8;

class KissFileReader {
public:
    // A file that begins without a metadata frame goes on with the time the
    // file before it in the batch left.
    // `goOn` is asked between frames whether to go on: the window's pump on
    // the calling thread, the stop token on the second.
    KissFileReader(Workspace& ws, std::function<bool()> goOn)
        : m_ws(ws), m_goOn(std::move(goOn)), m_timeText(ws.CurrentTime) {}

    // Returns the failure that stopped the file (a read error, a file cut
    // short), if any; none also when the platform said to stop (stopped()).
    // A bad frame does not stop the file: it is dropped and counted
    // (dropped()), and the reading goes on at the next FEND.
    std::optional<Failure> read(BlockFile& file) {
        const auto onFrame = [this](std::string_view content) { return frame(content); };
        const auto onTooLong = [this] { m_dropped.add(kErrorFrameTooLong); };
        for (std::string_view block = file.block(); !block.empty();
             block = file.next() ? file.block() : std::string_view{}) {
            if (m_deframer.feedDropping(block, onFrame, onTooLong).outcome == KissDeframer::Outcome::Stopped)
                return std::nullopt;
            // A long stretch before the first FEND, or of a dropped frame,
            // holds no frame to pump after.
            if (!m_deframer.inFrame() && !pump()) return std::nullopt;
        }
        if (file.failed()) return file.error();
        // The end of the file also ends a frame; a pending FESC is dropped.
        m_deframer.finish(onFrame);
        return std::nullopt;
    }

    bool stopped() const { return m_stopped; }
    const DroppedKissFrames& dropped() const { return m_dropped; }

private:
    bool pump() {
        if (!m_goOn()) m_stopped = true;
        return !m_stopped;
    }

    // One frame's content; false when the platform said to stop.
    bool frame(std::string_view content) {
        if (static_cast<unsigned char>(content[0]) == kiss::kMetadataCommand) {
            if (!metadataFrame(content.substr(1))) m_dropped.add(kErrorShortMetadata);
        } else {
            // The frames after it have the time text of its line ("…:00
            // UTC"): the metadata text stands only beside the first position
            // report after it. Their time stays the metadata's.
            m_timeText.assign(
                DecodeFrame(
                    m_ws,
                    {m_time, m_timeText, content.substr(1), UnreadableFrame::KissLogLine, {m_satLat, m_satLong}, {}})
                    .line.time.text());
        }
        return pump();
    }

    // "2017/05/17 21:23:00.123 UTC;...;...;...;012.34E;45.67N" : time,
    // three pieces not used, predicted longitude and latitude. gr-satellites
    // writes 8 bytes instead: the time of reception in milliseconds since
    // 1970, big-endian. False when the frame is dropped: a text with "UTC"
    // and fewer than six pieces, a frame cut short, changes nothing; the
    // frames after it keep the time and position of the one before.
    bool metadataFrame(std::string_view text) {
        if (text.size() == kMillisecondTimeSize) {
            m_time = millisecondTime(text);
            m_timeText = m_time ? MetadataTimeText(*m_time) : std::string();
            if (!m_timeText.empty()) setStateLine(m_timeText);
        } else if (FindText(text, "UTC") == 0) {
            m_time.reset();
            m_timeText.clear();
        } else {
            std::array<std::string_view, 6> pieces;
            if (SplitFirstPieces(text, ';', pieces) < 6) return false;
            m_timeText.assign(pieces[0]);
            m_time = UtcFromTimeText(m_timeText);
            m_satLong = PadZeros(pieces[4], kPredictedWidth);
            m_satLat = PadZeros(pieces[5], kPredictedWidth);
            setStateLine(m_timeText);
        }
        m_ws.CurrentTime = m_timeText;
        m_ws.LineAtHandWritten.currentTime = true;
        return true;
    }

    void setStateLine(const std::string& time) {
        m_ws.StateLine = time;
        m_ws.LineAtHandWritten.stateLine = true;
    }

    Workspace& m_ws;
    std::function<bool()> m_goOn;
    KissDeframer m_deframer;
    DroppedKissFrames m_dropped;
    bool m_stopped = false;
    // The time of the frames to come, and its text.
    std::optional<UtcMs> m_time;
    std::string m_timeText;
    // The predicted position of the latest metadata frame of this file,
    // padded with zeros to the 7 columns of the position entries.
    std::string m_satLat = PadZeros("", kPredictedWidth);
    std::string m_satLong = PadZeros("", kPredictedWidth);
};

// True when `rest`, the bytes after an FEND, opens a metadata frame that
// sets everything later frames depend on: the time (with "UTC") and all six
// fields, within the frame size limit, closed by an FEND.
bool opensFullMetadataFrame(std::string_view rest) {
    if (rest.empty() || static_cast<unsigned char>(rest[0]) != kiss::kMetadataCommand) return false;
    KissDeframer deframer;
    bool full = false;
    const char fend = static_cast<char>(kiss::kFend);
    deframer.feed(std::string_view(&fend, 1), [](std::string_view) { return true; });
    deframer.feed(rest, [&full](std::string_view content) {
        const std::string_view text = content.substr(1);
        full = text.size() != kMillisecondTimeSize && FindText(text, "UTC") != 0 &&
               std::count(text.begin(), text.end(), ';') >= 5;
        return false;  // the first frame is the one
    });
    return full;  // also false when too long or not closed within the bytes at hand
}

// The place of a KISS log's cut in a block: the first FEND that opens a
// full metadata frame.
std::optional<std::size_t> kissCutIn(std::string_view block) {
    for (std::size_t at = block.find(static_cast<char>(kiss::kFend)); at != std::string_view::npos;
         at = block.find(static_cast<char>(kiss::kFend), at + 1)) {
        if (opensFullMetadataFrame(block.substr(at + 1))) return at;
    }
    return std::nullopt;
}

// A KISS log on the road of every load. The frames each part dropped are
// added up as one pass counts them: those of the later part only when the
// first part was read to its end.
class KissLogReader : public PartReader {
public:
    explicit KissLogReader(Platform& platform) : m_platform(platform) {}

    std::optional<std::size_t> cutIn(std::string_view block) const override { return kissCutIn(block); }

    ReadEnd readFirst(Workspace& ws, BlockFile& file, std::uint64_t) override {
        KissFileReader reader(ws, [this] { return m_platform.PumpEvents(); });
        std::optional<Failure> failure = reader.read(file);
        m_firstDropped = reader.dropped();
        m_firstRead = !failure && !reader.stopped();
        return {.stopped = reader.stopped(), .failure = std::move(failure)};
    }

    bool whileWaiting() override { return m_platform.PumpEvents(); }

    std::optional<Failure> readLater(Workspace& ws, BlockFile& file, std::stop_token stop) override {
        KissFileReader reader(ws, [&stop] { return !stop.stop_requested(); });
        std::optional<Failure> failure = reader.read(file);
        m_laterDropped = reader.dropped();
        return failure;
    }

    // A failure stopped the file there: the frames dropped before it.
    std::string failureNote() const override {
        const DroppedKissFrames all = dropped();
        return all.count() != 0 ? ". Before it, " + all.text() + "." : std::string();
    }

    // Read to its end without the frames dropped: the first failure names
    // the error, the count what was lost.
    void ended(Workspace&, Platform& platform, const std::string& path) override {
        const DroppedKissFrames all = dropped();
        if (all.count() == 0) return;
        const std::string_view what = all.first == kErrorFrameTooLong ? kFrameTooLongText : kShortMetadataText;
        ReportOpenError(platform, path, all.first,
                        std::string(what) + ". " + all.text() + " and the rest of the file was read.");
    }

private:
    // The frames dropped in the file (the later part's thread has ended
    // by then).
    DroppedKissFrames dropped() const {
        DroppedKissFrames all = m_firstDropped;
        if (m_firstRead) all.add(m_laterDropped);
        return all;
    }

    Platform& m_platform;
    DroppedKissFrames m_firstDropped;  // of the whole file, or of its first part
    bool m_firstRead = false;          // the first part was read to its end
    DroppedKissFrames m_laterDropped;
};

}  // namespace

std::optional<std::uint64_t> KissLogCut(const BlockFile& file, std::uint64_t twoPartSize) {
    return FindCut(file, twoPartSize, kissCutIn);
}

std::optional<std::uint64_t> KissLogCut(const std::string& path, std::uint64_t twoPartSize) {
    return FindCut(path, twoPartSize, kissCutIn);
}

std::string PadZeros(std::string_view text, std::size_t width) {
    std::string out;
    if (width > text.size()) out.assign(width - text.size(), '0');
    out.append(text);
    return out;
}

void DroppedKissFrames::add(int failure) {
    if (first == 0) first = failure;
    ++(failure == kErrorFrameTooLong ? tooLong : shortMetadata);
}

void DroppedKissFrames::add(const DroppedKissFrames& later) {
    if (first == 0) first = later.first;
    tooLong += later.tooLong;
    shortMetadata += later.shortMetadata;
}

std::string DroppedKissFrames::text() const {
    const auto frames = [](std::uint64_t n, std::string_view what) {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    };
    const std::uint64_t all = count();
    std::string t = frames(all, "frame") + (all == 1 ? " was" : " were") + " dropped";
    if (tooLong != 0 && shortMetadata != 0) {
        t.append(" (").append(std::to_string(tooLong)).append(" of more than 511 bytes, ");
        t.append(frames(shortMetadata, "metadata frame")).append(" with fewer than six fields)");
    }
    return t;
}

LoadOutcome ReadKissLog(Workspace& ws, Platform& platform, const std::string& path, std::uint64_t twoPartSize) {
    if (path.empty()) return LoadOutcome::Finished;
    KissLogReader reader(platform);
    return ReadFileInTwoParts(ws, platform, path, twoPartSize, reader);
}

}  // namespace kavrell
