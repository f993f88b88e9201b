// Snapshot of the main window's client area.
#include "snapshot.h"

#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QSaveFile>

#include "files/snapshot.h"
#include "window_platform.h"

namespace kavrell::ui {

namespace {

// Writes the picture with the atomic replace; gives the system's reason on failure.
QString saveBmp(const QImage& image, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return file.errorString();
    if (!image.save(&file, "BMP")) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                     : QStringLiteral("the picture could not be encoded");
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace

SnapshotCanvas::SnapshotCanvas(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Picture2"));
    setVisible(false);
}

void SnapshotCanvas::FitCanvas(const QWidget& clientArea) { setGeometry(0, 0, clientArea.width(), clientArea.height()); }

void SnapshotCanvas::TakeSnapshot(QWidget& clientArea, Workspace& ws, WindowPlatform& platform,
                                  const std::string& imagePath) {
    // The client area's pixels as shown, with the controls in it.
    const QPixmap copy = clientArea.grab(QRect(0, 0, width(), height()));
    setPixmap(copy);

    const std::string path = SnapshotPathToday(imagePath);
    const QString filePath = QFile::decodeName(QByteArray::fromStdString(path));
    const QString failure = saveBmp(copy.toImage(), filePath);
    if (!failure.isEmpty()) {
        platform.ShowMessage(path + " could not be written: " + failure.toStdString(), "Write Error",
                             MessageIcon::Error);
        ws.StatusLine = path + " could not be written";
        return;
    }
    ws.StatusLine = SavedStatus(path);

    // The path goes to the converter as one argument: no shell ever sees it.
    QStringList arguments;
    for (const std::string& a : ConverterArguments(path)) arguments << QFile::decodeName(QByteArray::fromStdString(a));
    if (!platform.StartDetached(QString::fromLatin1(kConverterProgram), arguments)) {
        platform.ShowMessage("nconvert.exe not found", "Error", MessageIcon::Information);
        return;
    }
    ws.StatusLine = ConvertedStatus(path);
}

}  // namespace kavrell::ui
