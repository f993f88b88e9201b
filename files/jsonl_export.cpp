// SPDX-License-Identifier: GPL-3.0-or-later
// JSON Lines form of single records.
#include "files/jsonl_export.h"

#include <memory>

namespace kavrell {

void StreamRecordsAsJsonLines(Workspace& ws, JsonLineSink sink, std::function<void()> onFailure) {
    auto failed = std::make_shared<bool>(false);
    // Assigning replaces any handler RecordStored held before. The flag sits in a shared_ptr so
    // that every copy std::function makes of this lambda sees the same first failure.
    ws.RecordStored = [&ws, sink = std::move(sink), onFailure = std::move(onFailure), failed](ChannelGroup group,
                                                                                              int n) {
        if (*failed) return;
        if (sink(RecordJsonLine(ws.store(group), n))) return;
        *failed = true;
        if (onFailure) onFailure();
    };
}

void StreamRecordsAsJsonLines(Workspace& ws, std::ostream& out) {
    StreamRecordsAsJsonLines(ws, [&out](std::string_view line) {
        out << line;
        // flush returns the stream, which converts to false once failbit or badbit is set, so a
        // failed write counts as a failed line.
        return static_cast<bool>(out.flush());
    });
}

}  // namespace kavrell
