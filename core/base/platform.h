// SPDX-License-Identifier: GPL-3.0-or-later
// What the loaders need from their surroundings: the file-open dialogs
// (FileDialogs), and the messages, the progress, the event pump and the
// display's answer to the end of a load (Platform). The window, the
// command-line tools and the tests each plug in their own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kavrell {

enum class MessageIcon { None, Information, Error };

// How a load ended: it ran to its end (failures on the way are reported in
// messages), or it stopped where it stood because the pump said so.
enum class LoadOutcome { Finished, Stopped };

// Result of the multiple-selection KISS dialog: the empty text when
// cancelled, one full path, or the folder and the file names separated by
// NUL characters. `tooManyFiles` when the names did not fit into the
// dialog's name buffer of 2048 characters.
struct KissDialogResult {
    bool tooManyFiles = false;
    std::string names;
};

// The file-open dialogs, which only the window has: the loaders that start
// with one take it apart from the Platform.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;

    virtual KissDialogResult ChooseKissFiles() = 0;
    // One full path, or the empty text when cancelled.
    virtual std::string ChooseTextFile() = 0;
    // SatNOGS archives, in the order chosen; none when cancelled.
    virtual std::vector<std::string> ChooseSatnogsFiles() = 0;
};

// What a load tells its surroundings while it runs, and asks them whether
// to go on. Every surrounding says what it does with each.
class Platform {
public:
    virtual ~Platform() = default;

    // An empty title means the program's own name. Unlike the Workspace's
    // texts, a message is UTF-8: it names files, whose names are the file
    // system's bytes (UTF-8 by the system's convention), and the system's
    // reasons come in the locale's encoding; the program's own words in it
    // are written in UTF-8 as well.
    virtual void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) = 0;
    // Lets pending window events run. False when the load that calls it is
    // to stop where it stands (the program is ending, or a part of a load
    // was asked to stop): the loader then returns at once, with
    // LoadOutcome::Stopped.
    [[nodiscard]] virtual bool PumpEvents() = 0;
    // A load has ended; the display refreshes before the loader goes on.
    virtual void LoadEnded() = 0;
    // A batch is about to read its file `fileNumber` (from 1) of
    // `fileCount`; the window shows it as progress.
    virtual void BatchProgress(int fileNumber, int fileCount) = 0;
    // A text log is being read, `percent` of it so far. Called every few
    // thousand lines, and while the last lines are waited for; the window
    // shows the progress and lets its events run from here. False as for
    // PumpEvents.
    [[nodiscard]] virtual bool TextProgress(std::string_view path, int percent) = 0;
};

}  // namespace kavrell
