// JSON Lines form of single records.
#include "jsonl_export.h"

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace kavrell {

namespace {

using Json = nlohmann::ordered_json;

const char* groupName(ChannelGroup group) {
    switch (group) {
    case ChannelGroup::Health: return "health";
    case ChannelGroup::Cpu: return "cpu";
    default: return "psk";
    }
}

}  // namespace

// The members of a record object of the workspace JSON, in its order (the
// tests compare the two byte for byte).
std::string RecordJsonLine(const RecordStore& store, int n) {
    const ChannelGroup group = store.group();
    Json r;
    r["number"] = n;
    r["time"] = Cp1252ToUtf8(store.timeText(n));
    r["frame"] = Cp1252ToUtf8(store.frameText(n));
    if (group != ChannelGroup::Psk) r["digipeater"] = std::string(store.digipeaterText(n));
    if (group == ChannelGroup::Health) r["bits"] = Cp1252ToUtf8(store.bitsText(n));
    if (group == ChannelGroup::Cpu) r["solar"] = Cp1252ToUtf8(store.solarLetters(n));
    Json values = Json::object();
    for (int k = FirstChannel(group); k <= LastChannel(group); ++k)
        values[Channel(k).caption] = store.isWritten(n, k) ? Json(store.value(n, k)) : Json(nullptr);
    r["values"] = std::move(values);
    r["group"] = groupName(group);
    return r.dump() + '\n';
}

void StreamRecordsAsJsonLines(Workspace& ws, std::ostream& out) {
    ws.RecordStored = [&ws, &out](ChannelGroup group, int n) {
        out << RecordJsonLine(ws.store(group), n);
        out.flush();
    };
}

}  // namespace kavrell
