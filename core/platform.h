// What the loaders need from their surroundings: the file-open dialogs, a
// message box, the event pump and the display's answer to the end of a load.
// The window, the command-line tool and the tests each plug in their own.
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

class Platform {
public:
    virtual ~Platform() = default;

    virtual KissDialogResult ChooseKissFiles() { return {}; }
    // One full path, or the empty text when cancelled.
    virtual std::string ChooseTextFile() { return {}; }
    // SatNOGS archives, in the order chosen; none when cancelled.
    virtual std::vector<std::string> ChooseSatnogsFiles() { return {}; }
    // An empty title means the program's own name. Unlike the Workspace's
    // texts, a message is UTF-8: it names files, whose names are the file
    // system's bytes (UTF-8 by the system's convention), and the system's
    // reasons come in the locale's encoding; the program's own words in it
    // are written in UTF-8 as well.
    virtual void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) {
        (void)text, (void)title, (void)icon;
    }
    // Lets pending window events run. False when the load that calls it is
    // to stop where it stands (the program is ending, or a part of a load
    // was asked to stop): the loader then returns at once, with
    // LoadOutcome::Stopped.
    [[nodiscard]] virtual bool PumpEvents() { return true; }
    // A load has ended; the display refreshes before the loader goes on.
    virtual void LoadEnded() {}
    // A KISS batch is about to read its file `fileNumber` (from 1) of
    // `fileCount`; the window shows it as progress.
    virtual void BatchProgress(int fileNumber, int fileCount) { (void)fileNumber, (void)fileCount; }
    // A text log is being read, `percent` of it so far. Called every few
    // thousand lines, and while the last lines are waited for; the window
    // shows the progress and lets its events run from here. False as for
    // PumpEvents.
    [[nodiscard]] virtual bool TextProgress(std::string_view path, int percent) {
        (void)path, (void)percent;
        return true;
    }
};

}  // namespace kavrell
