// Choosing the export folder.
#include "export_folder.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kavrell::ui {

bool CanWriteInFolder(const QString& folder) {
    // QTemporaryFile replaces the Xs to make a unique name. The probe file is removed when `probe`
    // goes out of scope.
    QTemporaryFile probe(folder + QStringLiteral("/.kavrell-write-XXXXXX"));
    return probe.open();
}

QString ExportFolderFor(const QString& programFolder, const std::function<bool(const QString&)>& canWrite) {
    if (canWrite(programFolder)) return programFolder;
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // mkpath also creates missing parents, and it does nothing when the folder exists.
    QDir().mkpath(data);
    return data;
}

}  // namespace kavrell::ui
