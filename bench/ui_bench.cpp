// SPDX-License-Identifier: GPL-3.0-or-later
// Window figures, headless: loading a text log through the window until the
// refresh has finished, one step of the record browser, and redrawing the
// history chart, with a given number of health records.
//
//   kavrell-ui-bench LOG RECORDS [RUNS]   (QT_QPA_PLATFORM=offscreen)
// Prints "name milliseconds" lines; the load is the best of RUNS.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>

#include "ui/charts/chart.h"
#include "ui/main/form1.h"
#include "bench/bench_platform.h"
#include "ui/kit/window_platform.h"

namespace {

using namespace kavrell;
using namespace kavrell::ui;

using bench::BenchPlatform;

template <typename Body>
double milliseconds(Body body) {
    QElapsedTimer t;
    t.start();
    body();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

void print(const char* name, double ms) { std::printf("%s %.3f\n", name, ms); }

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kavrell-ui-bench LOG RECORDS [RUNS]\n");
        return 2;
    }
    const int records = std::atoi(argv[2]);
    const int runs = argc == 4 ? std::max(1, std::atoi(argv[3])) : 1;

    double bestLoad = 1e300;
    for (int run = 0; run < runs; ++run) {
        // Load through a fresh window: the dialog returns the log; the load
        // ends when the refresh and the drawing it asked for are done. The
        // best of the runs, as for the command-line figures.
        Workspace ws;
        BenchPlatform platform;
        platform.textFile = QString::fromLocal8Bit(argv[1]);
        Form1 form(ws, platform);
        form.show();
        QAction* open = form.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"));
        bestLoad = std::min(bestLoad, milliseconds([&] {
                                open->trigger();
                                QCoreApplication::processEvents();
                            }));
    }
    print("window_load", bestLoad);

    Workspace ws;
    RecordView r;
    const std::string frame = "T#123,845,032,156,170,121,00000000";
    for (int i = 0; i < records; ++i) {
        r = RecordView{};
        r.time = UtcFromLogStamp("20170517210000");
        r.frame = frame;
        r.setValue(Channel::HealthFrame, i % 1000);
        r.setValue(Channel::BatteryVolts, 7.0 + (i % 150) * 0.01);
        ws.AddRecord(ChannelGroup::Health, r);
    }
    BenchPlatform platform;
    Form1 form(ws, platform);
    form.show();
    print("refresh", milliseconds([&] {
              form.browser().RefreshAfterLoad();
              QCoreApplication::processEvents();
          }));

    auto* position = form.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    const int steps = 1000;
    const double browse = milliseconds([&] {
        for (int i = 0; i < steps; ++i) position->setValue(records / 2 + i);
        QCoreApplication::processEvents();
    });
    print("browser_step", browse / steps);

    auto* bars = form.findChild<QCheckBox*>(QStringLiteral("Check1"));
    auto* chart = form.findChild<Chart*>(QStringLiteral("MSChart1"));
    print("redraw_line", milliseconds([&] {
              bars->click();  // unchecked: line
              chart->render();
          }));
    print("redraw_bars", milliseconds([&] {
              bars->click();  // checked: bars
              chart->render();
          }));
    return 0;
}
