// Records as JSON Lines: one JSON object a line for every record as it is
// stored, so that a station can pipe a live session into a database.
#pragma once

#include <ostream>
#include <string>

#include "core/workspace.h"
#include "json_export.h"

namespace kavrell {

// Sets ws.RecordStored so that every record stored from now on is written
// to `out` at once and flushed. `out` must outlive the handler.
void StreamRecordsAsJsonLines(Workspace& ws, std::ostream& out);

}  // namespace kavrell
