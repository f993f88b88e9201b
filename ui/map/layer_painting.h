// SPDX-License-Identifier: GPL-3.0-or-later
// How the map's layers are drawn onto a painter: the view's region
// projected onto the painter's pixels, and a function per layer, each
// drawn over the ones before and setting the pens and hints it draws with.
// The Map view draws them in order, onto the screen and into pictures.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/derive/map_layers.h"

class QPainter;

namespace kavrell::ui {

// The view's region as drawn onto a painter of `size` (the widget's, or a
// picture's, which shows the same region scaled): where a place lands.
struct MapProjection {
    double scale;   // pixels per degree
    double cx, cy;  // the pixel of 0 N 0 E
    QSize size;
    QRectF frame;  // the painter's pixels

    QPointF px(const GeoPoint& p) const { return QPointF(cx + p.longitude * scale, cy - p.latitude * scale); }
    // False when the line from `a` to `b` lies wholly beyond one edge.
    bool onScreen(QPointF a, QPointF b) const {
        return !((a.x() < 0 && b.x() < 0) || (a.y() < 0 && b.y() < 0) ||
                 (a.x() > size.width() && b.x() > size.width()) || (a.y() > size.height() && b.y() > size.height()));
    }
};

// Everything, or quickly while the view moves: the land without
// smoothing, and a long track thinned.
enum class Detail { Full, Quick };

// Positions of the track drawn at most while the view moves.
inline constexpr int kQuickPositions = 100000;

// A timed position as the track is drawn from it: small, so that a drawing
// reads little memory.
struct TrackPoint {
    float longitude;
    float latitude;
    std::uint32_t seconds;  // since the first timed position (the years 2000-2099 fit)
    std::uint32_t startsPass;
};

void PaintLand(QPainter& painter, const MapProjection& at, Detail detail);
// Lines at least 60 pixels apart, labelled at the edges.
void PaintGraticule(QPainter& painter, const MapProjection& at);
// The predicted positions beside the reported ones shown (the timed ones
// [shown) and those without a time), each with a line to its report.
void PaintPredicted(QPainter& painter, const MapProjection& at, const MapLayers& layers, std::pair<int, int> shown);
// The track of the timed positions [shown), coloured by time over them;
// `images` are kept from drawing to drawing.
void PaintTrack(QPainter& painter, const MapProjection& at, std::span<const TrackPoint> track,
                std::pair<int, int> shown, Detail detail, std::array<QImage, 2>& images);
// Reported positions without a time: grey, always shown.
void PaintUntimed(QPainter& painter, const MapProjection& at, const MapLayers& layers);
// The other stations' positions shown (timed [shown) and those without a time).
void PaintOtherStations(QPainter& painter, const MapProjection& at, const MapLayers& layers, std::pair<int, int> shown);
void PaintStations(QPainter& painter, const MapProjection& at, const std::vector<MapStation>& stations);
// The ring around what the pointer is over.
void PaintRing(QPainter& painter, QPointF centre);
// The legend, bottom right: the times of the reported positions shown
// [shown), and a mark of each layer.
void PaintLegend(QPainter& painter, QSize size, const MapLayers& layers, std::pair<int, int> shown);
// The legend's height with its margins, kept free below the positions
// when the view shows them all.
int LegendHeight();

}  // namespace kavrell::ui
