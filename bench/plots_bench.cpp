// SPDX-License-Identifier: GPL-3.0-or-later
// Plots window figures, headless, with a log of health frames over years of
// passes: the text decode of the log in process, the Plots window's first
// drawing of one channel, and one wheel step at the whole range.
//
//   kavrell-plots-bench --write RECORDS OUT.log   writes the log
//   kavrell-plots-bench LOG [RUNS]                (QT_QPA_PLATFORM=offscreen)
// Prints "name milliseconds" lines, each the best of RUNS.
#include <QApplication>
#include <QElapsedTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "core/base/console_platform.h"
#include "core/read/loaders.h"
#include "ui/plots/plots_window.h"

namespace {

using namespace kavrell;
using namespace kavrell::ui;

template <typename Body>
double milliseconds(Body body) {
    QElapsedTimer t;
    t.start();
    body();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Passes of 60 frames 10 s apart every 100 minutes from 2015-01-01, each
// frame heard by one station or, every fifth, by two a few seconds apart.
int writeLog(long records, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return 1;
    std::time_t t0 = 1420070400;
    unsigned s = 12345;
    for (long i = 0; i < records; ++i) {
        const long pass = i / 60, inPass = i % 60;
        const std::time_t t = t0 + pass * 6000 + inPass * 10 + (i % 5 == 4 ? 3 : 0);
        std::tm tm{};
        gmtime_r(&t, &tm);
        s = s * 1103515245u + 12345u;
        std::fprintf(
            out, "%04d%02d%02d%02d%02d%02d,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#%03ld,%03u,%03u,%03u,%03u,%03u,00100100\r\n",
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, (i - (i % 5 == 4)) % 1000,
            700 + (s >> 8) % 200, (s >> 12) % 100, 150 + (s >> 4) % 30, 150 + (s >> 16) % 30, 120 + (s >> 20) % 10);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--write") return writeLog(std::atol(argv[2]), argv[3]);
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kavrell-plots-bench LOG [RUNS] | --write RECORDS OUT.log\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    double decode = 1e300, first = 1e300, wheel = 1e300;
    int records = 0;
    for (int run = 0; run < runs; ++run) {
        Workspace ws;
        ConsolePlatform platform;
        decode = std::min(decode, milliseconds([&] { LoadTextLog(ws, platform, argv[1]); }));
        records = ws.HealthCount();
        // The window opened on one channel: time order, reduction and the
        // first drawing.
        std::unique_ptr<PlotsWindow> window;
        first = std::min(first, milliseconds([&] {
                             window = std::make_unique<PlotsWindow>(ws, Channel::BatteryVolts);
                             window->resize(1200, 800);
                             window->show();
                             window->plots().replot();
                         }));
        QCoreApplication::processEvents();
        // One wheel notch in the middle of the whole range, drawn at once.
        PlotStack& plots = window->plots();
        const QPointF at(plots.width() / 2.0, plots.height() / 2.0);
        wheel = std::min(wheel, milliseconds([&] {
                             QWheelEvent e(at, plots.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                           Qt::NoModifier, Qt::NoScrollPhase, false);
                             QApplication::sendEvent(&plots, &e);
                             plots.replot();
                         }));
    }
    std::printf("health_records %d\n", records);
    std::printf("text_decode %.3f\n", decode);
    std::printf("plots_first_draw %.3f\n", first);
    std::printf("plots_wheel_step %.3f\n", wheel);
    return 0;
}
