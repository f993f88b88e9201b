// SPDX-License-Identifier: GPL-3.0-or-later
// Where the window keeps its files. A portable copy (the program in its
// build folder, or a folder holding conf.ini beside the program) keeps its
// settings and writes its exports, recordings and snapshots beside the
// program; an installed program uses the user's folders (XDG Base
// Directory): conf.ini in $XDG_CONFIG_HOME/kavrell, the files it writes in
// $XDG_DATA_HOME/kavrell.
#pragma once

#include <QString>
#include <functional>

namespace kavrell::ui {

// True when a file can be created in `folder`. Asks the file system itself
// (creates and removes a temporary file), since permission bits say nothing
// for root or read-only mounts.
bool CanWriteInFolder(const QString& folder);

// A copy of the program that keeps its files beside it: its folder holds
// conf.ini, or CMakeCache.txt (the build folder the program was built in).
bool IsPortableCopy(const QString& programFolder);

// The user's data folder, $XDG_DATA_HOME/kavrell (~/.local/share/kavrell);
// not created here.
QString UserDataFolder();

// The settings file the program reads: conf.ini beside a portable copy;
// otherwise kavrell/conf.ini in $XDG_CONFIG_HOME (~/.config), or where
// there is none, in the first folder of $XDG_CONFIG_DIRS (/etc/xdg) that
// holds one. The path may name no file: the settings then keep their defaults.
QString SettingsFileFor(const QString& programFolder);

// `programFolder` for a portable copy whose folder `canWrite` says can be
// written; otherwise the user's data folder, which the window makes when it
// first writes into it.
QString ExportFolderFor(const QString& programFolder,
                        const std::function<bool(const QString&)>& canWrite = CanWriteInFolder);

}  // namespace kavrell::ui
