// SPDX-License-Identifier: GPL-3.0-or-later
// Files handed to the program from outside the menus: named on the command
// line, dropped onto the window, or opened from the file manager (which
// names them on the command line too).
#pragma once

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

class QCommandLineParser;
class QMimeData;

namespace kavrell {
class Workspace;
}

namespace kavrell::ui {

// The paths made absolute, as a dialog gives them (the file system's
// bytes); each goes to the reader of its kind (core/read/load_files.h).
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths);

// The files named on the command line as the system gave them. Qt decodes
// its arguments as UTF-8 and loses the bytes of a name that are not, so the
// positional arguments are found again among the program's raw arguments.
std::vector<std::string> NativeArguments(int argc, char** argv, const QStringList& positional);

// Whether the text log at `path`, just loaded, gave nothing: no record and
// no raw line since there were `rawLinesBefore`, though it could be read and
// held bytes (a SatNOGS archive or a KISS log named as a text log).
bool TextLogGaveNothing(const Workspace& ws, int rawLinesBefore, const std::string& path);
// "PATH: nothing was read: … A SatNOGS archive … is read by SATNOGS_BY."
std::string NothingReadText(const std::string& path, std::string_view satnogsBy);

// The local files among dropped data; none when the drop holds no files.
QStringList LocalFilesOf(const QMimeData* data);

// `kavrell [FILE...]` with --help and --version.
void DescribeCommandLine(QCommandLineParser& parser);

}  // namespace kavrell::ui
