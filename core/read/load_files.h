// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed over by name, whatever the road (the window's command line,
// a drop onto the window, the headless plot and map commands): each goes to
// the reader of its kind, as the File menu's three commands would read it.
#pragma once

#include <string>
#include <vector>

#include "core/base/platform.h"
#include "core/store/workspace.h"

namespace kavrell {

enum class FileKind {
    Kiss,     // a KISS log (".kss" in any letter case)
    Satnogs,  // a SatNOGS archive: ".json", or the export's "timestamp|HEX" lines
    Text,     // every other file: a text log
};

// The kind of the file at `path`: by its ending, then by its first bytes
// (a SatNOGS archive named ".txt"; only a regular file is looked into). A
// file that cannot be read is a text log, whose reader says what is wrong
// with it.
FileKind KindOfFile(const std::string& path);

// The files split by kind, each list in the order given. Paths are the file
// system's bytes.
struct FilesByKind {
    std::vector<std::string> kiss;
    std::vector<std::string> satnogs;
    std::vector<std::string> text;

    bool empty() const { return kiss.empty() && satnogs.empty() && text.empty(); }
};
FilesByKind SortFilesByKind(const std::vector<std::string>& paths);

// Reads the files: the KISS logs as one batch, then the SatNOGS archives as
// one batch, then every text log on its own, as the File menu would. Each
// load starts the records afresh, as a load from the menu does. Stops where
// the platform says to stop. `eachTextLog` is called after each text log
// with its path and the raw lines there were before it (for a word on a
// file that gave nothing).
LoadOutcome LoadFiles(Workspace& ws, Platform& platform, const FilesByKind& files,
                      const std::function<void(const std::string& path, int rawLinesBefore)>& eachTextLog = {});

}  // namespace kavrell
