// Writing a whole file with the standard atomic replace: the text goes to a
// temporary file in the target folder, which is renamed over the old file
// only when everything was written and closed.
#pragma once

#include <string>
#include <string_view>

namespace kavrell {

// Returns the empty text on success, otherwise the system's reason.
std::string WriteFileAtomically(const std::string& path, std::string_view content);

}  // namespace kavrell
