// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the Map window for the README: samples/archive.log loaded, the
// pointer over its second position report.
//   kavrell-render-map SAMPLES_DIR OUTPUT.png
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/main/form1.h"
#include "ui/map/map_window.h"
#include "ui/kit/window_platform.h"

using namespace kavrell;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // QApplication has already taken its own options, such as -platform, out of argv, so only the
    // two paths are counted here.
    if (argc != 3) {
        std::fprintf(stderr, "usage: kavrell-render-map SAMPLES_DIR OUTPUT.png\n");
        return 2;
    }
    // The export folder points into a temporary directory that is removed when dir leaves scope,
    // so the run leaves no exported files behind.
    QTemporaryDir dir;
    Workspace ws;
    ui::WindowPlatform platform;
    ui::Form1 window(ws, platform);
    window.setExportFolder(dir.path());
    window.show();
    window.OpenFiles(QStringList{QString::fromLocal8Bit(argv[1]) + QStringLiteral("/archive.log")});
    window.ShowMap();
    ui::MapWindow& map = *window.mapWindow();
    // Rounds of events let the windows open and lay out before the resize; five more after it let
    // the new size take effect.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    map.resize(1000, 640);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    map.view().showAll();
    // Degrees and minutes turned into decimal degrees after showAll fixed the view: 29 + 1.37/60
    // is about 29.0228, and the second value is negative.
    const QPointF at = map.view().toPixel(29 + 1.37 / 60, -(69 + 24.82 / 60));
    QMouseEvent move(QEvent::MouseMove, at, map.view().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&map.view(), &move);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!map.grab().save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "kavrell-render-map: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
