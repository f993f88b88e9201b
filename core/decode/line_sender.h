// SPDX-License-Identifier: GPL-3.0-or-later
// Whose packet a line carries: the source call sign of its APRS header.
//
// PSAT is a digipeater as well as a telemetry source: logs of its downlink
// hold ground stations' packets that went through it, e.g.
//   20170517212301,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:T#001,...
// is DL1ABC-9's telemetry, not the satellite's. "PSAT*" in the path, or an
// "s#" in someone's comment, makes nothing the satellite's.
#pragma once

#include <string_view>

namespace kavrell {

struct LineSender {
    // The packet has a header: a ">" before its first colon.
    bool hasHeader = false;
    // The source, what stands before that ">" ("DL1ABC-9"); empty without a header.
    std::string_view call;
};

// The sender of a line of a text log: the text before the line's first
// comma is its stamp field when it holds neither ">" nor ":" (a full,
// short, empty or garbled stamp alike); the packet follows it, or is the
// whole line without such a field. The packet's header is the packet up
// to its first colon. A third-party packet inside the information field
// ("}SRC>DEST:...") comes after that colon and does not change the sender.
LineSender SenderOf(std::string_view line);

// A sender given by a frame's own AX.25 header.
inline LineSender FrameSender(std::string_view source) { return {true, source}; }

// The satellite's own call signs: "PSAT" and "PSAT-n" (n the SSID, 0-15
// on the air). "PSAT2-n" is another satellite, with other equations.
bool IsSatelliteCall(std::string_view call);

// Whether a line of this sender is the satellite's: by its source when it
// has a header; a packet without one (pasted text) is when it names "PSAT"
// anywhere, as such lines have always been read (`namesPsat`).
inline bool IsSatellites(const LineSender& sender, bool namesPsat) {
    return sender.hasHeader ? IsSatelliteCall(sender.call) : namesPsat;
}

}  // namespace kavrell
