// The one way an AX.25 frame reaches the decoder, whatever its source (a KISS
// log, a SatNOGS archive, a live TNC): the frame and the time it was
// received become one text line, which DecodeLine decodes like a line of a
// text log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ax25.h"
#include "workspace.h"

namespace kavrell {

// How the line names the frame's sender and path.
enum class FrameHeader {
    // ",PSAT>APRSON,KISS:" whatever the addresses, as KISS logs of our
    // receivers have always been read.
    KissLog,
    // The frame's own header, e.g. ",PSAT>APRSON,ARISS:".
    Received,
};

// The satellite's predicted position that a KISS log's metadata frame gave,
// set beside a position report (texts padded to their 7 columns).
struct PredictedPosition {
    std::string_view latitude;
    std::string_view longitude;
};

// The 14-digit stamp YYYYMMDDhhmmss from a time text laid out as
// "YYYY/MM/DD hh:mm:ss…" (characters 1-4, 6-7, 9-10, 12-13, 15-16, 18-19;
// any separators), appended to `out`; a shorter text gives what it has.
void AppendStamp(std::string& out, std::string_view time);

// "YYYY/MM/DD hh:mm:ss.mmm UTC", the 27-character time of a KISS log's
// metadata frame, of a time in milliseconds since 1970-01-01 00:00:00 UTC.
std::string UtcTimeText(std::int64_t msSince1970);

// Decodes `frame` (AX.25, without KISS command byte, flags or FCS) received
// at `time`: ws.CurrentLine = stamp + "," + header + information field, then
// DecodeLine. With `predicted`, a line that holds "KISS:!" first adds its
// SatPositionList entry.
//
// The information field starts two bytes after the end of the address
// field. A KissLog frame whose address field cannot be read takes it from
// byte 24 of the frame on (the place it has with one digipeater); a
// Received frame whose address field cannot be read is not decoded, and
// the reason is returned.
Ax25Error DecodeFrame(Workspace& ws, std::string_view time, std::string_view frame, FrameHeader header,
                      const PredictedPosition* predicted = nullptr);

}  // namespace kavrell
