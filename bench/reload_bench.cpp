// SPDX-License-Identifier: GPL-3.0-or-later
// The window's memory over repeated loads of one text log: the resident
// memory after each load (once its refresh has run) and the peak, from
// /proc/self/status. A load replaces the records of the one before, so
// after the third load the program should hold about what it held after
// the first.
//
// The lists (raw lines, position reports, OLO messages) keep what every
// load gave, as documented; a load that repeats the one before keeps its
// raw lines and positions as a reference to the earlier ones, so they cost
// next to nothing. With --drop-lists the lists are emptied after each load,
// which shows what the loads themselves hold apart from them.
//
//   kavrell-reload-bench LOG [LOADS] [--drop-lists]   (QT_QPA_PLATFORM=offscreen)
// Prints "load N rss_mib R peak_mib P heap_in_use_mib H raw_lines L" lines.
#include <QAction>
#include <QApplication>
#include <cstdio>
#include <malloc.h>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/main/form1.h"
#include "bench/bench_platform.h"
#include "ui/kit/window_platform.h"

namespace {

using namespace kavrell;
using namespace kavrell::ui;

using bench::BenchPlatform;

// A "VmRSS:" or "VmHWM:" figure of /proc/self/status, in MiB.
double statusMib(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024.0;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool dropLists = argc == 4 && std::string(argv[3]) == "--drop-lists";
    if (argc < 2 || argc > 4 || (argc == 4 && !dropLists)) {
        std::fprintf(stderr, "usage: kavrell-reload-bench LOG [LOADS] [--drop-lists]\n");
        return 2;
    }
    const int loads = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 3;
    Workspace ws;
    BenchPlatform platform;
    platform.textFile = QString::fromLocal8Bit(argv[1]);
    Form1 form(ws, platform);
    form.show();
    form.ShowPlots();  // the Plots window keeps an index of every load's records too
    QAction* open = form.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"));
    for (int n = 1; n <= loads; ++n) {
        open->trigger();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (dropLists) {
            ws.RawLineList = TextList();
            ws.PositionReportList = TextList();
            ws.SatPositionList = TextList();
            ws.Positions.clear();
            ws.OloLog = std::string();
        }
        const struct mallinfo2 heap = mallinfo2();
        std::printf("load %d rss_mib %.1f peak_mib %.1f heap_in_use_mib %.1f raw_lines %d\n", n, statusMib("VmRSS:"),
                    statusMib("VmHWM:"), static_cast<double>(heap.uordblks + heap.hblkhd) / 1048576.0,
                    ws.RawLineList.count());
        std::fflush(stdout);
    }
    return 0;
}
