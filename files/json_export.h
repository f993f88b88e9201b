// The Workspace as JSON (UTF-8): lists, texts, counts and every record with
// its values keyed by channel caption, null where the frame wrote none.
#pragma once

#include <ostream>

#include "core/workspace.h"

namespace kavrell {

void WriteWorkspaceJson(const Workspace& ws, std::ostream& out);

}  // namespace kavrell
