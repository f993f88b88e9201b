// SPDX-License-Identifier: GPL-3.0-or-later
// Names and command line of window snapshots: one BMP file a day in the
// image folder, handed to the outside converter "nconvert" for a PNG.
#pragma once

#include <string>
#include <vector>

namespace kavrell {

inline constexpr const char* kConverterProgram = "nconvert";

// imagePath + "psat_" + DDMMYYYY + ".bmp"
std::string SnapshotPath(const std::string& imagePath, int day, int month, int year);
std::string SnapshotPathToday(const std::string& imagePath);  // the local date

// The converter's arguments, the snapshot path as one argument of its own:
// no shell ever parses it.
std::vector<std::string> ConverterArguments(const std::string& snapshotPath);

std::string SavedStatus(const std::string& snapshotPath);      // path + " saved"
std::string ConvertedStatus(const std::string& snapshotPath);  // every "bmp" as "png" + " converted and saved"

}  // namespace kavrell
