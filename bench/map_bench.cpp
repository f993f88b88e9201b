// SPDX-License-Identifier: GPL-3.0-or-later
// Map window figures, headless, with a log of a million position reports:
// the text decode of the log in process, the Map window's first drawing,
// one wheel step, and a second of a live session: a report appended, the
// layers grown by it and the map drawn again.
//
//   kavrell-map-bench LOG [RUNS]   (QT_QPA_PLATFORM=offscreen)
// (bench/make_inputs --positions N OUT.log writes such a log).
// Prints "name milliseconds" lines, each the best of RUNS.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/console_platform.h"
#include "core/decode/decoder.h"
#include "core/read/loaders.h"
#include "ui/map/map_window.h"

namespace {

using namespace kavrell;
using namespace kavrell::ui;

// A position report `seconds` after `t`, as a text log's line.
std::string ReportAfter(UtcMs t, int seconds) {
    std::string stamp;
    for (const char c : IsoUtcText(UtcMs{t.ms + 1000LL * seconds, 0}).substr(0, 19))
        if (c >= '0' && c <= '9') stamp += c;
    return stamp + ",PSAT>APRSON,ARISS:!1000.00N/02000.00E- PSAT W3ADO-1 s#900001";
}

template <typename Body>
double milliseconds(Body body) {
    QElapsedTimer t;
    t.start();
    body();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kavrell-map-bench LOG [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    double decode = 1e300, first = 1e300, wheel = 1e300, full = 1e300, appended = 1e300, appendedDrawn = 1e300;
    int positions = 0;
    for (int run = 0; run < runs; ++run) {
        Workspace ws;
        ConsolePlatform platform;
        decode = std::min(decode, milliseconds([&] { LoadTextLog(ws, platform, argv[1]); }));
        TimeConductor conductor;
        std::unique_ptr<MapWindow> window;
        // The window opened: the layers built and the first drawing.
        first = std::min(first, milliseconds([&] {
                             window = std::make_unique<MapWindow>(ws, conductor);
                             window->resize(1200, 800);
                             window->show();
                             // Drawn now, whether or not the window is exposed yet.
                             window->view().grab();
                         }));
        positions = static_cast<int>(window->layers().positions.size());
        QCoreApplication::processEvents();
        // One wheel notch at the middle of the map, drawn at once.
        MapView& view = window->view();
        const QPointF at(view.width() / 2.0, view.height() / 2.0);
        wheel = std::min(wheel, milliseconds([&] {
                             QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                           Qt::NoModifier, Qt::NoScrollPhase, false);
                             QApplication::sendEvent(&view, &e);
                             view.repaint();
                         }));
        // The view at rest after it: drawn in full.
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        full = std::min(full, milliseconds([&] {
                            QPainter painter(&image);
                            view.paintMap(painter, image.size());
                        }));
        // A live session's second: a report after the newest, taken in by
        // the window, then as drawn on screen.
        const MapLayers& layers = window->layers();
        const UtcMs newest = layers.positions[static_cast<std::size_t>(layers.timedPositions) - 1].time;
        for (int second = 1; second <= 3; ++second) {
            DecodeLine(ws, ReportAfter(newest, 2 * second - 1));
            appended = std::min(appended, milliseconds([&] { window->positionsAppended(); }));
            DecodeLine(ws, ReportAfter(newest, 2 * second));
            appendedDrawn = std::min(appendedDrawn, milliseconds([&] {
                                         window->positionsAppended();
                                         view.repaint();
                                     }));
        }
    }
    if (std::getenv("KAVRELL_MAP_PARTS")) {
        // The parts of a drawing: the layers built, the land alone, all.
        Workspace ws;
        ConsolePlatform platform;
        LoadTextLog(ws, platform, argv[1]);
        double build = 1e300;
        for (int i = 0; i < 3; ++i) build = std::min(build, milliseconds([&] { BuildMapLayers(ws.Positions); }));
        std::printf("build_layers %.3f\n", build);
        TimeConductor conductor;
        MapWindow window(ws, conductor);
        window.resize(1200, 800);
        window.show();
        QCoreApplication::processEvents();
        QImage image(window.view().size(), QImage::Format_ARGB32_Premultiplied);
        const auto paint = [&] {
            QPainter painter(&image);
            window.view().paintMap(painter, image.size());
        };
        std::printf("paint_all %.3f\n", milliseconds(paint));
        window.view().setLayerShown(MapView::Reported, false);
        std::printf("paint_without_track %.3f\n", milliseconds(paint));
    }
    if (const char* steps = std::getenv("KAVRELL_MAP_WHEELS")) {
        // Wheel steps in and out, for a profiler.
        Workspace ws;
        ConsolePlatform platform;
        LoadTextLog(ws, platform, argv[1]);
        TimeConductor conductor;
        MapWindow window(ws, conductor);
        window.resize(1200, 800);
        window.show();
        QCoreApplication::processEvents();
        MapView& view = window.view();
        const QPointF at(view.width() / 2.0, view.height() / 2.0);
        for (int i = 0; i < std::atoi(steps); ++i) {
            QWheelEvent e(at, view.mapToGlobal(at), QPoint(), QPoint(0, i % 2 ? -120 : 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&view, &e);
            view.repaint();
        }
    }
    std::printf("map_positions %d\n", positions);
    std::printf("text_decode %.3f\n", decode);
    std::printf("map_first_draw %.3f\n", first);
    std::printf("map_wheel_step %.3f\n", wheel);
    std::printf("map_full_draw %.3f\n", full);
    std::printf("map_live_append %.3f\n", appended);
    std::printf("map_live_append_drawn %.3f\n", appendedDrawn);
    return 0;
}
