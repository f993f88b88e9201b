// SPDX-License-Identifier: GPL-3.0-or-later
// The one way an AX.25 frame reaches the decoder, whatever its source (a KISS
// log, a SatNOGS archive, a live TNC): the frame and the time it was
// received become one text line, which DecodeLine decodes like a line of a
// text log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/decode/decoder.h"
#include "core/read/ax25.h"
#include "core/base/utc_time.h"
#include "core/store/workspace.h"

namespace kavrell {

// What becomes of a frame whose address field cannot be read.
enum class UnreadableFrame {
    // Decoded as KISS logs of our receivers have always been read:
    // ",PSAT>APRSON,KISS:" and the information field from byte 24 on (the
    // place it has with one digipeater).
    KissLogLine,
    // Not decoded; the reason is returned.
    Skip,
};

// The satellite's predicted position that a KISS log's metadata frame gave,
// set beside a position report (texts padded to their 7 columns). Sources
// without metadata have none: its texts are then zeros, as in a KISS log
// before its first metadata frame.
struct PredictedPosition {
    std::string_view latitude;
    std::string_view longitude;

    static PredictedPosition None();
};

// The 14-digit stamp YYYYMMDDhhmmss from a time text laid out as
// "YYYY/MM/DD hh:mm:ss…" (characters 1-4, 6-7, 9-10, 12-13, 15-16, 18-19;
// any separators), appended to `out`; a shorter text gives what it has.
void AppendStamp(std::string& out, std::string_view time);

// One AX.25 frame as a source hands it over: the time it was received, the
// frame (without KISS command byte, flags or FCS), what to do when its
// address field cannot be read, and the predicted position the source knows
// of. The time is the source's number, read once; a KISS log's metadata
// text that names no whole time gives none, and its text instead.
struct ReceivedFrame {
    std::optional<UtcMs> time;
    // The source's own time text, laid out as "YYYY/MM/DD hh:mm:ss…": the
    // stamp of a frame without a time, and the text beside its position
    // report. Empty when the time's metadata form stands for it.
    std::string_view timeText;
    std::string_view frame;
    UnreadableFrame unreadable = UnreadableFrame::Skip;
    PredictedPosition predicted = PredictedPosition::None();
    // The station that received it, "K1ABC-FN42aa" (a SatNOGS entry's
    // observer); empty when the source names none.
    std::string_view station;
};

// The line a received frame is decoded as, appended to `line`: the stamp of
// its time (or of its time text) + ","
// + the frame's own header ("SRC>DEST,DIGI*:") + information field, or for a
// frame whose address field cannot be read ",PSAT>APRSON,KISS:" and the
// bytes from the information field's place with one digipeater (nothing
// when such frames are skipped). Gives why the address field cannot be
// read, if so, and sets `info` to the information field.
Ax25Error AppendFrameLine(std::string& line, const ReceivedFrame& received, std::string_view& info);

// What decoding a received frame gave: why its address field cannot be
// read, if so (the frame was then skipped or decoded as a KISS log line, as
// `unreadable` says), the records it stored and its line's time text.
struct DecodedFrame {
    Ax25Error error = Ax25Error::None;
    DecodedLine line;
};

// Decodes a received frame as the line stamp + "," + the frame's own header
// ("SRC>DEST,DIGI*:") + information field, through DecodeLine. A frame whose
// information field begins with "!" (an APRS position report) first adds
// its SatPositionList entry beside the predicted position. Every source
// decodes a frame alike, so the same frame gives the same records by every
// road.
DecodedFrame DecodeFrame(Workspace& ws, const ReceivedFrame& received);

}  // namespace kavrell
