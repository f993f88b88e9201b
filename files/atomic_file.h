// Writing a whole file with the standard atomic replace: the text goes to a
// temporary file in the target folder, which is renamed over the old file
// only when everything was written and closed.
#pragma once

#include <string>
#include <string_view>

#include "core/platform.h"

namespace kavrell {

// Returns the empty text on success, otherwise the system's reason.
std::string WriteFileAtomically(const std::string& path, std::string_view content);

// A file that could not be written: the "Write Error" box names the path and
// the reason, and the status line (when given) reads
// path + " could not be written".
void ReportWriteFailure(Platform& platform, const std::string& path, std::string_view reason,
                        std::string* statusLine = nullptr);

// WriteFileAtomically with a failure reported as above; whether it was written.
bool WriteFileReported(Platform& platform, const std::string& path, std::string_view content,
                       std::string* statusLine = nullptr);

}  // namespace kavrell
