// SPDX-License-Identifier: GPL-3.0-or-later
// SatNOGS archives: the mailed export (one "timestamp|HEX" a line) and the
// telemetry API's JSON array, read as a stream (the JSON element by element,
// never as a whole document; its parser is in satnogs_json.cpp). A file takes
// the road of every load (core/two_part.h) as a SatnogsFileReader: a large
// export in two parts at once, its lines cut by core/file_reader.h's cutter.
#include "core/read/satnogs_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stop_token>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/read/file_reader.h"
#include "core/read/loaders.h"
#include "core/read/received_frame.h"
#include "core/read/two_part.h"
#include "core/base/utc_time.h"
#include "core/read/satnogs_json.h"

namespace kavrell {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The value of every byte as a hex digit; -1 for the bytes that are none.
constexpr std::array<std::int8_t, 256> kHexValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::int8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<std::int8_t>(10 + i);
        values['A' + i] = static_cast<std::int8_t>(10 + i);
    }
    return values;
}();

// The bytes that the hex digits of `hex` (an even number of them) spell, into
// `out`; false when any character is not a hex digit.
bool decodeHex(std::string_view hex, char* out) {
    const char* in = hex.data();
    const char* const end = in + hex.size();
#if defined(__SSE2__)
    // 16 digits at a time: a digit's value is c - '0' for 0-9, (c | 0x20) -
    // 'a' + 10 for A-F and a-f; bytes from 0x80 on are negative and none.
    const auto in_range = [](__m128i c, char low, char high) {
        return _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8(static_cast<char>(low - 1))),
                             _mm_cmplt_epi8(c, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    for (; end - in >= 16; in += 16, out += 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i lower = _mm_or_si128(c, _mm_set1_epi8(0x20));
        const __m128i digit = in_range(c, '0', '9');
        const __m128i letter = in_range(lower, 'a', 'f');
        if (_mm_movemask_epi8(_mm_or_si128(digit, letter)) != 0xFFFF) return false;
        const __m128i value = _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(c, _mm_set1_epi8('0'))),
                                           _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
        // Each 16-bit lane holds the high digit in its low byte.
        const __m128i bytes =
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4), _mm_srli_epi16(value, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(bytes, bytes));
    }
#endif
    for (; in < end; in += 2) {
        const int high = kHexValues[static_cast<unsigned char>(in[0])];
        const int low = kHexValues[static_cast<unsigned char>(in[1])];
        if ((high | low) < 0) return false;
        *out++ = static_cast<char>(high << 4 | low);
    }
    return true;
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

    void entry(std::uint64_t line, std::string_view time, std::string_view hex, std::string_view observer) override {
        ++m_result.entries;
        time = trim(time);
        hex = trim(hex);
        std::string_view fault;
        const std::optional<UtcMs> at = UtcFromIsoText(time, fault);
        if (!at) return skip(line, std::string(fault));
        // Stations without a clock upload 1970; the decoder's stamps are
        // those of 2000 to 2099.
        if (!InStampYears(*at))
            return skip(line,
                        "the time is outside 2000\xE2\x80\x93"
                        "2099");
        if (hex.empty()) return skip(line, "the frame is empty");
        if (hex.size() % 2 != 0) return skip(line, "the frame has an odd number of hex digits");
        m_frame.resize(hex.size() / 2);
        if (!decodeHex(hex, m_frame.data())) return skip(line, "the frame holds a character that is not a hex digit");
        const Ax25Error error = DecodeFrame(m_ws, {.time = at,
                                                   .timeText = {},
                                                   .frame = m_frame,
                                                   .unreadable = UnreadableFrame::Skip,
                                                   .predicted = PredictedPosition::None(),
                                                   .station = trim(observer)})
                                    .error;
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

    Workspace& m_ws;
    SatnogsResult& m_result;
    std::string m_frame;
};

// The longest line of the export form that is kept: a frame has at most 511
// bytes, 1,022 hex digits, and its time a few dozen characters, so a longer
// line cannot hold one. It is skipped whole, its bytes beyond the bound
// never stored, and memory stays small whatever the file holds (a sparse
// file, /dev/zero).
constexpr std::size_t kLongestLine = std::size_t{64} << 10;

// The export form: "timestamp|HEX" a line; blank lines are skipped. Lines
// end at LF, CR or CR LF, as in a text log, and are numbered from 1.
class ExportLines {
public:
    explicit ExportLines(EntryDecoder& decoder) : m_decoder(decoder) {}

    void feed(std::string_view block) {
        m_cutter.feed(
            block, [this](std::string_view line) { onLine(line); },
            [this](std::string_view, bool blank) { onLongLine(blank); });
    }
    // A last line without a line end.
    void finish() {
        m_cutter.finish([this](std::string_view line) { onLine(line); },
                        [this](std::string_view, bool blank) { onLongLine(blank); });
    }
    // The lines cut so far.
    std::uint64_t lines() const { return m_number; }

private:
    void onLine(std::string_view line) {
        ++m_number;
        if (trim(line).empty()) return;
        const std::size_t bar = line.find('|');
        if (bar == std::string_view::npos) {
            m_decoder.entry(m_number, line, {}, {});
            return;
        }
        m_decoder.entry(m_number, line.substr(0, bar), line.substr(bar + 1), {});
    }

    void onLongLine(bool blank) {
        ++m_number;
        if (!blank) m_decoder.unreadable(m_number, "the line is longer than 64 KiB");
    }

    EntryDecoder& m_decoder;
    BasicLineCutter<kLongestLine> m_cutter;
    std::uint64_t m_number = 0;
};

void decodeLines(ExportLines& lines, std::string_view first, const NextBlock& next, const std::function<bool()>& goOn) {
    for (std::string_view block = first; !block.empty(); block = next()) {
        lines.feed(block);
        if (!goOn()) return;
    }
    lines.finish();
}

// DecodeSatnogs, which also gives the lines of the export form it read
// (none of the JSON form).
SatnogsResult decodeSatnogs(Workspace& ws, const NextBlock& input, const std::function<bool()>& pump,
                            std::uint64_t& exportLines) {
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
        exportLines = lines.lines();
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

}  // namespace

SatnogsResult DecodeSatnogs(Workspace& ws, const NextBlock& input, const std::function<bool()>& pump) {
    std::uint64_t lines = 0;
    return decodeSatnogs(ws, input, pump, lines);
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

LoadOutcome LoadSatnogsBatch(Workspace& ws, FileDialogs& dialogs, Platform& platform) {
    const std::vector<std::string> paths = dialogs.ChooseSatnogsFiles();
    if (paths.empty()) return LoadOutcome::Finished;
    return RunSatnogsBatch(ws, platform, paths);
}

namespace {

// Whether a file whose first block is `block` is of the export form: its
// first non-blank byte (after a byte-order mark) is in the block and opens
// no JSON text.
bool isExportForm(std::string_view block) {
    if (block.starts_with(kUtf8ByteOrderMark)) block.remove_prefix(kUtf8ByteOrderMark.size());
    const auto first = std::find_if_not(block.begin(), block.end(), isBlank);
    return first != block.end() && *first != '[' && *first != '{';
}

// The blocks of an open file, from the one open() or openSame() read on.
NextBlock blocksOf(BlockFile& file) {
    return [&file, first = true]() mutable -> std::string_view {
        if (std::exchange(first, false)) return file.block();
        return file.next() ? file.block() : std::string_view{};
    };
}

// A SatNOGS file on the road of every load. The export form is cut at a
// line end as a text log is; its later part counts its lines from 1, and
// its result is merged into the first part's as one pass would have counted
// it. The JSON form is read in one pass: its array cannot be cut safely.
class SatnogsFileReader : public PartReader {
public:
    explicit SatnogsFileReader(Platform& platform) : m_platform(platform) {}

    std::optional<std::size_t> cutIn(std::string_view block) const override { return CutAfterLineEnd(block); }

    // The JSON form is read in one pass.
    bool cuttable(const BlockFile& opened) const override { return isExportForm(opened.block()); }

    // Read to its end: the time span, then what could not be read.
    void ended(Workspace& ws, Platform& platform, const std::string& path) override {
        UpdateTimeSpan(ws);
        const SatnogsResult all = result();
        if (all.skipped != 0 || all.restUnread)
            platform.ShowMessage(SatnogsSkipMessage(path, all), "SatNOGS Frames", MessageIcon::Error);
    }

    ReadEnd readFirst(Workspace& ws, BlockFile& file, std::uint64_t) override {
        m_result = decodeSatnogs(
            ws, blocksOf(file), [this] { return m_platform.PumpEvents(); }, m_firstLines);
        if (m_result.stopped) return {.stopped = true, .failure = {}};
        if (file.failed()) return {.stopped = false, .failure = file.error()};
        return {};
    }

    bool whileWaiting() override { return m_platform.PumpEvents(); }

    // The part after a line end: of the export form whatever its first
    // bytes are, and without a byte-order mark. As in one pass, a read
    // error ends the part like the end of the file.
    std::optional<Failure> readLater(Workspace& ws, BlockFile& file, std::stop_token stop) override {
        EntryDecoder decoder(ws, m_later);
        ExportLines lines(decoder);
        const NextBlock next = blocksOf(file);
        decodeLines(lines, next(), next, [&stop] { return !stop.stop_requested(); });
        if (file.failed()) return file.error();
        return std::nullopt;
    }

    // After a load read to its end: the counts of the whole file.
    SatnogsResult result() const {
        SatnogsResult r = m_result;
        r.entries += m_later.entries;
        r.decoded += m_later.decoded;
        r.skipped += m_later.skipped;
        if (!r.firstSkip && m_later.firstSkip) {
            r.firstSkip = m_later.firstSkip;
            r.firstSkip->line += m_firstLines;
        }
        return r;
    }

private:
    Platform& m_platform;
    SatnogsResult m_result;          // of the whole file, or of its first part
    std::uint64_t m_firstLines = 0;  // of the first part
    SatnogsResult m_later;           // of the later part, lines counted from its start
};

// One file of a SatNOGS batch: decoded to its end, then the load ends; a
// file that cannot be opened or read gets the "Open Error" box instead.
LoadOutcome readSatnogsFile(Workspace& ws, Platform& platform, const std::string& path, std::uint64_t twoPartSize) {
    SatnogsFileReader reader(platform);
    return ReadFileInTwoParts(ws, platform, path, twoPartSize, reader);
}

}  // namespace

LoadOutcome RunSatnogsBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths,
                            std::uint64_t twoPartSize) {
    ws.ClearRecords();
    const LoadOutcome outcome = RunBatch(ws, platform, paths, [&ws, &platform, twoPartSize](const std::string& path) {
        return readSatnogsFile(ws, platform, path, twoPartSize);
    });
    ws.ShareRepeatedLoad();
    return outcome;
}

}  // namespace kavrell
