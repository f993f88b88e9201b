// SPDX-License-Identifier: GPL-3.0-or-later
// Records as JSON Lines: one JSON object a line for every record as it is
// stored, so that a station can pipe a live session into a database.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/store/workspace.h"
#include "files/json_export.h"

namespace kavrell {

// Takes one line at a time; false when it could not be written.
using JsonLineSink = std::function<bool(std::string_view line)>;

// Sets ws.RecordStored so that every record stored from now on is handed
// to `sink` at once. After the first line that could not be written no more
// are made, and `onFailure` runs, once.
void StreamRecordsAsJsonLines(Workspace& ws, JsonLineSink sink, std::function<void()> onFailure = {});
// The same into a stream, flushed after every line. `out` must outlive the handler.
void StreamRecordsAsJsonLines(Workspace& ws, std::ostream& out);

}  // namespace kavrell
