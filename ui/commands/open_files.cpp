// SPDX-License-Identifier: GPL-3.0-or-later
// Files named from outside the menus; the command line.
#include "ui/commands/open_files.h"

#include <QCommandLineParser>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "core/base/text.h"
#include "core/store/workspace.h"

namespace kavrell::ui {

// Helps load files named from outside the menus, that is, on the command line or by a drop. The
// helpers make paths absolute and match Qt's parsed positional arguments to argv's raw bytes. They
// also list the local files of a drop and describe the command line. Finally, they decide whether
// a text log read nothing worth a message, and word that message.
std::vector<std::string> AbsolutePaths(const std::vector<std::string>& paths) {
    std::vector<std::string> absolutePaths;
    for (const std::string& p : paths) {
        std::error_code e;
        std::filesystem::path absolute = std::filesystem::absolute(p, e);
        // A path that cannot be made absolute is kept as given. Otherwise "." and ".." parts are
        // removed lexically, without touching the file system.
        absolutePaths.push_back(e ? p : absolute.lexically_normal().string());
    }
    return absolutePaths;
}

// Walks argv once, in order, and pairs each positional argument with the next entry whose decoded
// name equals it. Options before or between the files are skipped, and the returned strings are
// argv's own bytes. For example, argv {prog, -v, a.kss} with positional {a.kss} gives argv[2].
std::vector<std::string> NativeArguments(int argc, char** argv, const QStringList& positional) {
    std::vector<std::string> native;
    int next = 1;
    for (const QString& p : positional) {
        while (next < argc && QFile::decodeName(argv[next]) != p) ++next;
        // A positional argument that matches no remaining argv entry ends the list, so the
        // arguments after it are dropped as well.
        if (next == argc) break;
        native.emplace_back(argv[next++]);
    }
    return native;
}

bool TextLogGaveNothing(const Workspace& ws, int rawLinesBefore, const std::string& path) {
    // Any new raw line, or any record in the Health, Cpu or Psk stores, means the file gave
    // something.
    if (ws.RawLineList.count() > rawLinesBefore || ws.HealthCount() + ws.CpuCount() + ws.PskCount() > 0) return false;
    // An empty file is said by nothing, one that could not be read by its reader.
    std::error_code e;
    // A missing, empty or unreadable file gives false here, so this message does not report it.
    return std::filesystem::is_regular_file(path, e) && std::filesystem::file_size(path, e) > 0 && !e &&
           ::access(path.c_str(), R_OK) == 0;
}

std::string NothingReadText(const std::string& path, std::string_view satnogsBy) {
    return path +
           ": nothing was read: no line of it is a PSAT packet line. A SatNOGS archive (.json, .txt) is read by " +
           std::string(satnogsBy) + ".";
}

QStringList LocalFilesOf(const QMimeData* data) {
    QStringList files;
    // A null drop, or one without URLs, gives an empty list; URLs that are not local files are
    // skipped.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Decodes PSAT telemetry. Files named here are loaded at start: all KISS logs (.kss) "
                       "together as one batch, then all SatNOGS archives (.json, or the export's lines) as "
                       "one batch, then every other file as a text log."));
    parser.addHelpOption();
    // Qt's own version option prints the version alone; the program's also
    // names its build and its licence (app/main.cpp).
    parser.addOption(
        {{QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Displays version information.")});
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QStringLiteral("KISS logs, SatNOGS archives and text logs to load."),
                                 QStringLiteral("[FILE...]"));
}

}  // namespace kavrell::ui
