// JSON form of the Workspace, for batch work and for comparing results.
// The layout is that of nlohmann::json's dump(2): two blanks of indent, one
// member or element a line, "[]" and "{}" for empty ones, numbers in the
// library's shortest round-trip form, NaN and infinities as null.
#include "json_export.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/text.h"
#include "number_texts.h"

namespace kavrell {

namespace {

constexpr std::size_t kPieceSize = std::size_t{64} << 10;

// Bytes that stand in a JSON string as they are: ASCII but the control
// characters, the quote and the backslash.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
    return plain;
}();

// Whether the 8 bytes at `p` are all plain, tested at once: none has its
// high bit set, is below 0x20, or equals the quote or the backslash.
inline bool allPlain(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    const std::uint64_t special =
        (x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) | hasZero(x ^ ('"' * kOnes)) | hasZero(x ^ ('\\' * kOnes));
    return special == 0;
}

class JsonWriter {
public:
    explicit JsonWriter(const std::function<void(std::string_view)>& out) : m_sink(out) {
        m_out.reserve(2 * kPieceSize);
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Keys are the program's own ASCII names.
    void key(std::string_view name) {
        nextElement();
        m_out.push_back('"');
        m_out.append(name);
        m_out.append("\": ");
        m_afterKey = true;
    }

    // A Windows-1252 text of the Workspace. Runs of plain ASCII, nearly
    // everything, are copied as they stand.
    void text(std::string_view cp1252) {
        value();
        appendText(cp1252);
        pieceDone();
    }

    // The parts of a value for callers that lay out the lines themselves.
    void appendText(std::string_view cp1252) {
        m_out.push_back('"');
        const char* p = cp1252.data();
        const char* const end = p + cp1252.size();
        while (p < end) {
            const char* run = p;
            while (end - p >= 8 && allPlain(p)) p += 8;
            while (p < end && kPlain[static_cast<unsigned char>(*p)]) ++p;
            m_out.append(run, p);
            if (p == end) break;
            const auto b = static_cast<unsigned char>(*p++);
            if (b >= 0x80) appendUtf8(Cp1252Char(b));
            else escape(b);
        }
        m_out.push_back('"');
    }

    // A file name: UTF-8 as the file system holds it, every byte that is
    // not part of a valid UTF-8 sequence shown as U+FFFD.
    void fileName(std::string_view bytes) {
        value();
        m_out.push_back('"');
        std::size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b < 0x80) {
                if (b < 0x20 || b == '"' || b == '\\') escape(b);
                else m_out.push_back(static_cast<char>(b));
                ++i;
                continue;
            }
            const std::size_t n = Utf8SequenceLength(bytes.substr(i));
            if (n == 0) {
                appendUtf8(0xFFFD);
                ++i;
            } else {
                m_out.append(bytes.substr(i, n));
                i += n;
            }
        }
        m_out.push_back('"');
        pieceDone();
    }

    void integer(long long v) {
        value();
        appendInteger(v);
    }

    void number(double v) {
        value();
        appendNumber(v);
    }

    void appendNumber(double v) {
        if (!std::isfinite(v)) {
            m_out.append("null");
            return;
        }
        knownNumbers().append(m_out, v);
    }

    void appendInteger(long long v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, r.ptr);
    }

    void appendRaw(std::string_view text) { m_out.append(text); }

    // Starts the next element of the array at hand: its separator and indent.
    void element() { value(); }

    // Hands on what is held once it makes a piece.
    void pieceDone() {
        if (m_out.size() < kPieceSize) return;
        m_sink(m_out);
        m_out.clear();
    }

    // How many objects and arrays are open.
    std::size_t depth() const { return m_empty.size(); }

    void null() {
        value();
        m_out.append("null");
    }

    // The line end after the document, and everything still held.
    void finish() {
        m_out.push_back('\n');
        m_sink(m_out);
        m_out.clear();
    }

private:
    void open(char bracket) {
        value();
        m_out.push_back(bracket);
        m_empty.push_back(true);
    }

    void close(char bracket) {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty) newLine();
        m_out.push_back(bracket);
        pieceDone();
    }

    // Before a value: after its key nothing, in an array the separator of
    // the elements.
    void value() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_empty.empty()) nextElement();
    }

    void nextElement() {
        if (m_empty.back()) m_empty.back() = false;
        else m_out.push_back(',');
        newLine();
    }

    // A line end and the indent of the current depth.
    void newLine() {
        static const std::string kIndents = '\n' + std::string(64, ' ');
        const std::size_t blanks = 2 * m_empty.size();
        if (blanks < kIndents.size()) m_out.append(kIndents, 0, blanks + 1);
        else m_out.append(1, '\n').append(blanks, ' ');
    }

    void escape(unsigned char b) {
        switch (b) {
        case '"': m_out.append("\\\""); break;
        case '\\': m_out.append("\\\\"); break;
        case '\b': m_out.append("\\b"); break;
        case '\t': m_out.append("\\t"); break;
        case '\n': m_out.append("\\n"); break;
        case '\f': m_out.append("\\f"); break;
        case '\r': m_out.append("\\r"); break;
        default: {
            static constexpr char kHex[] = "0123456789abcdef";
            const char u[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
            m_out.append(u, sizeof u);
        }
        }
    }

    void appendUtf8(unsigned cp) {
        if (cp < 0x800) {
            m_out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        } else {
            m_out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            m_out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        }
        m_out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }

    const std::function<void(std::string_view)>& m_sink;
    // JSON numbers as nlohmann's writer gives them.
    struct JsonNumberText {
        char* operator()(char* first, char* last, double v) const { return nlohmann::detail::to_chars(first, last, v); }
    };
    // Formatted numbers depend on the number alone: one table a thread,
    // kept from document to document, instead of megabytes set up for
    // every small document.
    static NumberTexts<JsonNumberText, std::size_t{1} << 16>& knownNumbers() {
        thread_local NumberTexts<JsonNumberText, std::size_t{1} << 16> table;
        return table;
    }
    std::string m_out;
    std::vector<bool> m_empty;  // per open bracket: nothing in it yet
    bool m_afterKey = false;
};

void textList(JsonWriter& w, const TextList& list) {
    w.beginArray();
    for (int i = 0; i < list.count(); ++i) w.text(list.at(i));
    w.endArray();
}

// The fixed text between the values of a record, laid out once per store
// as the writer would lay it out member by member: a record is an object in
// the array of its store, its values an object in it. The compact form (no
// blanks, no line ends, as nlohmann's dump() without indent) is that of a
// record on a line of its own, where "group" follows the values.
struct RecordLayout {
    RecordLayout(ChannelGroup group, std::size_t arrayDepth) {
        const std::string member = ",\n" + std::string(2 * (arrayDepth + 1), ' ') + "\"";
        const std::string value = ",\n" + std::string(2 * (arrayDepth + 2), ' ') + "\"";
        open = "{\n" + member.substr(2) + "number\": ";
        lay(group, member, value, "\": ", "\": {\n" + value.substr(2));
        close = "\n" + std::string(2 * (arrayDepth + 1), ' ') + "}\n" + std::string(2 * arrayDepth, ' ') + "}";
    }

    static RecordLayout Line(ChannelGroup group) {
        RecordLayout l;
        l.open = "{\"number\":";
        l.lay(group, ",\"", ",\"", "\":", "\":{\"");
        l.close = std::string("},\"group\":\"") + GroupName(group) + "\"}";
        return l;
    }

    std::string open, time, frame, digipeater, bits, solar, close;
    std::vector<std::string> values;

private:
    RecordLayout() = default;
    // `member` and `value` open a key of the record and of its values,
    // `colon` ends a key, `openValues` ends the key "values" and opens them.
    void lay(ChannelGroup group, const std::string& member, const std::string& value, const std::string& colon,
             const std::string& openValues) {
        time = member + "time" + colon;
        frame = member + "frame" + colon;
        digipeater = member + "digipeater" + colon;
        bits = member + "bits" + colon;
        solar = member + "solar" + colon;
        for (int k = FirstChannel(group); k <= LastChannel(group); ++k) {
            const std::string key = k == FirstChannel(group) ? member + "values" + openValues : value;
            values.push_back(key + Channel(k).caption + colon);
        }
    }
};

// Record n of `store`, laid out by `layout`.
void record(JsonWriter& w, const RecordStore& store, int n, const RecordLayout& layout) {
    const ChannelGroup group = store.group();
    const int first = FirstChannel(group);
    w.appendRaw(layout.open);
    w.appendInteger(n);
    w.appendRaw(layout.time);
    w.appendText(store.timeText(n));
    w.appendRaw(layout.frame);
    w.appendText(store.frameText(n));
    if (group != ChannelGroup::Psk) {
        w.appendRaw(layout.digipeater);
        w.appendText(store.digipeaterText(n));
    }
    if (group == ChannelGroup::Health) {
        w.appendRaw(layout.bits);
        w.appendText(store.bitsText(n));
    }
    if (group == ChannelGroup::Cpu) {
        w.appendRaw(layout.solar);
        w.appendText(store.solarLetters(n));
    }
    for (std::size_t i = 0; i < layout.values.size(); ++i) {
        const int k = first + static_cast<int>(i);
        w.appendRaw(layout.values[i]);
        if (store.isWritten(n, k)) w.appendNumber(store.value(n, k));
        else w.appendRaw("null");
    }
    w.appendRaw(layout.close);
}

void records(JsonWriter& w, const RecordStore& store) {
    w.beginArray();
    const RecordLayout layout(store.group(), w.depth());
    for (int n = 1; n <= store.count(); ++n) {
        w.element();
        record(w, store, n, layout);
        w.pieceDone();
    }
    w.endArray();
}

// Writes records one a line, with a writer (and its table of numbers) kept
// from line to line.
class LineWriter {
public:
    std::string line(const RecordStore& store, int n) {
        m_line.clear();
        const std::size_t group = static_cast<std::size_t>(store.group());
        if (group >= m_layouts.size()) return m_line;
        record(m_writer, store, n, m_layouts[group]);
        m_writer.finish();
        return m_line;
    }

private:
    std::string m_line;
    const std::function<void(std::string_view)> m_sink = [this](std::string_view piece) { m_line.append(piece); };
    JsonWriter m_writer{m_sink};
    const std::array<RecordLayout, 3> m_layouts = {RecordLayout::Line(ChannelGroup::Health),
                                                   RecordLayout::Line(ChannelGroup::Cpu),
                                                   RecordLayout::Line(ChannelGroup::Psk)};
};

}  // namespace

void WriteWorkspaceJson(const Workspace& ws, const std::function<void(std::string_view piece)>& out) {
    JsonWriter w(out);
    w.beginObject();
    w.key("statistics");
    w.text(ws.StatisticsLine());
    w.key("time_span");
    w.text(ws.TimeSpanText);
    w.key("state_line");
    w.text(ws.StateLine);
    w.key("status_line");
    w.fileName(ws.StatusLine);
    w.key("current_time");
    w.text(ws.CurrentTime);
    w.key("bulletins");
    w.beginArray();
    for (const std::string& b : ws.BulletinText) w.text(b);
    w.endArray();
    w.key("olo_log");
    w.text(ws.OloLog);
    w.key("raw_lines");
    textList(w, ws.RawLineList);
    w.key("igates");
    w.beginArray();
    for (const std::string& e : ws.IGateList.items()) w.text(e);
    w.endArray();
    w.key("position_reports");
    textList(w, ws.PositionReportList);
    w.key("sat_positions");
    textList(w, ws.SatPositionList);
    w.key("kiss_files");
    w.beginArray();
    for (const std::string& e : ws.KissFileList.items()) w.fileName(e);
    w.endArray();
    w.key("counts");
    w.beginObject();
    w.key("health");
    w.integer(ws.HealthCount());
    w.key("cpu");
    w.integer(ws.CpuCount());
    w.key("psk");
    w.integer(ws.PskCount());
    w.endObject();
    w.key("health");
    records(w, ws.HealthRecords);
    w.key("cpu");
    records(w, ws.CpuRecords);
    w.key("psk");
    records(w, ws.PskRecords);
    w.endObject();
    w.finish();
}

void WriteWorkspaceJson(const Workspace& ws, std::ostream& out) {
    WriteWorkspaceJson(
        ws, [&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
}

const char* GroupName(ChannelGroup group) {
    switch (group) {
    case ChannelGroup::Health: return "health";
    case ChannelGroup::Cpu: return "cpu";
    case ChannelGroup::Psk: return "psk";
    case ChannelGroup::Spare: break;
    }
    return "";
}

std::string RecordJsonLine(const RecordStore& store, int n) {
    thread_local LineWriter writer;
    return writer.line(store, n);
}

std::string WorkspaceJsonText(const Workspace& ws) {
    std::string text;
    WriteWorkspaceJson(ws, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

}  // namespace kavrell
