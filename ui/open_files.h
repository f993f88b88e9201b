// Files handed to the program from outside the menus: named on the command
// line, dropped onto the window, or opened from the file manager (which
// names them on the command line too).
#pragma once

#include <QStringList>

class QCommandLineParser;
class QMimeData;

namespace kavrell::ui {

// The files split the way the menus would load them: the KISS logs (".kss"
// in any letter case) as one batch, every other file as a text log, each
// list in the order given. Paths become absolute, as a dialog gives them.
struct OpenedFiles {
    QStringList kiss;
    QStringList text;
};
OpenedFiles SortOpenedFiles(const QStringList& paths);

// The local files among dropped data; none when the drop holds no files.
QStringList LocalFilesOf(const QMimeData* data);

// `kavrell [FILE...]` with --help and --version.
void DescribeCommandLine(QCommandLineParser& parser);

}  // namespace kavrell::ui
