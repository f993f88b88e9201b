// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of KISS log files (".kss"): KISS-framed AX.25 frames of the
// receiver with metadata frames (command byte 9) that carry the time and the
// satellite's predicted position.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/platform.h"
#include "core/read/two_part.h"
#include "core/store/workspace.h"

namespace kavrell {

// Failure numbers of the reader's own (the system's error numbers are used
// for files that cannot be opened or read), and their descriptions.
inline constexpr int kErrorFrameTooLong = 1001;
inline constexpr int kErrorShortMetadata = 1002;
inline constexpr std::string_view kFrameTooLongText = "A frame holds more than 511 bytes";
inline constexpr std::string_view kShortMetadataText = "A metadata frame holds fewer than six fields";

// The bad frames of a KISS log: a frame of more than 511 bytes (a block of
// zeros a crash left, a receiver's garbage) and a metadata text with "UTC"
// and fewer than six ";"-pieces. Each is dropped as a TNC drops it, and the
// reading goes on at the next FEND.
struct DroppedKissFrames {
    std::uint64_t tooLong = 0;
    std::uint64_t shortMetadata = 0;
    int first = 0;  // the failure number of the first, 0 when none

    void add(int failure);
    void add(const DroppedKissFrames& later);
    std::uint64_t count() const { return tooLong + shortMetadata; }
    // "3 frames were dropped (2 of more than 511 bytes, 1 metadata frame
    // with fewer than six fields)"; the parenthesis only with both kinds.
    std::string text() const;
};

// Reads the file at `path`, hands every data frame with the time of the
// metadata before it to DecodeFrame (a frame whose address field can be read
// keeps its own header, "YYYYMMDDhhmmss,SRC>DEST,DIGI*:<information field>";
// one that cannot becomes "YYYYMMDDhhmmss,PSAT>APRSON,KISS:<information
// field>"), and raises LoadEnded when the file has been read to its end. Bad frames
// are dropped (see above); after the refresh, the "Open Error" box names the
// first one's failure and how many were dropped. A failure that stops the
// file (it cannot be opened or read, it was cut short while it was read) is
// reported in the "Open Error" box instead of the refresh; what was decoded
// before it stays.
// A regular file of at least `twoPartSize` bytes with a full metadata frame
// past its middle is decoded in two parts at once, with the same result.
// Stopped when the platform's pump said to stop: the file is left where it
// stood, without a message or LoadEnded.
LoadOutcome ReadKissLog(Workspace& ws, Platform& platform, const std::string& path,
                        std::uint64_t twoPartSize = kTwoPartSize);

// Where the later part of a KISS log decoded in two parts starts: the first
// FEND from the middle on that opens a full metadata frame (time with "UTC"
// and all six fields, closed within 511 bytes), which sets everything later
// frames depend on. None when the file is smaller than `twoPartSize` or has
// no such frame within 1 MiB of the middle.
std::optional<std::uint64_t> KissLogCut(const BlockFile& file, std::uint64_t twoPartSize);
std::optional<std::uint64_t> KissLogCut(const std::string& path, std::uint64_t twoPartSize);

// `text` preceded by as many "0" as `width` exceeds its length.
std::string PadZeros(std::string_view text, std::size_t width);

}  // namespace kavrell
