// SPDX-License-Identifier: GPL-3.0-or-later
// JSON form of the Workspace, for batch work and for comparing results.
// The layout is that of nlohmann::json's dump(2): two blanks of indent, one
// member or element a line, "[]" and "{}" for empty ones, numbers in the
// library's shortest round-trip form, NaN and infinities as null.
#include "files/json_export.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/base/text.h"
#include "files/json_writer.h"

namespace kavrell {

namespace {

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
        for (const Channel c : ChannelsOf(group)) {
            const std::string key = c == FirstChannel(group) ? member + "values" + openValues : value;
            values.push_back(key + InfoOf(c).caption + colon);
        }
    }
};

// Record n of `store`, laid out by `layout`; its time with milliseconds
// when it has any and `milliseconds` says so. A record whose line named no
// valid time ("2017/02/29 12:00:00", a 13-digit stamp) gets an empty time,
// as in the tidy CSV: its partial text is no time a program can read.
void record(JsonWriter& w, const RecordStore& store, int n, const RecordLayout& layout, bool milliseconds = false) {
    const ChannelGroup group = store.group();
    const std::span<const Channel> channels = ChannelsOf(group);
    const RecordView r = store.view(n);  // the record read once
    w.appendRaw(layout.open);
    w.appendInteger(n);
    w.appendRaw(layout.time);
    thread_local std::string time;
    time.clear();
    if (r.time) AppendTimeText(time, r, milliseconds);
    w.appendText(time);
    w.appendRaw(layout.frame);
    w.appendText(r.frame);
    if (group != ChannelGroup::Psk) {
        w.appendRaw(layout.digipeater);
        w.appendText(DigipeaterText(r.digipeater));
    }
    if (group == ChannelGroup::Health) {
        w.appendRaw(layout.bits);
        w.appendText(r.bits);
    }
    if (group == ChannelGroup::Cpu) {
        w.appendRaw(layout.solar);
        w.appendText(r.solar);
    }
    for (std::size_t i = 0; i < layout.values.size(); ++i) {
        w.appendRaw(layout.values[i]);
        if (r.isWritten(channels[i])) w.appendNumber(r.value(channels[i]));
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
        record(m_writer, store, n, m_layouts[group], true);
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
