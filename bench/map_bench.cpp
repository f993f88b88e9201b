// Map window figures, headless, with a log of a million position reports:
// the text decode of the log in process, the Map window's first drawing,
// and one wheel step.
//
//   kavrell-map-bench --write REPORTS OUT.log   writes the log
//   kavrell-map-bench LOG [RUNS]                (QT_QPA_PLATFORM=offscreen)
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
#include <string_view>

#include "core/console_platform.h"
#include "core/loaders.h"
#include "ui/map_window.h"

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

// "ddmm.mmN" / "dddmm.mmE" of degrees.
void aprs(char* out, std::size_t size, double degrees, int degreeDigits, char positive, char negative) {
    const long hundredths = std::lround(std::abs(degrees) * 6000);
    std::snprintf(out, size, "%0*ld%02ld.%02ld%c", degreeDigits, hundredths / 6000, hundredths % 6000 / 100,
                  hundredths % 100, degrees < 0 ? negative : positive);
}

// Passes of 12 reports a minute apart every 100 minutes from 2015-01-01,
// along the ground track of a 51.6 degree orbit of 92 minutes (which
// crosses the antimeridian now and then).
int writeLog(long reports, const char* path) {
    std::FILE* out = std::fopen(path, "wb");
    if (!out) return 1;
    const std::time_t t0 = 1420070400;
    const double inclination = 51.6 * M_PI / 180;
    for (long i = 0; i < reports; ++i) {
        const long minutes = i / 12 * 100 + i % 12;
        const std::time_t t = t0 + minutes * 60;
        const double u = 2 * M_PI * static_cast<double>(minutes) / 92.0;
        const double latitude = std::asin(std::sin(inclination) * std::sin(u)) * 180 / M_PI;
        double longitude = std::atan2(std::cos(inclination) * std::sin(u), std::cos(u)) * 180 / M_PI -
                           0.25 * static_cast<double>(minutes);
        longitude = std::fmod(std::fmod(longitude + 180, 360) + 360, 360) - 180;
        std::tm tm{};
        gmtime_r(&t, &tm);
        char lat[32], lon[32];
        aprs(lat, sizeof lat, latitude, 2, 'N', 'S');
        aprs(lon, sizeof lon, longitude, 3, 'E', 'W');
        std::fprintf(out, "%04d%02d%02d%02d%02d%02d,PSAT>APRSON,ARISS,qAR,DB0XYZ:!%s/%s- PSAT W3ADO-1 s#%04ld%02d\r\n",
                     tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, lat, lon,
                     minutes / 92 % 10000, static_cast<int>(minutes % 92 % 100));
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[1]) == "--write") return writeLog(std::atol(argv[2]), argv[3]);
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: kavrell-map-bench LOG [RUNS] | --write REPORTS OUT.log\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 1;
    double decode = 1e300, first = 1e300, wheel = 1e300;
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
    }
    if (std::getenv("KAVRELL_MAP_PARTS")) {
        // The parts of a drawing: the layers built, the land alone, all.
        Workspace ws;
        ConsolePlatform platform;
        LoadTextLog(ws, platform, argv[1]);
        std::printf("build_layers %.3f\n", milliseconds([&] { BuildMapLayers(ws.Positions); }));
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
    return 0;
}
