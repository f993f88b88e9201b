// Writing the tidy CSV.
#include "tidy_csv.h"

#include <array>
#include <charconv>
#include <cmath>

#include "core/text.h"
#include "core/time_index.h"
#include "core/utc_time.h"
#include "json_export.h"

namespace kavrell {

namespace {

constexpr std::array<ChannelGroup, 3> kGroups = {ChannelGroup::Health, ChannelGroup::Cpu, ChannelGroup::Psk};
constexpr std::size_t kPieceSize = 64 * 1024;

bool captionIsShared(int k) {
    for (int j = 0; j < kChannelCount; ++j)
        if (j != k && Channel(j).group != ChannelGroup::Spare && std::string_view(Channel(j).caption) == Channel(k).caption)
            return true;
    return false;
}

// RFC 4180: a field with a comma, a quote or a line end is quoted, its
// quotes doubled.
void appendField(std::string& line, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        line.append(text);
        return;
    }
    line.push_back('"');
    for (const char c : text) {
        if (c == '"') line.push_back('"');
        line.push_back(c);
    }
    line.push_back('"');
}

void appendNumber(std::string& line, double v) {
    if (!std::isfinite(v)) return;
    char buf[32];
    // The shortest text that reads back as the same double.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    line.append(buf, r.ptr);
}

class RowWriter {
public:
    RowWriter(const Workspace& ws, bool receptions, const std::function<void(std::string_view)>& out)
        : m_ws(ws), m_receptions(receptions), m_out(out), m_channels(TidyCsvChannels()) {
        m_text.reserve(kPieceSize + 4096);
    }
    void header() {
        m_text += "time,group,number";
        for (const int k : m_channels) {
            m_text += ',';
            appendField(m_text, Cp1252ToUtf8(TidyCsvColumnName(k)));
        }
        m_text += ",frame";
        if (m_receptions) m_text += ",receptions";
        m_text += '\n';
    }
    void row(ChannelGroup group, int n, std::optional<double> time, int receptions) {
        const RecordStore& store = m_ws.store(group);
        if (time) m_text += IsoUtcText(*time);
        m_text += ',';
        m_text += GroupName(group);
        m_text += ',';
        appendNumber(m_text, n);
        for (const int k : m_channels) {
            m_text += ',';
            if (Channel(k).group == group && store.isWritten(n, k)) appendNumber(m_text, store.value(n, k));
        }
        m_text += ',';
        appendField(m_text, Cp1252ToUtf8(store.frameText(n)));
        if (m_receptions) {
            m_text += ',';
            appendNumber(m_text, receptions);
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
    std::vector<int> m_channels;
    std::string m_text;
};

}  // namespace

std::vector<int> TidyCsvChannels() {
    std::vector<int> channels;
    for (int k = 0; k < kChannelCount; ++k)
        if (Channel(k).group != ChannelGroup::Spare) channels.push_back(k);
    return channels;
}

std::string TidyCsvColumnName(int k) {
    std::string name = Channel(k).caption;
    if (captionIsShared(k)) name = name + " (" + GroupName(Channel(k).group) + ")";
    const std::string unit(TrimText(Channel(k).unit));
    if (!unit.empty()) name += " [" + unit + "]";
    return name;
}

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
        indexes[g].rebuild(ws.store(kGroups[g]), options.mergeRepeats);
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
        writer.row(kGroups[best], e.record, e.timeSeconds, e.receptions);
    }
    if (!options.fromSeconds && !options.toSeconds) {
        for (std::size_t g = 0; g < 3; ++g)
            for (const int n : indexes[g].untimed()) writer.row(kGroups[g], n, std::nullopt, 1);
    }
    writer.flush();
}

std::string TidyCsvText(const Workspace& ws, const TidyCsvOptions& options) {
    std::string text;
    WriteTidyCsv(ws, options, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace kavrell
