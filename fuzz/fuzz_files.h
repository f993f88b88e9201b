// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs as files for the loaders, which read paths: the scratch file of the
// process, and the kind of log the first byte of an input picks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/platform.h"
#include "core/store/workspace.h"

namespace kavrell::fuzz {

// Writes `bytes` to this process's scratch file, removed at exit, and gives
// its path.
const std::string& WriteScratchFile(std::string_view bytes);

enum class LogKind { Text, Kiss, Satnogs };

// An input's first byte picks the kind of log ('k' a KISS log, 's' a
// SatNOGS export or API answer, any other byte a text log); the rest of the
// input is the file.
struct LogInput {
    LogKind kind = LogKind::Text;
    std::string_view bytes;
};
LogInput SplitLogInput(std::string_view input);

// Loads the file at `path` with the loader of its kind, as the window does;
// a file of at least `twoPartSize` bytes is decoded in two parts where its
// reader finds a cut.
void LoadLog(Workspace& ws, Platform& platform, LogKind kind, const std::string& path, std::uint64_t twoPartSize);

}  // namespace kavrell::fuzz
