// SPDX-License-Identifier: GPL-3.0-or-later
// The three ways input reaches the Workspace: a batch of KISS files, a text
// log, and the text of the paste box.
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

// A message, so UTF-8 (see Platform::ShowMessage).
inline constexpr std::string_view kTooManyFilesText = "Es wurden zu viele Dateien ausgew\xC3\xA4hlt!";

// "Open KISS File": the multiple-selection dialog, then the batch. A
// cancelled dialog changes nothing.
LoadOutcome LoadKissBatch(Workspace& ws, FileDialogs& dialogs, Platform& platform);
// The batch itself: KissFileList becomes `paths`, sorted ignoring case; all
// counts are reset and every file is read in list order.
LoadOutcome RunKissBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths);
// The files of a batch in the order given: each becomes CurrentFile and
// StatusLine, the window shows how far the batch is and lets its events
// run, then `read` reads the file (reporting what goes wrong with it).
// Stops where the pump or `read` says to stop.
LoadOutcome RunBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths,
                     const std::function<LoadOutcome(const std::string& path)>& read);
// Turns the dialog's result (one path, or folder and names separated by NUL)
// into full paths.
std::vector<std::string> KissDialogPaths(std::string_view names);

// "Open Text File": the dialog, then LoadTextLog. A cancelled dialog changes
// nothing.
LoadOutcome OpenTextFile(Workspace& ws, FileDialogs& dialogs, Platform& platform);
// Reads one text log. A file that cannot be opened or read is reported and
// changes nothing; otherwise it becomes CurrentFile and StatusLine, all
// counts are reset and every line decoded. A line longer than
// kLongestTextLine (a file without line ends, a sparse file of zeros) is
// cut there: its first bytes are decoded as the line, the rest is skipped,
// and after the refresh an error message (CutLinesMessage) says how many
// lines were cut. A read error, or a file cut short while it is read, is
// reported in the "Open Error" box instead of the refresh.
// A regular file of at least `twoPartSize` bytes is decoded in two parts at
// once, with the same result.
LoadOutcome LoadTextLog(Workspace& ws, Platform& platform, const std::string& path,
                        std::uint64_t twoPartSize = kTwoPartSize);

// The longest line of a text log that is kept whole: far above any packet
// (an AX.25 frame has at most 256 bytes of information), small enough to
// hold in memory at once.
inline constexpr std::size_t kLongestTextLine = std::size_t{1} << 20;

// "2 lines of PATH were longer than 1 MiB, …": the message after a text log
// whose lines were cut.
std::string CutLinesMessage(std::string_view path, std::uint64_t cutLines);

// Where the later part of a text log decoded in two parts starts: just after
// the first LF from the middle on (an LF always ends a line, alone or after
// a CR). None when the file is smaller than `twoPartSize` or has no LF there.
std::optional<std::uint64_t> TextLogCut(const BlockFile& file, std::uint64_t twoPartSize);
std::optional<std::uint64_t> TextLogCut(const std::string& path, std::uint64_t twoPartSize);

// Decodes the whole paste box again, its lines cut at CR LF only: the
// records start afresh, and the lists hold the box's current text once.
void LoadPastedText(Workspace& ws, Platform& platform, std::string_view text);

// "YYYY/MM/DD -> YYYY/MM/DD" from the earliest and latest 14-digit stamp
// ("20" and 12 digits) of the raw lines, whatever their order; lines without
// one are passed over, and without any the text is "// -> //".
void UpdateTimeSpan(Workspace& ws);

}  // namespace kavrell
