// Sorting outside files into a KISS batch and text logs; the command line.
#include "open_files.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kavrell::ui {

OpenedFiles SortOpenedFiles(const QStringList& paths) {
    OpenedFiles files;
    for (const QString& p : paths) {
        const QString path = QFileInfo(p).absoluteFilePath();
        (path.endsWith(QLatin1String(".kss"), Qt::CaseInsensitive) ? files.kiss : files.text) << path;
    }
    return files;
}

QStringList LocalFilesOf(const QMimeData* data) {
    QStringList files;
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
