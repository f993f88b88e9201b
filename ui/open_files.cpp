// Sorting outside files into a KISS batch and text logs; the command line.
#include "open_files.h"

#include <QCommandLineParser>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <system_error>

#include "core/text.h"

namespace kavrell::ui {

OpenedFiles SortOpenedFiles(const std::vector<std::string>& paths) {
    OpenedFiles files;
    for (const std::string& p : paths) {
        // absolute() needs the working directory and can fail. The path is then kept as given, not
        // normalised.
        std::error_code e;
        std::filesystem::path absolute = std::filesystem::absolute(p, e);
        // lexically_normal removes "." and ".." by text alone, without touching the filesystem.
        const std::string path = e ? p : absolute.lexically_normal().string();
        // Only the last four characters are compared, ignoring case. "LOG.KSS" is a KISS log,
        // while "a.kss.txt" and a bare "kss" go to the text list.
        const bool kiss =
            path.size() >= 4 && CompareIgnoringCase(std::string_view(path).substr(path.size() - 4), ".kss") == 0;
        (kiss ? files.kiss : files.text).push_back(path);
    }
    return files;
}

std::vector<std::string> NativeArguments(int argc, char** argv, const QStringList& positional) {
    std::vector<std::string> native;
    // argv[0] is the program, so matching starts at 1.
    int next = 1;
    for (const QString& p : positional) {
        while (next < argc && QFile::decodeName(argv[next]) != p) ++next;
        // A positional with no matching argument ends the search, and the rest are dropped.
        if (next == argc) break;
        // The raw argv bytes are kept, not the decoded QString.
        native.emplace_back(argv[next++]);
    }
    return native;
}

QStringList LocalFilesOf(const QMimeData* data) {
    QStringList files;
    // Null data, or data without URLs, gives an empty list.
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Decodes PSAT telemetry. Files named here are loaded at start: all KISS logs (.kss) "
                       "together as one batch, then every other file as a text log."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("KISS logs and text logs to load."),
                                 QStringLiteral("[FILE...]"));
}

}  // namespace kavrell::ui
