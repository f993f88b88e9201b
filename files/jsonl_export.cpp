// JSON Lines form of single records.
#include "jsonl_export.h"

namespace kavrell {

void StreamRecordsAsJsonLines(Workspace& ws, std::ostream& out) {
    ws.RecordStored = [&ws, &out](ChannelGroup group, int n) {
        out << RecordJsonLine(ws.store(group), n);
        out.flush();
    };
}

}  // namespace kavrell
