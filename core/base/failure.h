// SPDX-License-Identifier: GPL-3.0-or-later
// Why something could not be done, in one shape wherever it happens: a
// file that cannot be read or written, outputs that clash with inputs, a
// map file that cannot be written.
#pragma once

#include <string>

namespace kavrell {

// The failure's number (the system's errno, or one of the program's own
// such as the KISS reader's 1001-1003; 0 where it has none), the text the
// user is shown, and the file it concerns when it concerns one. Returned as
// std::optional<Failure> (none: done) or beside a value.
struct Failure {
    int code = 0;
    std::string text;
    std::string path;
};

}  // namespace kavrell
