// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the Plots window for the README: a day of passes (health frames
// 15 s apart, a pass every 100 minutes, some heard by two stations) with
// three channels stacked and the crosshair over the third pass.
//   kavrell-render-plots OUTPUT.png [--as-opened]
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen). With
// --as-opened the window keeps the size and place it opens with on the
// screen (a screen configured for the offscreen platform, at any scale);
// otherwise it is 1000 x 640.
#include <QApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "ui/main/form1.h"
#include "ui/plots/plots_window.h"
#include "ui/kit/window_platform.h"

using namespace kavrell;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool asOpened = argc == 3 && std::strcmp(argv[2], "--as-opened") == 0;
    if (argc != 2 && !asOpened) {
        std::fprintf(stderr, "usage: kavrell-render-plots OUTPUT.png [--as-opened]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("passes.log"));
    {
        std::ofstream out(log.toStdString(), std::ios::binary);
        const qint64 start = 1495265400;  // 2017-05-20 07:30 UTC
        int seq = 0;
        for (int pass = 0; pass < 7; ++pass) {
            const int frames = 24 + (pass * 7) % 17;
            for (int i = 0; i < frames; ++i, ++seq) {
                const qint64 t = start + pass * 6000 + i * 15;
                // The battery charging through the pass, the +Z side warming
                // in the sun (a falling raw number: from about 9 to 23 C),
                // the current following the transmitter.
                const int volts = static_cast<int>(805 + 4 * pass + i * 1.6 + 6 * std::sin(i / 3.0));
                const int current = static_cast<int>(40 + 10 * std::sin(i / 5.0 + pass));
                const int tempPlusZ = static_cast<int>(700 + 40 * std::sin(pass / 2.0) - 2 * i);
                const QString stamp =
                    QDateTime::fromSecsSinceEpoch(t, QTimeZone::utc()).toString(QStringLiteral("yyyyMMddhhmmss"));
                char line[160];
                for (int copy = 0; copy < (i % 4 == 0 ? 2 : 1); ++copy) {
                    const QString heard = QDateTime::fromSecsSinceEpoch(t + 3 * copy, QTimeZone::utc())
                                              .toString(QStringLiteral("yyyyMMddhhmmss"));
                    std::snprintf(line, sizeof line,
                                  "%s,PSAT>APRSON,ARISS,qAR,%s:T#%03d,%03d,%03d,760,%03d,850,00100100\r\n",
                                  qPrintable(copy == 0 ? stamp : heard), copy == 0 ? "DB0XYZ" : "OH2ABC", seq % 1000,
                                  volts, current, tempPlusZ);
                    out << line;
                }
            }
        }
    }
    Workspace ws;
    ui::WindowPlatform platform;
    ui::Form1 window(ws, platform);
    window.setExportFolder(dir.path());
    window.show();
    window.OpenFiles(QStringList{log});
    window.ShowPlots();
    ui::PlotsWindow& plots = *window.plotsWindow();
    // Opened and placed on the screen first; then the chosen size.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    if (!asOpened) plots.resize(1000, 640);
    plots.setChannelChecked(Channel::SystemCurrent, true);
    plots.setChannelChecked(Channel::TempPlusZ, true);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    plots.plots().replot();
    const double t = 1495265400 + 2 * 6000 + 8 * 15 + 2;
    const QPointF at(plots.plots().pixelOf(t), plots.plots().plotRect(1)->rect().center().y());
    QMouseEvent move(QEvent::MouseMove, at, plots.plots().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&plots.plots(), &move);
    plots.plots().replot();
    return plots.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
