// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the tidy CSV.
#include "files/tidy_csv.h"

#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/base/text.h"
#include "core/derive/time_index.h"
#include "core/base/utc_time.h"
#include "files/iso_times.h"
#include "files/json_export.h"
#include "files/number_texts.h"
#include "files/two_thread_writer.h"

namespace kavrell {

namespace {

// What a field's bytes ask of it: a quote (doubled in a quoted field), a
// byte that makes it quoted, one that is not ASCII (converted to UTF-8).
constexpr std::uint8_t kQuote = 1, kQuoted = 2, kNotAscii = 4;

// Eight bytes at a time: whether any byte of `word` is `b`, and whether
// any is not ASCII.
constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = kEveryByte * 0x80;
bool hasByte(std::uint64_t word, unsigned char b) {
    const std::uint64_t x = word ^ (kEveryByte * b);
    return ((x - kEveryByte) & ~x & kHighBits) != 0;
}

std::uint8_t kindsOf(std::string_view text) {
    std::uint8_t kinds = 0;
    for (std::size_t i = 0; i < text.size(); i += 8) {
        std::uint64_t word = 0;  // the last bytes filled up with zeros, which ask nothing
        std::memcpy(&word, text.data() + i, std::min<std::size_t>(8, text.size() - i));
        if (hasByte(word, '"')) kinds |= kQuote | kQuoted;
        if (hasByte(word, ',') || hasByte(word, '\r') || hasByte(word, '\n')) kinds |= kQuoted;
        if (word & kHighBits) kinds |= kNotAscii;
    }
    return kinds;
}

// A field as RFC 4180 writes it: one with a comma, a quote or a line end is
// quoted, its quotes doubled.
struct CsvField {
    std::string_view text;
    std::uint8_t kinds;

    // The most characters the field takes.
    std::size_t room() const { return 2 * text.size() + 2; }
    char* write(char* at) const {
        if (!(kinds & kQuoted)) {
            std::memcpy(at, text.data(), text.size());
            return at + text.size();
        }
        *at++ = '"';
        if (kinds & kQuote) {
            for (const char c : text) {
                *at++ = c;
                if (c == '"') *at++ = '"';
            }
        } else {
            std::memcpy(at, text.data(), text.size());
            at += text.size();
        }
        *at++ = '"';
        return at;
    }
};

// A frame's field, in UTF-8: converted when it is not ASCII; frames nearly
// always are, which is UTF-8 as it stands.
CsvField frameField(std::string_view cp1252, std::string& utf8) {
    const std::uint8_t kinds = kindsOf(cp1252);
    if (!(kinds & kNotAscii)) return {cp1252, kinds};
    utf8 = Cp1252ToUtf8(cp1252);
    return {utf8, kindsOf(utf8)};
}

void appendField(std::string& line, std::string_view text) {
    const CsvField field{text, kindsOf(text)};
    const std::size_t at = line.size();
    line.resize(at + field.room());
    line.resize(static_cast<std::size_t>(field.write(line.data() + at) - line.data()));
}

// Integers and the numbers the cache does not hold, at `at` (room for
// kNumberRoom characters).
constexpr std::size_t kNumberRoom = 40;

// The shortest text that reads back as the same double.
struct ShortestText {
    char* operator()(char* first, char* last, double v) const { return std::to_chars(first, last, v).ptr; }
};

char* writeNumber(char* at, double v) {
    if (!std::isfinite(v)) return at;
    return ShortestText{}(at, at + kNumberRoom, v);
}

// Digits only: the shortest text of a double writes 100000 as "1e+05",
// which int() refuses and pandas reads into a float column.
char* writeInteger(char* at, long long v) { return std::to_chars(at, at + kNumberRoom, v).ptr; }

// A value of an integer channel: its digits when it is a whole number a
// double holds exactly; anything else a damaged frame gave ("12.5") is
// written as any other value, not rounded away.
char* writeWholeNumber(char* at, double v) {
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    if (std::trunc(v) == v && std::fabs(v) < kExactLimit) return writeInteger(at, static_cast<long long>(v));
    return writeNumber(at, v);
}

// One row per record, in the order a RowOrder gives.
struct Row {
    std::size_t group;  // GroupIndex
    int record;
    int receptions;
};

// The rows of the CSV in their order: the timed entries of the three
// groups' indexes merged by time (at equal times health, cpu, psk), then
// the records without a time, group by group. A copy of an order part of
// the way through takes up the same rows from there on.
class RowOrder {
public:
    RowOrder(const std::array<TimeIndex, 3>& indexes, const TidyCsvOptions& options) : m_indexes(&indexes) {
        const bool bounded = options.fromSeconds || options.toSeconds;
        for (std::size_t g = 0; g < 3; ++g) {
            m_next[g] = indexes[g].lowerBound(options.fromSeconds.value_or(-INFINITY));
            m_end[g] = indexes[g].upperBound(options.toSeconds.value_or(INFINITY));
            // Only records with a time are within bounds.
            m_untimedEnd[g] = bounded ? 0 : indexes[g].untimed().size();
        }
    }
    bool empty() const {
        for (std::size_t g = 0; g < 3; ++g)
            if (m_next[g] < m_end[g] || m_untimedNext[g] < m_untimedEnd[g]) return false;
        return true;
    }
    // The next row; the order must not be empty.
    Row pop() {
        const auto& idx = *m_indexes;
        std::size_t best = 3;
        for (std::size_t g = 0; g < 3; ++g) {
            if (m_next[g] >= m_end[g]) continue;
            if (best == 3 || idx[g].entries()[m_next[g]].timeSeconds < idx[best].entries()[m_next[best]].timeSeconds)
                best = g;
        }
        if (best < 3) {
            const TimedRecord& e = idx[best].entries()[m_next[best]++];
            return {best, e.record, e.receptions};
        }
        std::size_t g = 0;
        while (m_untimedNext[g] >= m_untimedEnd[g]) ++g;
        return {g, idx[g].untimed()[m_untimedNext[g]++], 1};
    }
    // The rows of this order before those of `later`, a copy of it further on.
    RowOrder until(const RowOrder& later) const {
        RowOrder part = *this;
        part.m_end = later.m_next;
        part.m_untimedEnd = later.m_untimedNext;
        return part;
    }

private:
    const std::array<TimeIndex, 3>* m_indexes;
    // By group: the next entry and the end of the entries, the next record
    // without a time (in untimed()) and the end of those.
    std::array<std::size_t, 3> m_next{}, m_end{}, m_untimedNext{}, m_untimedEnd{};
};

// Writes rows into a text of its own: each row first makes sure of room
// for its most characters and is then written without a check per field.
class RowWriter {
public:
    RowWriter(const Workspace& ws, bool receptions) : m_ws(ws), m_receptions(receptions), m_channels(NamedChannels()) {
        for (const Channel c : kAllChannels) m_integer[ChannelSlot(c)] = InfoOf(c).integer;
        for (const ChannelGroup group : kRecordGroups) {
            const std::size_t g = GroupIndex(group);
            for (const Channel c : m_channels) {
                if (c < FirstChannel(group)) ++m_before[g];
                if (c > LastChannel(group)) ++m_after[g];
            }
        }
    }
    // What was written since the last clear().
    std::string_view text() const { return std::string_view(m_text.data(), m_used); }
    void clear() { m_used = 0; }

    void header() {
        std::string text = "time,group,number";
        for (const Channel c : m_channels) {
            text += ',';
            appendField(text, Cp1252ToUtf8(ChannelName(c)));
        }
        text += ",frame";
        if (m_receptions) text += ",receptions";
        text += '\n';
        std::memcpy(room(text.size()), text.data(), text.size());
        m_used += text.size();
    }
    void rows(RowOrder order) {
        while (!order.empty()) row(order.pop());
    }
    void row(const Row& r) {
        const ChannelGroup group = kRecordGroups[r.group];
        // The whole record at once: its store reads it in one go.
        const RecordView record = m_ws.store(group).view(r.record);
        const CsvField frame = frameField(record.frame, m_utf8);
        char* const start = room(kRowRoom + frame.room());
        char* at = start;
        if (record.time) at = m_times.write(at, *record.time);
        *at++ = ',';
        const std::string_view name = GroupName(group);
        std::memcpy(at, name.data(), name.size());
        at += name.size();
        *at++ = ',';
        at = writeInteger(at, r.record);
        // Empty columns before the group's own, its values, empty ones after.
        std::memset(at, ',', m_before[r.group]);
        at += m_before[r.group];
        for (const Channel c : ChannelsOf(group)) {
            *at++ = ',';
            if (!record.isWritten(c)) continue;
            const double v = record.value(c);
            if (m_integer[ChannelSlot(c)]) at = writeWholeNumber(at, v);
            else if (std::isfinite(v)) at = m_numbers.write(at, v);  // no number: an empty field
        }
        std::memset(at, ',', m_after[r.group]);
        at += m_after[r.group];
        *at++ = ',';
        at = frame.write(at);
        if (m_receptions) {
            *at++ = ',';
            at = writeInteger(at, r.receptions);
        }
        *at++ = '\n';
        m_used += static_cast<std::size_t>(at - start);
    }

private:
    // The most characters of a row without its frame: the time, the group,
    // the number, a value of each channel with its comma (a cached number
    // copies kRoom characters), the receptions and the line end.
    static constexpr std::size_t kRowRoom =
        kTimeRoom + 16 + kNumberRoom + kChannelCount * (1 + kNumberRoom) + 1 + kNumberRoom + 1;
    static_assert(kNumberRoom >= NumberTexts<ShortestText, 1>::kRoom);
    // Room for `n` more characters at the text's end.
    char* room(std::size_t n) {
        if (m_text.size() - m_used < n) m_text.resize(std::max(2 * m_text.size(), m_used + n));
        return m_text.data() + m_used;
    }

    const Workspace& m_ws;
    bool m_receptions;
    std::span<const Channel> m_channels;
    std::array<bool, kChannelCount> m_integer{};  // by channel: written as an integer
    // Channel columns before and after each group's own, by group.
    std::array<std::size_t, kRecordGroups.size()> m_before{};
    std::array<std::size_t, kRecordGroups.size()> m_after{};
    std::string m_text;  // written up to m_used
    std::size_t m_used = 0;
    std::string m_utf8;  // a frame converted to UTF-8
    IsoTimes m_times;
    NumberTexts<ShortestText, std::size_t{1} << 12> m_numbers;
};

// Rows per part of the CSV formatted at a time: a few MB of text.
constexpr std::size_t kPartRows = 16384;

}  // namespace

void WriteTidyCsv(const Workspace& ws, const TidyCsvOptions& options,
                  const std::function<void(std::string_view piece)>& out) {
    std::array<TimeIndex, 3> indexes;
    for (std::size_t g = 0; g < 3; ++g) indexes[g].rebuild(ws.store(kRecordGroups[g]), options.mergeRepeats);
    // The rows in parts of kPartRows.
    std::vector<RowOrder> parts;
    for (RowOrder walk(indexes, options); !walk.empty();) {
        const RowOrder start = walk;
        for (std::size_t i = 0; i < kPartRows && !walk.empty(); ++i) walk.pop();
        parts.push_back(start.until(walk));
    }
    RowWriter mine(ws, options.mergeRepeats), theirs(ws, options.mergeRepeats);
    mine.header();  // before the first part's rows
    WriteOnTwoThreads(
        parts.size(), mine, theirs, [&parts](RowWriter& w, std::size_t p) { w.rows(parts[p]); }, out);
    if (parts.empty()) out(mine.text());
}

std::string TidyCsvText(const Workspace& ws, const TidyCsvOptions& options) {
    std::string text;
    WriteTidyCsv(ws, options, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace kavrell
