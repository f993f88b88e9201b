// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot of the main window's client area.
#include "ui/main/snapshot.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include "files/output/atomic_file.h"
#include "files/snapshot.h"
#include "ui/kit/window_platform.h"

namespace kavrell::ui {

namespace {

// The picture as the bytes of a BMP file; empty when it cannot be encoded.
QByteArray bmpBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "BMP")) return {};
    return bytes;
}

}  // namespace

SnapshotCanvas::SnapshotCanvas(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Picture2"));
    setVisible(false);
}

void SnapshotCanvas::FitCanvas(const QWidget& clientArea) {
    setGeometry(0, 0, clientArea.width(), clientArea.height());
}

void SnapshotCanvas::TakeSnapshot(QWidget& clientArea, Workspace& ws, WindowPlatform& platform,
                                  const std::string& imagePath) {
    // The client area's pixels as shown, with the controls in it.
    const QPixmap copy = clientArea.grab(QRect(0, 0, width(), height()));
    setPixmap(copy);

    const std::string path = SnapshotPathToday(imagePath);
    const QByteArray bmp = bmpBytes(copy.toImage());
    if (bmp.isEmpty()) {
        ReportWriteFailure(platform, path, "the picture could not be encoded", &ws.StatusLine);
        return;
    }
    if (!WriteFileReported(platform, path, std::string_view(bmp.constData(), static_cast<std::size_t>(bmp.size())),
                           &ws.StatusLine))
        return;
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
