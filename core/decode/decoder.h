// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding of one line of APRS text into the Workspace, and the three
// telemetry frame steps it calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/decode/line_markers.h"
#include "core/decode/line_sender.h"
#include "core/base/utc_time.h"
#include "core/store/workspace.h"

namespace kavrell {

// The time text of a line: "YYYY/MM/DD hh:mm:ss UTC" from its 14-digit
// stamp, the parts a shorter stamp has ("2017/05/17 21::: UTC"), empty for a
// line without one.
class LineTime {
public:
    std::string_view text() const { return {m_text.data(), m_size}; }
    void assign(const char* text, std::size_t size);

private:
    std::array<char, 32> m_text{};
    std::uint8_t m_size = 0;
};

// The records a line or a frame stored: the number each group's record got
// (a line gives at most one of each group), 0 where it gave none.
struct StoredRecords {
    std::array<int, 3> numbers{};  // in the order of kRecordGroups

    int of(ChannelGroup group) const { return numbers[GroupIndex(group)]; }
    bool any() const { return numbers[0] != 0 || numbers[1] != 0 || numbers[2] != 0; }
};

// What decoding a line gave: the records it stored and its time text
// (which also becomes ws.CurrentTime).
struct DecodedLine {
    StoredRecords records;
    LineTime time;
};

// What the source of a frame adds to its line: the sender its AX.25 header
// gave, and for the position log the satellite's predicted position beside
// a report and the station that received the frame.
struct LineSource {
    LineSender sender;
    std::optional<GeoPoint> predicted;
    std::string_view station;
};

// Decodes one line: its time stamp (which becomes ws.CurrentTime and the
// time of its records), APRSON/APOFF lines and their IGates, OLO messages,
// position reports, PSK beacons, and the satellite's bulletins, CPU frames
// and health frames, each stored as a record. A line is the satellite's
// when its packet's source is (line_sender.h); other stations' packets give
// raw lines, IGates and position reports, never the satellite's records.
DecodedLine DecodeLine(Workspace& ws, std::string_view line);
// The same for a line whose source knew its time more exactly than its
// stamp says (a received frame's milliseconds): `time` is the time of its
// records, the stamp (formatted from it) gives the time text.
DecodedLine DecodeLine(Workspace& ws, std::string_view line, UtcMs time);
// The same for the line of a received frame, whose sender its AX.25 header
// gave: `time` as above, or none for a line whose stamp is its only time.
DecodedLine DecodeLine(Workspace& ws, std::string_view line, const UtcMs* time, const LineSource& source);

// What a frame step knows of the line besides its frame: the line's time,
// or the text of a stamp that gives none, and whether the digipeater was
// off ("PSAT-1").
struct FrameContext {
    std::optional<UtcMs> time;
    std::string_view partialTime;
    Digipeater digipeater = Digipeater::On;
};

// The frame steps: `field` is the line from the frame's marker on. The
// record's texts refer to `field` and `context.partialTime`. A PSK field is the
// line from "W3ADO-5" on with "Ø" already read as "0"; a line that is not a
// beacon gives an empty record, which is stored all the same.
RecordView DecodePskBeacon(std::string_view field, const FrameContext& context);
RecordView DecodeCpuFrame(std::string_view field, const FrameContext& context);
// None for a frame that is not 34 characters long: it is dropped.
std::optional<RecordView> DecodeHealthFrame(std::string_view field, const FrameContext& context);

// Value of one solar sensor letter: "A".."Z" 1..26, "a".."z" -1..-26, codes
// 1..64 give -63..0, anything else (and the empty text) 0.
int DecodeLetter(std::string_view letter);

}  // namespace kavrell
