// Where the exports go: the program's folder, as always, unless it cannot be
// written (an installed program in /usr/bin); then the user's data folder.
#pragma once

#include <QString>
#include <functional>

namespace kavrell::ui {

// True when a file can be created in `folder`. Asks the file system itself
// (creates and removes a temporary file), since permission bits say nothing
// for root or read-only mounts.
bool CanWriteInFolder(const QString& folder);

// `programFolder` when `canWrite` says so; otherwise the application's data
// folder (QStandardPaths::AppDataLocation), created if needed.
QString ExportFolderFor(const QString& programFolder,
                        const std::function<bool(const QString&)>& canWrite = CanWriteInFolder);

}  // namespace kavrell::ui
