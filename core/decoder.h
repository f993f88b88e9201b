// Decoding of one line of APRS text into the Workspace, and the three
// telemetry frame steps it calls.
#pragma once

#include <string_view>

#include "line_markers.h"
#include "workspace.h"

namespace kavrell {

// Decodes ws.CurrentLine: time stamp, APRSON/APOFF lines and their IGates,
// OLO messages, position reports, PSK beacons, and behind the "PSAT" gate
// bulletins, CPU frames and health frames.
void DecodeLine(Workspace& ws);

// Frame steps; they read ws.CurrentLine and ws.CurrentTime, and take the
// line's marker scan from DecodeLine.
void DecodePskBeacon(Workspace& ws, const LineMarkers& markers);
void DecodeCpuFrame(Workspace& ws, const LineMarkers& markers);
void DecodeHealthFrame(Workspace& ws, const LineMarkers& markers);

// Value of one solar sensor letter: "A".."Z" 1..26, "a".."z" -1..-26, codes
// 1..64 give -63..0, anything else (and the empty text) 0.
int DecodeLetter(std::string_view letter);

}  // namespace kavrell
