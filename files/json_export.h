// The Workspace as JSON (UTF-8): lists, texts, counts and every record with
// its values keyed by channel caption, null where the frame wrote none.
#pragma once

#include <ostream>
#include <string>

#include "core/workspace.h"

namespace kavrell {

// The document as one text, ending with a line end.
std::string WorkspaceJsonText(const Workspace& ws);
void WriteWorkspaceJson(const Workspace& ws, std::ostream& out);

}  // namespace kavrell
