// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file "conf.ini" (beside a portable copy of the program, else
// in the user's settings folder): the folder prefix of snapshot files and
// whether the snapshot button is shown.
//
//   # snapshots of the window
//   IMAGE_PATH = /home/user/pics/
//   SCREENSHOT = yes
#pragma once

#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>

namespace kavrell {

struct Settings {
    // Plain prefix of snapshot file names: nothing is put between it and
    // the name, so a folder needs its final "/".
    std::string ImagePath;
    bool SnapshotButtonVisible = true;
};

inline constexpr const char* kSettingsFileName = "conf.ini";

// Settings from the text of a settings file; `programFolder` gives the
// default image folder.
Settings ParseSettings(std::string_view text, const std::string& programFolder);

// Settings files are a few lines; anything larger is not one.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{1} << 20;

// Reads the settings file at `path`. A missing or unreadable file leaves the
// defaults silently. So does one that is not a regular file (a FIFO would
// hold up the start, a link to /dev/zero never ends) or is larger than
// kMaxSettingsBytes, with one line about it on `warnings`. The image folder
// defaults to `defaultImagePath`, or to the file's folder + "/" when that
// is empty.
Settings ReadSettingsFile(const std::string& path, const std::string& defaultImagePath = {},
                          std::ostream* warnings = &std::cerr);

// ReadSettingsFile of programFolder + "/conf.ini".
Settings ReadSettings(const std::string& programFolder, const std::string& defaultImagePath = {},
                      std::ostream* warnings = &std::cerr);

}  // namespace kavrell
