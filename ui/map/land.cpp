// SPDX-License-Identifier: GPL-3.0-or-later
// The land the map draws.
#include "ui/map/land.h"

#include <QFile>
#include <QPolygonF>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/derive/world_map.h"

namespace kavrell::ui {

namespace {

// The land's rings and the bounds of each, in degrees.
struct Land {
    // Ring r's points are points[ringStarts[r]] up to but not including ringStarts[r + 1], so
    // ringStarts has one more entry than bounds.
    std::vector<std::uint32_t> ringStarts;  // into points, one past the last ring too
    std::vector<QPointF> points;            // longitude, latitude
    std::vector<QRectF> bounds;             // of each ring
};

const Land& theLand() {
    // The function-local static is built on the first call only. If the resource cannot be opened
    // or ReadWorldMap fails, it stays an empty Land, and LandPath then returns an empty path.
    static const Land loaded = [] {
        Land l;
        QFile file(QStringLiteral(":/map/world-land-50m.kvmap"));
        if (!file.open(QIODevice::ReadOnly)) return l;
        const QByteArray bytes = file.readAll();
        const std::optional<WorldMap> map =
            ReadWorldMap(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (!map) return l;
        std::size_t at = 0;
        l.ringStarts.push_back(0);
        // map->points holds longitude and latitude pairs back to back for all rings, so `at` steps
        // by 2 per point and carries on from ring to ring. The bounds start inverted, so the first
        // point sets all four.
        for (const std::uint32_t n : map->ringSizes) {
            double west = 180, east = -180, south = 90, north = -90;
            for (std::uint32_t k = 0; k < n; ++k, at += 2) {
                const QPointF p(map->points[at], map->points[at + 1]);
                west = std::min(west, p.x()), east = std::max(east, p.x());
                south = std::min(south, p.y()), north = std::max(north, p.y());
                l.points.push_back(p);
            }
            l.ringStarts.push_back(static_cast<std::uint32_t>(l.points.size()));
            l.bounds.emplace_back(QPointF(west, south), QPointF(east, north));
        }
        return l;
    }();
    return loaded;
}

}  // namespace

QPainterPath LandPath(double scale, double cx, double cy, const QRectF& frame) {
    const Land& l = theLand();
    QPainterPath path;
    // With the even-odd rule, a ring lying inside another ring is left unfilled.
    path.setFillRule(Qt::OddEvenFill);
    QPolygonF ring;
    for (std::size_t r = 0; r < l.bounds.size(); ++r) {
        const QRectF& b = l.bounds[r];
        // Degrees become pixels as x = cx + longitude·scale and y = cy − latitude·scale. The
        // rectangle's bottom is the ring's north edge, which gives the smaller pixel y.
        const QRectF pixels(QPointF(cx + b.left() * scale, cy - b.bottom() * scale),
                            QPointF(cx + b.right() * scale, cy - b.top() * scale));
        // At scale 2, a ring 0.3° wide and 0.2° high covers 0.6 by 0.4 pixels and is skipped. A
        // ring that is 0.3° by 1° is kept.
        if (!pixels.intersects(frame) || (pixels.width() < 1 && pixels.height() < 1)) continue;
        ring.clear();
        QPointF last(-1e9, -1e9);
        for (std::uint32_t k = l.ringStarts[r]; k < l.ringStarts[r + 1]; ++k) {
            const QPointF p(cx + l.points[k].x() * scale, cy - l.points[k].y() * scale);
            // Uses the city-block distance: from (100, 50) to (100.4, 50.5) is 0.9, so the point
            // is dropped. Because `last` starts far away, each ring's first point is always kept.
            if (std::abs(p.x() - last.x()) + std::abs(p.y() - last.y()) < 1) continue;
            ring << p;
            last = p;
        }
        // A ring thinned to fewer than three points encloses no area.
        if (ring.size() < 3) continue;
        path.addPolygon(ring);
        path.closeSubpath();
    }
    return path;
}

}  // namespace kavrell::ui
