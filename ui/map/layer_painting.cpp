// SPDX-License-Identifier: GPL-3.0-or-later
// How the map's layers are drawn.
#include "ui/map/layer_painting.h"

#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>

#include "ui/kit/style.h"
#include "ui/map/land.h"
#include "ui/map/map_texts.h"
#include "ui/map/track_canvas.h"

namespace kavrell::ui {

namespace {

const QColor kSea(214, 230, 242);
const QColor kLand(236, 232, 218);
const QColor kCoast(150, 150, 140);
const QColor kGraticule(255, 255, 255, 170);
const QColor kPredicted(70, 130, 180);
const QColor kDeviation(90, 90, 90, 150);
const QColor kStation(200, 60, 20);
// Other stations' positions that came through the satellite: small and grey,
// so that they never read as the satellite's track.
const QColor kOtherStation(110, 110, 110);

// The marks of a receiving station and of another station's report,
// centred on `c`, in the painter's pen and brush.
void drawStationMark(QPainter& painter, QPointF c) {
    // A triangle reaching 6 px above and 4 px below the centre, so it sits slightly high on the
    // point.
    const QPointF triangle[3] = {c + QPointF(0, -6), c + QPointF(5.5, 4), c + QPointF(-5.5, 4)};
    painter.drawPolygon(triangle, 3);
}

void drawOtherMark(QPainter& painter, QPointF c) {
    const QPointF diamond[4] = {c + QPointF(0, -4), c + QPointF(4, 0), c + QPointF(0, 4), c + QPointF(-4, 0)};
    painter.drawPolygon(diamond, 4);
}

// Positions shown up to which the track is drawn smooth.
constexpr int kSmoothLines = 20000;
// The legend's rows: the two of the reported positions' times, and one of each other layer.
constexpr int kLegendRows = 5;

// The graticule's step: a round number of degrees at least `minimum` apart.
double graticuleStep(double minimumDegrees) {
    // Returns the first listed step at or above the minimum, or 60 past the end. Example: at 4 px
    // per degree, PaintGraticule asks for 15°, and 15 is returned.
    for (const double step : {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
        if (step >= minimumDegrees) return step;
    return 60;
}

// How the track is drawn: coloured by time from the first position shown
// on, and while the view moves, by every stride-th position of a pass.
struct TrackLook {
    // perSecond turns seconds since t0 into a colour bucket. stride is 1 except while the view
    // moves.
    double t0;         // seconds of the first position shown
    double perSecond;  // colour steps
    int stride;
};

// Walks [from, to). Each pass's first and last position is always kept; between them only every
// stride-th, counted from the pass start. Lines join kept positions only when stride is 1, so
// quick frames show dots alone. `from` counts as a pass start, so no line reaches back into
// positions drawn elsewhere.
void drawTrackRange(TrackCanvas& canvas, const MapProjection& at, std::span<const TrackPoint> track,
                    const TrackLook& look, int from, int to) {
    const double scale = at.scale, cx = at.cx, cy = at.cy;
    const int stride = look.stride;
    QPointF previous;
    GeoPoint a;
    int passStart = from;
    for (int i = from; i < to; ++i) {
        const TrackPoint& p = track[static_cast<std::size_t>(i)];
        const bool starts = i == from || p.startsPass;
        if (starts) passStart = i;
        const bool ends = i + 1 == to || track[static_cast<std::size_t>(i) + 1].startsPass;
        if (!starts && !ends && (i - passStart) % stride != 0) continue;
        // Example: t0 = 0 over a 600 s range puts a position at 300 s in bucket (kTimeColours − 1)
        // / 2, truncated. Values outside the range are clamped to the first or last colour.
        const int bucket = std::clamp(static_cast<int>((p.seconds - look.t0) * look.perSecond), 0, kTimeColours - 1);
        const QPointF here(cx + p.longitude * scale, cy - p.latitude * scale);
        if (!starts && stride == 1) {
            // `a` is the previous kept position. A step across ±180° becomes two lines: one out to
            // the map edge at the crossing latitude, and one in from the opposite edge.
            if (const std::optional<AntimeridianCrossing> c = CrossingOf(a, {p.latitude, p.longitude})) {
                // To one edge, on from the other.
                const QPointF out = at.px({c->latitude, c->edge}), in = at.px({c->latitude, -c->edge});
                if (at.onScreen(previous, out)) canvas.line(previous, out, bucket);
                if (at.onScreen(in, here)) canvas.line(in, here, bucket);
            } else if (at.onScreen(previous, here)) {
                canvas.line(previous, here, bucket);
            }
        }
        // Every kept position gets a dot, whether or not it got a line.
        canvas.dot(here, bucket);
        previous = here;
        a = {p.latitude, p.longitude};
    }
}

}  // namespace

// The sea fills the frame and the land path is drawn over it. Pen width 0 is cosmetic, one pixel
// at any transform. Antialiasing is used only for Detail::Full.
void PaintLand(QPainter& painter, const MapProjection& at, Detail detail) {
    painter.fillRect(at.frame, kSea);
    painter.setRenderHint(QPainter::Antialiasing, detail == Detail::Full);
    painter.setPen(QPen(kCoast, 0));
    painter.setBrush(kLand);
    painter.drawPath(LandPath(at.scale, at.cx, at.cy, at.frame));
}

void PaintGraticule(QPainter& painter, const MapProjection& at) {
    const double scale = at.scale, cx = at.cx, cy = at.cy;
    // 60 / scale degrees is 60 pixels, so grid lines fall at least 60 px apart.
    const double step = graticuleStep(60 / scale);
    painter.setPen(QPen(kGraticule, 1));
    // The visible extent in degrees is the pixel mapping inverted and clipped to the world.
    // Example: cx = 300 at scale 4 gives a west edge of −75°.
    const double west = std::max(-180.0, -cx / scale), east = std::min(180.0, (at.size.width() - cx) / scale);
    const double north = std::min(90.0, cy / scale), south = std::max(-90.0, (cy - at.size.height()) / scale);
    std::vector<std::pair<double, bool>> labels;
    // The first multiple of step at or east of the west edge. With west −37 and step 10, lines
    // start at −30.
    for (double lon = std::ceil(west / step) * step; lon <= east; lon += step) {
        painter.drawLine(at.px({north, lon}), at.px({south, lon}));
        labels.emplace_back(lon, false);
    }
    for (double lat = std::ceil(south / step) * step; lat <= north; lat += step) {
        painter.drawLine(at.px({lat, west}), at.px({lat, east}));
        labels.emplace_back(lat, true);
    }
    painter.setFont(WindowFont());
    painter.setPen(kCaptionGrey);
    for (const auto& [value, latitude] : labels) {
        // Repeated additions of a step such as 0.1 can land a hair off zero; snapping to 0 keeps
        // the sign noise out of the label.
        const double v = std::abs(value) < 1e-9 ? 0 : value;
        if (latitude) painter.drawText(at.px({v, west}) + QPointF(3, -3), DegreeLabel(v, true));
        else painter.drawText(at.px({south, v}) + QPointF(3, -4), DegreeLabel(v, false));
    }
}

// Draws the positions in the shown range plus all positions from timedPositions on. A deviation
// line links the predicted point to the reported one only when their longitudes differ by at most
// 180°, since a larger gap would streak across the map.
void PaintPredicted(QPainter& painter, const MapProjection& at, const MapLayers& layers, std::pair<int, int> shown) {
    QVector<QLineF> deviations;
    QVector<QPointF> predicted;
    const auto add = [&](const MapPosition& p) {
        if (!p.hasPredicted) return;
        const QPointF a = at.px(p.predicted), b = at.px(p.at);
        if (std::abs(p.predicted.longitude - p.at.longitude) <= 180 && at.onScreen(a, b)) deviations << QLineF(a, b);
        if (at.frame.contains(a)) predicted << a;
    };
    for (int i = shown.first; i < shown.second; ++i) add(layers.positions[static_cast<std::size_t>(i)]);
    for (std::size_t i = static_cast<std::size_t>(layers.timedPositions); i < layers.positions.size(); ++i)
        add(layers.positions[i]);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kDeviation, 1));
    painter.drawLines(deviations);
    // A 5 px pen with a square cap draws each predicted point as a 5 px square.
    painter.setPen(QPen(kPredicted, 5, Qt::SolidLine, Qt::SquareCap));
    painter.drawPoints(predicted);
}

void PaintTrack(QPainter& painter, const MapProjection& at, std::span<const TrackPoint> track,
                std::pair<int, int> shown, Detail detail, std::array<QImage, 2>& images) {
    // Coloured by time over the positions shown; many drawn by two
    // threads, each half of them into an image of its own.
    const auto [first, last] = shown;
    // An empty shown range gives t0 = 0 and t1 = 1. perSecond divides by at least one second, so a
    // zero-length range never divides by zero.
    const double t0 = first < last ? track[static_cast<std::size_t>(first)].seconds : 0;
    const double t1 = first < last ? track[static_cast<std::size_t>(last) - 1].seconds : 1;
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    // The two-thread path is taken only on the raster engine and above kSmoothLines positions.
    // Otherwise one canvas draws everything on this thread.
    const bool many = last - first > kSmoothLines && raster;
    const double ratio = !many ? 0 : painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // While the view moves, a long track is shown by the dots of every
    // stride-th position of a pass (and its last).
    const TrackLook look{t0, (kTimeColours - 1) / std::max(t1 - t0, 1.0),
                         detail == Detail::Quick ? std::max(1, (last - first) / kQuickPositions) : 1};
    TrackCanvas canvas(at.size, ratio, images[0]);
    if (!many) {
        drawTrackRange(canvas, at, track, look, first, last);
        canvas.paint(painter);
        return;
    }
    // The halves meet where a pass begins.
    int middle = first + (last - first) / 2;
    while (middle < last && !track[static_cast<std::size_t>(middle)].startsPass) ++middle;
    TrackCanvas later(at.size, ratio, images[1]);
    // Each thread draws into a canvas over its own image; both only read track, at and look. The
    // lambda captures by reference, which is sound because join comes before either canvas is
    // painted.
    std::thread helper([&] { drawTrackRange(later, at, track, look, middle, last); });
    drawTrackRange(canvas, at, track, look, first, middle);
    helper.join();
    // The later half is painted after the earlier one, so it lies on top where they overlap.
    canvas.paint(painter);
    later.paint(painter);
}

// Positions from timedPositions on have no time, so they are drawn regardless of the shown range,
// as 4 px round grey dots.
void PaintUntimed(QPainter& painter, const MapProjection& at, const MapLayers& layers) {
    QVector<QPointF> untimed;
    for (std::size_t i = static_cast<std::size_t>(layers.timedPositions); i < layers.positions.size(); ++i)
        untimed << at.px(layers.positions[i].at);
    painter.setPen(QPen(kStatusGrey, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(untimed);
}

void PaintOtherStations(QPainter& painter, const MapProjection& at, const MapLayers& layers,
                        std::pair<int, int> shown) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kOtherStation);
    const auto draw = [&](const MapPosition& p) {
        const QPointF c = at.px(p.at);
        // The frame is widened by 5 px so that a diamond (4 px half-width) centred just outside it
        // still shows its visible part.
        if (at.frame.adjusted(-5, -5, 5, 5).contains(c)) drawOtherMark(painter, c);
    };
    // Like PaintPredicted: the reports in the shown range, then every untimed one from timedOthers
    // on.
    for (int i = shown.first; i < shown.second; ++i) draw(layers.others[static_cast<std::size_t>(i)]);
    for (std::size_t i = static_cast<std::size_t>(layers.timedOthers); i < layers.others.size(); ++i)
        draw(layers.others[i]);
}

void PaintStations(QPainter& painter, const MapProjection& at, const std::vector<MapStation>& stations) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kStation);
    for (const MapStation& s : stations) {
        // Stations not placed have no position and are skipped. The 8 px margin covers the
        // triangle's 6 px reach.
        if (!s.placed) continue;
        const QPointF c = at.px(s.at);
        if (at.frame.adjusted(-8, -8, 8, 8).contains(c)) drawStationMark(painter, c);
    }
}

// An unfilled circle of 7 px radius around the given point.
void PaintRing(QPainter& painter, QPointF centre) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 7, 7);
}

// The box's right edge is 8 px from the right. Its bottom is 6 px above the bottom, since
// LegendHeight is the box height (kLegendRows·rowHeight + 8) plus 6.
void PaintLegend(QPainter& painter, QSize size, const MapLayers& layers, std::pair<int, int> shown) {
    const auto [first, last] = shown;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(WindowFont());
    const int rowHeight = fm.height() + 2;
    const QString early =
        first < last ? MapTimeText(layers.positions[static_cast<std::size_t>(first)].time) : QString();
    const QString late =
        first < last ? MapTimeText(layers.positions[static_cast<std::size_t>(last) - 1].time) : QString();
    // With nothing shown, the first row reads "none" and the second row is left empty.
    const QStringList rows = {QStringLiteral("Reported: ") + (first < last ? early : QStringLiteral("none")),
                              first < last ? QStringLiteral("  to ") + late : QString(),
                              QStringLiteral("Predicted by the KISS log"), QStringLiteral("Receiving station"),
                              QStringLiteral("Other station's report")};
    int textWidth = 0;
    for (const QString& r : rows) textWidth = std::max(textWidth, fm.horizontalAdvance(r));
    const QRect box(size.width() - textWidth - 40, size.height() - LegendHeight(), textWidth + 32,
                    kLegendRows * rowHeight + 8);
    painter.setPen(kCoast);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    // The gradient spans the first two rows and spreads all kTimeColours evenly from top to
    // bottom, earliest time at the top, matching the two time rows.
    QLinearGradient gradient(0, box.top() + 4, 0, box.top() + 4 + 2 * rowHeight);
    for (int b = 0; b < kTimeColours; ++b)
        gradient.setColorAt(static_cast<double>(b) / (kTimeColours - 1), TimeColour(b));
    painter.fillRect(QRect(box.left() + 6, box.top() + 6, 12, 2 * rowHeight - 4), gradient);
    painter.setPen(QPen(kPredicted, 5));
    // Row r's sample mark is centred at x = left + 12 and y = top + 4 + r·rowHeight + rowHeight/2,
    // for rows 2, 3 and 4.
    painter.drawPoint(QPoint(box.left() + 12, box.top() + 4 + 2 * rowHeight + rowHeight / 2));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kStation);
    drawStationMark(painter, QPointF(box.left() + 12, box.top() + 4 + 3 * rowHeight + rowHeight / 2));
    painter.setBrush(kOtherStation);
    drawOtherMark(painter, QPointF(box.left() + 12, box.top() + 4 + 4 * rowHeight + rowHeight / 2));
    painter.setPen(Qt::black);
    // Texts start 26 px in, clear of the samples, with each baseline one pixel below the row top
    // plus the ascent.
    for (int r = 0; r < kLegendRows; ++r)
        painter.drawText(QPoint(box.left() + 26, box.top() + 4 + r * rowHeight + fm.ascent() + 1), rows[r]);
}

// Kept equal to PaintLegend's box height plus the 6 px below it; PaintLegend uses it to place the
// box.
int LegendHeight() { return kLegendRows * (QFontMetrics(WindowFont()).height() + 2) + 14; }

}  // namespace kavrell::ui
