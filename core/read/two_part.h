// SPDX-License-Identifier: GPL-3.0-or-later
// The one road of every file load: a large file is decoded in two parts at
// once. The part from a cut near the middle on is decoded on a second thread
// into a workspace of its own and appended when both parts are done. Lines
// (and KISS frames after a full metadata frame) decode the same wherever
// they stand, so the result is exactly that of one pass over the whole file.
//
// Each kind of file plugs a PartReader into DecodeInTwoParts: the text log
// (loaders.cpp), the KISS log (kiss_reader.cpp) and the SatNOGS export
// (files/satnogs_reader.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "core/read/file_reader.h"
#include "core/store/workspace.h"

namespace kavrell {

// Files of at least this many bytes are decoded in two parts.
inline constexpr std::uint64_t kTwoPartSize = std::uint64_t{8} << 20;

// Where the later part of the open `file` starts: `find` looks at the first
// block of the file from its middle on (1 MiB at most) and gives the place
// of the cut in it. The size is that of the open file when it was opened,
// and the block is read from that same file, whatever its path names by
// now. None when the file is not a regular file of at least `twoPartSize`
// bytes, when `find` gives none, or when the cut would be the end of the
// file.
std::optional<std::uint64_t> FindCut(const BlockFile& file, std::uint64_t twoPartSize,
                                     const std::function<std::optional<std::size_t>(std::string_view block)>& find);
// The same for the file at `path`; none also when it cannot be opened.
std::optional<std::uint64_t> FindCut(const std::string& path, std::uint64_t twoPartSize,
                                     const std::function<std::optional<std::size_t>(std::string_view block)>& find);
// The cut of a file of lines (a text log, a SatNOGS export): just after the
// first LF of the block; none without one.
std::optional<std::size_t> CutAfterLineEnd(std::string_view block);

// How the reading of a file, or of a part of it, ended: read to its end,
// stopped when asked (the rest was not read), or stopped by a failure, a
// read error or one of the reader's own.
struct ReadEnd {
    bool stopped = false;
    std::optional<Failure> failure;
};

// What one kind of file brings to DecodeInTwoParts.
class PartReader {
public:
    virtual ~PartReader() = default;
    // Where the later part starts in `block`, the first block from the
    // file's middle on (see FindCut); none: the file is read in one pass.
    virtual std::optional<std::size_t> cutIn(std::string_view block) const = 0;
    // Decodes the whole file, or its first part (the file then ends at the
    // cut), into the caller's workspace with the caller's progress and pump.
    // `partSize`: the bytes of what it reads.
    virtual ReadEnd readFirst(Workspace& ws, BlockFile& file, std::uint64_t partSize) = 0;
    // Called every 10 ms or so while the first part waits for the later
    // one; false: the load stops.
    virtual bool whileWaiting() = 0;

    // The steps of ReadFileInTwoParts around the decoding, each nothing
    // unless a kind of file needs it:
    // whether the file just opened may be cut at all (its first block
    // shows its form);
    virtual bool cuttable(const BlockFile& /*opened*/) const { return true; }
    // the file could be opened: what a load of it starts with;
    virtual void opened(Workspace& /*ws*/) {}
    // it was decoded, read to its end or not;
    virtual void decoded(Workspace& /*ws*/) {}
    // what the "Open Error" box of a failure adds after its description;
    virtual std::string failureNote() const { return {}; }
    // it was read to its end and the load has ended: the messages after it.
    virtual void ended(Workspace& /*ws*/, Platform& /*platform*/, const std::string& /*path*/) {}
    // Decodes the later part on the second thread, into a workspace of its
    // own: it touches nothing the functions above touch. Returns early, with
    // what it decoded so far, once `stop` is requested. Gives the failure
    // that stopped it, if any.
    virtual std::optional<Failure> readLater(Workspace& ws, BlockFile& file, std::stop_token stop) = 0;
};

// Decodes the open `file` into `ws` with `reader`: in two parts at once when
// the file is a regular file of at least `twoPartSize` bytes and the reader
// finds a cut, otherwise in one pass. A failure stops the file where it
// happened, as in one pass: a failure of the first part drops the later
// one, a failure of the later part comes after all of the first part. A
// load that stops drops the later part.
ReadEnd DecodeInTwoParts(Workspace& ws, BlockFile& file, std::uint64_t twoPartSize, PartReader& reader);

// The road of one file of a load: opened, decoded (DecodeInTwoParts) and
// closed, then reported. A file that cannot be opened or read, or that was
// cut short while it was read, gets the "Open Error" box and no LoadEnded;
// what was decoded before the failure stays. A file read to its end raises
// LoadEnded. Stopped when the platform's pump said to stop: no message.
// An allocation that fails becomes OutOfMemoryWhileReading(path).
LoadOutcome ReadFileInTwoParts(Workspace& ws, Platform& platform, const std::string& path, std::uint64_t twoPartSize,
                               PartReader& reader);

}  // namespace kavrell
