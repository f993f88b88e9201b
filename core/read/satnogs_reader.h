// SPDX-License-Identifier: GPL-3.0-or-later
// Frames from the SatNOGS database (PSAT is NORAD 40654), in the two forms
// the database hands them out:
// - the export it mails: one frame a line, "timestamp|HEX", e.g.
//     2017-04-01 04:17:58|82A0A4A69E9C60A0A682A8404060…
//   (the time may have a fraction of a second: 04:17:58.123);
// - the JSON array its telemetry API answers with: objects with at least
//     {"timestamp": "2019-07-01T12:34:56Z", "frame": "82A0A4…", …}
// A file whose first non-blank byte is "[" is the JSON form. Every frame is
// an AX.25 frame in hex digits; it is decoded like a text log line made of
// its time, its header and its information field.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/platform.h"
#include "core/read/two_part.h"
#include "core/store/workspace.h"

namespace kavrell {

// An entry, or the rest of a file, that could not be read: its line and why.
struct SatnogsSkip {
    std::uint64_t line = 0;
    std::string reason;
};

struct SatnogsResult {
    std::uint64_t entries = 0;  // lines and array elements read: decoded or skipped
    std::uint64_t decoded = 0;
    std::uint64_t skipped = 0;
    std::optional<SatnogsSkip> firstSkip;
    // A JSON file whose array is broken or cut short after `entries`
    // elements: where the reading stopped and why; the rest was not read.
    std::optional<SatnogsSkip> restUnread;
    bool stopped = false;  // the pump said to stop: the rest was not read
};

// The next bytes of the input; an empty view at its end.
using NextBlock = std::function<std::string_view()>;

// Decodes every readable entry of a SatNOGS file that arrives in blocks.
// `pump` is called between blocks; when it gives false the reading stops
// there (`stopped`).
SatnogsResult DecodeSatnogs(Workspace& ws, const NextBlock& next, const std::function<bool()>& pump = {});

// "Open SatNOGS Frames": the dialog (several files), then the batch. A
// cancelled dialog changes nothing.
LoadOutcome LoadSatnogsBatch(Workspace& ws, FileDialogs& dialogs, Platform& platform);
// All counts are reset once, then the files are read in the order given:
// each becomes CurrentFile and StatusLine; a file that cannot be opened or
// read gets the "Open Error" box; after each file read to its end the load
// ends (refresh, time span) and, when entries were skipped or the rest of
// the file could not be read, one message names the file, how many were
// skipped and the first with its line and reason, then after which entry
// the reading stopped, where and why.
// A regular file of the export form of at least `twoPartSize` bytes is
// decoded in two parts at once, with the same result.
LoadOutcome RunSatnogsBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths,
                            std::uint64_t twoPartSize = kTwoPartSize);

// The message about skipped entries and a rest that could not be read.
std::string SatnogsSkipMessage(std::string_view path, const SatnogsResult& result);

}  // namespace kavrell
