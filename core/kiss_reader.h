// Reader of KISS log files (".kss"): KISS-framed AX.25 frames of the
// receiver with metadata frames (command byte 9) that carry the time and the
// satellite's predicted position.
#pragma once

#include <string>
#include <string_view>

#include "platform.h"
#include "workspace.h"

namespace kavrell {

// Failure numbers of the reader's own (the system's error numbers are used
// for files that cannot be opened or read).
inline constexpr int kErrorFrameTooLong = 1001;
inline constexpr int kErrorShortMetadata = 1002;

// Reads the file named by ws.CurrentFile, hands every data frame to
// DecodeLine as a line "YYYYMMDDhhmmss,PSAT>APRSON,KISS:<information field>",
// and raises LoadEnded when the file has been read to its end. A failure is
// reported in the "Open Error" box; what was decoded before it stays.
void ReadKissLog(Workspace& ws, Platform& platform);

// `text` preceded by as many "0" as `width` exceeds its length.
std::string PadZeros(std::string_view text, std::size_t width);

}  // namespace kavrell
