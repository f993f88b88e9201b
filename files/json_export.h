// SPDX-License-Identifier: GPL-3.0-or-later
// The Workspace as JSON (UTF-8): lists, texts, counts and every record with
// its values keyed by channel caption, null where the frame wrote none. A
// record's "time" is "YYYY/MM/DD hh:mm:ss UTC", or empty when its line named
// no valid time.
// The document is written piece by piece as it is composed, never held
// whole: the JSON of a large log is many times the size of its records.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "core/store/workspace.h"

namespace kavrell {

// Hands the document to `out` in consecutive pieces of about 64 KiB; it
// ends with a line end. Texts of the Workspace are Windows-1252 and become
// UTF-8; file names are the file system's bytes, shown as UTF-8 with bytes
// that are not UTF-8 replaced.
void WriteWorkspaceJson(const Workspace& ws, const std::function<void(std::string_view piece)>& out);
void WriteWorkspaceJson(const Workspace& ws, std::ostream& out);
// Record n of `store` as one line (JSON Lines): the record's object of the
// document (same members, same order, same numbers) without blanks, plus
// "group": "health" | "cpu" | "psk", then a line end. Its "time" has the
// milliseconds of the time the frame was received, when it has any:
// "2017/05/17 21:23:00.123 UTC".
std::string RecordJsonLine(const RecordStore& store, int n);

// The whole document as one text, for small workspaces.
std::string WorkspaceJsonText(const Workspace& ws);

}  // namespace kavrell
