// Writing the tidy CSV.
#include "tidy_csv.h"

#include <array>
#include <bit>
#include <cstdint>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text.h"
#include "core/time_index.h"
#include "core/utc_time.h"
#include "json_export.h"
#include "number_texts.h"

namespace kavrell {

namespace {

constexpr std::size_t kPieceSize = 64 * 1024;

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled.
void appendField(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (std::size_t quote; (quote = text.find('"')) != std::string_view::npos; text.remove_prefix(quote + 1))
        line.append(text.substr(0, quote + 1)).push_back('"');
    line.append(text);
    line.push_back('"');
}

// ISO 8601 of a record's time; the date part is kept from the last row, as
// rows in time order share their day.
class IsoTimes {
public:
    void append(std::string& line, UtcMs t) {
        if (t.ms % 1000 != 0 || t.leap != 0) {  // milliseconds or a leap second: written in full
            line += IsoUtcText(t);
            return;
        }
        if (t.ms < m_dayStart || t.ms >= m_dayStart + kDayMs) {
            m_dayStart = t.ms - (t.ms % kDayMs + kDayMs) % kDayMs;
            m_date = IsoUtcText(UtcMs{m_dayStart, 0}).substr(0, 11);  // "2017-05-20T"
        }
        const int s = static_cast<int>((t.ms - m_dayStart) / 1000);
        const char text[9] = {static_cast<char>('0' + s / 36000),   static_cast<char>('0' + s / 3600 % 10), ':',
                              static_cast<char>('0' + s / 600 % 6), static_cast<char>('0' + s / 60 % 10),   ':',
                              static_cast<char>('0' + s % 60 / 10), static_cast<char>('0' + s % 10),        'Z'};
        line += m_date;
        line.append(text, sizeof text);
    }

private:
    static constexpr std::int64_t kDayMs = 86400000;
    std::int64_t m_dayStart = std::numeric_limits<std::int64_t>::min();  // no day yet
    std::string m_date;
};

// Frames are nearly always ASCII, which is UTF-8 as it stands.
void appendText(std::string& line, std::string_view cp1252) {
    for (const char c : cp1252) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            appendField(line, Cp1252ToUtf8(cp1252));
            return;
        }
    }
    appendField(line, cp1252);
}

void appendNumber(std::string& line, double v) {
    if (!std::isfinite(v)) return;
    char buf[32];
    // The shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

// Digits only: the shortest text of a double writes 100000 as "1e+05",
// which int() refuses and pandas reads into a float column.
void appendInteger(std::string& line, long long v) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

// A value of an integer channel: its digits when it is a whole number a
// double holds exactly; anything else a damaged frame gave ("12.5") is
// written as any other value, not rounded away.
void appendWholeNumber(std::string& line, double v) {
    constexpr double kExactLimit = 9007199254740992.0;  // 2^53
    if (std::trunc(v) == v && std::fabs(v) < kExactLimit) appendInteger(line, static_cast<long long>(v));
    else appendNumber(line, v);
}

// The shortest text that reads back as the same double.
struct ShortestText {
    char* operator()(char* first, char* last, double v) const { return std::to_chars(first, last, v).ptr; }
};

class RowWriter {
public:
    RowWriter(const Workspace& ws, bool receptions, const std::function<void(std::string_view)>& out)
        : m_ws(ws), m_receptions(receptions), m_out(out), m_channels(NamedChannels()) {
        m_text.reserve(kPieceSize + 4096);
        for (const Channel c : kAllChannels) m_integer[ChannelSlot(c)] = InfoOf(c).integer;
        for (const ChannelGroup group : kRecordGroups) {
            const std::size_t g = GroupIndex(group);
            for (const Channel c : m_channels) {
                if (c < FirstChannel(group)) ++m_before[g];
                if (c > LastChannel(group)) ++m_after[g];
            }
        }
    }
    void header() {
        m_text += "time,group,number";
        for (const Channel c : m_channels) {
            m_text += ',';
            appendField(m_text, Cp1252ToUtf8(ChannelName(c)));
        }
        m_text += ",frame";
        if (m_receptions) m_text += ",receptions";
        m_text += '\n';
    }
    void row(ChannelGroup group, int n, int receptions) {
        const RecordStore& store = m_ws.store(group);
        if (const std::optional<UtcMs> time = store.time(n)) m_times.append(m_text, *time);
        m_text += ',';
        m_text += GroupName(group);
        m_text += ',';
        appendInteger(m_text, n);
        // Empty columns before the group's own, its values, empty ones after.
        const std::size_t g = GroupIndex(group);
        m_text.append(m_before[g], ',');
        for (const Channel c : ChannelsOf(group)) {
            m_text += ',';
            // An unwritten value reads as 0: only a 0 needs asking.
            const double v = store.value(n, c);
            if (v == 0 && !store.isWritten(n, c)) continue;
            if (m_integer[ChannelSlot(c)]) appendWholeNumber(m_text, v);
            else if (std::isfinite(v)) m_numbers.append(m_text, v);  // no number: an empty field
        }
        m_text.append(m_after[g], ',');
        m_text += ',';
        appendText(m_text, store.frameText(n));
        if (m_receptions) {
            m_text += ',';
            appendInteger(m_text, receptions);
        }
        m_text += '\n';
        if (m_text.size() >= kPieceSize) flush();
    }
    void flush() {
        if (!m_text.empty()) m_out(m_text);
        m_text.clear();
    }

private:
    const Workspace& m_ws;
    bool m_receptions;
    const std::function<void(std::string_view)>& m_out;
    std::span<const Channel> m_channels;
    std::array<bool, kChannelCount> m_integer{};  // by channel: written as an integer
    // Channel columns before and after each group's own, by group.
    std::array<std::size_t, kRecordGroups.size()> m_before{};
    std::array<std::size_t, kRecordGroups.size()> m_after{};
    std::string m_text;
    IsoTimes m_times;
    NumberTexts<ShortestText, std::size_t{1} << 12> m_numbers;
};

}  // namespace

void WriteTidyCsv(const Workspace& ws, const TidyCsvOptions& options,
                  const std::function<void(std::string_view piece)>& out) {
    RowWriter writer(ws, options.mergeRepeats, out);
    writer.header();
    std::array<TimeIndex, 3> indexes;
    std::array<std::size_t, 3> next{};
    std::array<std::size_t, 3> end{};
    const double from = options.fromSeconds.value_or(-INFINITY);
    const double to = options.toSeconds.value_or(INFINITY);
    for (std::size_t g = 0; g < 3; ++g) {
        indexes[g].rebuild(ws.store(kRecordGroups[g]), options.mergeRepeats);
        next[g] = indexes[g].lowerBound(from);
        end[g] = indexes[g].upperBound(to);
    }
    // The three groups in one time order; at equal times health, cpu, psk.
    for (;;) {
        std::size_t best = 3;
        for (std::size_t g = 0; g < 3; ++g) {
            if (next[g] >= end[g]) continue;
            if (best == 3 ||
                indexes[g].entries()[next[g]].timeSeconds < indexes[best].entries()[next[best]].timeSeconds)
                best = g;
        }
        if (best == 3) break;
        const TimedRecord& e = indexes[best].entries()[next[best]++];
        writer.row(kRecordGroups[best], e.record, e.receptions);
    }
    if (!options.fromSeconds && !options.toSeconds) {
        for (std::size_t g = 0; g < 3; ++g)
            for (const int n : indexes[g].untimed()) writer.row(kRecordGroups[g], n, 1);
    }
    writer.flush();
}

std::string TidyCsvText(const Workspace& ws, const TidyCsvOptions& options) {
    std::string text;
    WriteTidyCsv(ws, options, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace kavrell
