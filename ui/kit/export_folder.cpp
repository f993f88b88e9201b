// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the settings file and the export folder.
#include "ui/kit/export_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "files/settings.h"

namespace kavrell::ui {

namespace {

const QString kUserFolder = QStringLiteral("kavrell");

}  // namespace

// Creates a uniquely named temporary file in `folder`; the QTemporaryFile removes it when `probe`
// goes out of scope, so a true answer leaves nothing behind. A missing folder also gives false.
bool CanWriteInFolder(const QString& folder) {
    QTemporaryFile probe(folder + QStringLiteral("/.kavrell-write-XXXXXX"));
    return probe.open();
}

// Either marker is enough on its own: conf.ini beside the program, or a CMake cache from building
// there.
bool IsPortableCopy(const QString& programFolder) {
    const QDir folder(programFolder);
    return QFileInfo::exists(folder.filePath(QString::fromLatin1(kSettingsFileName))) ||
           QFileInfo::exists(folder.filePath(QStringLiteral("CMakeCache.txt")));
}

QString UserDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + kUserFolder;
}

// A portable copy wins even when the user's config folder holds a conf.ini. When `locate` finds
// none, the writable config path is returned, although no file is there yet.
QString SettingsFileFor(const QString& programFolder) {
    if (IsPortableCopy(programFolder)) return QDir(programFolder).filePath(QString::fromLatin1(kSettingsFileName));
    const QString name = kUserFolder + QLatin1Char('/') + QString::fromLatin1(kSettingsFileName);
    // The user's own first, then the system's folders, as XDG orders them.
    const QString found = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, name);
    if (!found.isEmpty()) return found;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + name;
}

// A portable copy whose folder cannot be written, such as one on a read-only mount, exports to the
// user's data folder. It still reads its settings from beside the program.
QString ExportFolderFor(const QString& programFolder, const std::function<bool(const QString&)>& canWrite) {
    if (IsPortableCopy(programFolder) && canWrite(programFolder)) return programFolder;
    return UserDataFolder();
}

}  // namespace kavrell::ui
