// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot file names and the converter's argument list.
#include "files/snapshot.h"

#include <cstdio>
#include <ctime>

#include "core/base/text.h"

namespace kavrell {

// Day, month and year are each zero-padded, never cut: 5 March 2017 gives "05032017", so an
// imagePath of "/pics/" becomes "/pics/psat_05032017.bmp". Nothing is put between imagePath and
// "psat_".
std::string SnapshotPath(const std::string& imagePath, int day, int month, int year) {
    char date[32];
    std::snprintf(date, sizeof date, "%02d%02d%04d", day, month, year);
    return imagePath + "psat_" + date + ".bmp";
}

std::string SnapshotPathToday(const std::string& imagePath) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900. The date is the local
    // one at the moment of the call, so every call on the same day gives the same path.
    return SnapshotPath(imagePath, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}

std::vector<std::string> ConverterArguments(const std::string& snapshotPath) {
    // 240 240 240: the window's background colour becomes transparent.
    return {"-out", "png", "-transpcolor", "240", "240", "240", "-colors", "256", "-quiet", "-D", snapshotPath};
}

std::string SavedStatus(const std::string& snapshotPath) { return snapshotPath + " saved"; }

std::string ConvertedStatus(const std::string& snapshotPath) {
    return ReplaceAll(snapshotPath, "bmp", "png") + " converted and saved";
}

}  // namespace kavrell
