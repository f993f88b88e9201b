// JSON form of the Workspace, for batch work and for comparing results.
#include "json_export.h"

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace kavrell {

namespace {

using Json = nlohmann::ordered_json;

std::string utf8(std::string_view text) { return Cp1252ToUtf8(text); }

Json textList(const TextList& list) {
    Json a = Json::array();
    for (int i = 0; i < list.count(); ++i) a.push_back(utf8(list.at(i)));
    return a;
}

Json sortedList(const SortedTextList& list) {
    Json a = Json::array();
    for (const std::string& e : list.items()) a.push_back(utf8(e));
    return a;
}

Json records(const RecordStore& store) {
    const ChannelGroup group = store.group();
    Json a = Json::array();
    for (int n = 1; n <= store.count(); ++n) {
        Json r;
        r["number"] = n;
        r["time"] = utf8(store.timeText(n));
        r["frame"] = utf8(store.frameText(n));
        if (group != ChannelGroup::Psk) r["digipeater"] = std::string(store.digipeaterText(n));
        if (group == ChannelGroup::Health) r["bits"] = utf8(store.bitsText(n));
        if (group == ChannelGroup::Cpu) r["solar"] = utf8(store.solarLetters(n));
        Json values = Json::object();
        for (int k = FirstChannel(group); k <= LastChannel(group); ++k) {
            values[Channel(k).caption] = store.isWritten(n, k) ? Json(store.value(n, k)) : Json(nullptr);
        }
        r["values"] = std::move(values);
        a.push_back(std::move(r));
    }
    return a;
}

}  // namespace

std::string WorkspaceJsonText(const Workspace& ws) {
    Json j;
    j["statistics"] = utf8(ws.StatisticsLine());
    j["time_span"] = utf8(ws.TimeSpanText);
    j["state_line"] = utf8(ws.StateLine);
    j["status_line"] = utf8(ws.StatusLine);
    j["current_time"] = utf8(ws.CurrentTime);
    j["bulletins"] = Json::array({utf8(ws.BulletinText[0]), utf8(ws.BulletinText[1]), utf8(ws.BulletinText[2])});
    j["olo_log"] = utf8(ws.OloLog);
    j["raw_lines"] = textList(ws.RawLineList);
    j["igates"] = sortedList(ws.IGateList);
    j["position_reports"] = textList(ws.PositionReportList);
    j["sat_positions"] = textList(ws.SatPositionList);
    j["kiss_files"] = sortedList(ws.KissFileList);
    j["counts"] = {{"health", ws.HealthCount()}, {"cpu", ws.CpuCount()}, {"psk", ws.PskCount()}};
    j["health"] = records(ws.HealthRecords);
    j["cpu"] = records(ws.CpuRecords);
    j["psk"] = records(ws.PskRecords);
    return j.dump(2) + '\n';
}

void WriteWorkspaceJson(const Workspace& ws, std::ostream& out) { out << WorkspaceJsonText(ws); }

}  // namespace kavrell
