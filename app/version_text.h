// SPDX-License-Identifier: GPL-3.0-or-later
// What `--version` prints, for both programs: the version, the build's
// commit and day, and the licence, as GNU programs print theirs.
#pragma once

#include <string>

#include "app/build_info.h"

namespace kavrell {

// "Kavrell 0.1.0 (commit 0123456789ab, 2026-12-14)" and the licence lines.
inline std::string VersionText() {
    std::string build;
    if (*KAVRELL_COMMIT) build = std::string("commit ") + KAVRELL_COMMIT;
    if (*KAVRELL_BUILD_DATE) build += (build.empty() ? "" : ", ") + std::string(KAVRELL_BUILD_DATE);
    return std::string("Kavrell ") + KAVRELL_VERSION + (build.empty() ? "" : " (" + build + ")") +
           "\n"
           "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace kavrell
