// SPDX-License-Identifier: GPL-3.0-or-later
// The track's rasteriser: its lines and dots by colour, early blue to late
// red. Few are drawn smooth by the painter; many (a ratio of device pixels
// given) are drawn a pixel wide with 3 x 3 dots straight into a
// transparent image of the device's pixels, put over the map at once:
// QPainter's lines cost about a microsecond each, too much for a million
// of them at every wheel step.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QSize>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

class QPainter;

namespace kavrell::ui {

// The track's colours, by time.
inline constexpr int kTimeColours = 32;
// Colour `bucket` of kTimeColours: early blue to late red.
QColor TimeColour(int bucket);

class TrackCanvas {
public:
    // `ratio` 0: drawn smooth by the painter. `image` is reused from
    // drawing to drawing.
    TrackCanvas(QSize size, double ratio, QImage& image);

    // A line from `a` to `b` in colour `bucket`, points in the painter's units.
    void line(QPointF a, QPointF b, int bucket) {
        if (!m_bits) {
            if (a.toPoint() != b.toPoint()) m_lines[static_cast<std::size_t>(bucket)] << QLineF(a, b);
            return;
        }
        // Clipped to the image (Liang-Barsky), then stepped along the
        // longer axis a pixel at a time, the other axis in 16.16 fixed point.
        const std::uint32_t colour = m_colours[static_cast<std::size_t>(bucket)];
        double x0 = a.x() * m_ratio, y0 = a.y() * m_ratio, x1 = b.x() * m_ratio, y1 = b.y() * m_ratio;
        if (!clip(x0, y0, x1, y1)) return;
        const double dx = x1 - x0, dy = y1 - y0;
        const int steps = static_cast<int>(std::max(std::abs(dx), std::abs(dy)));
        if (steps == 0) return plot(static_cast<int>(x0), static_cast<int>(y0), colour);
        const auto fixed = [](double v) { return static_cast<std::int64_t>(v * 65536 + (v >= 0 ? 0.5 : -0.5)); };
        const std::int64_t xStep = fixed(dx / steps), yStep = fixed(dy / steps);
        std::int64_t x = fixed(x0), y = fixed(y0);
        for (int i = 0; i <= steps; ++i, x += xStep, y += yStep) m_bits[(y >> 16) * m_stride + (x >> 16)] = colour;
    }

    // A dot at `p` in colour `bucket`.
    void dot(QPointF p, int bucket) {
        if (p.x() < 0 || p.y() < 0 || p.x() >= m_size.width() || p.y() >= m_size.height()) return;
        if (m_bits) {
            const std::uint32_t colour = m_colours[static_cast<std::size_t>(bucket)];
            const int x = static_cast<int>(p.x() * m_ratio), y = static_cast<int>(p.y() * m_ratio);
            // A dot of this colour there already (the line ends in it) is
            // drawn again only where the last was of another colour.
            if (m_lastDot == std::pair{x, y}) return;
            m_lastDot = {x, y};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) plot(x + dx, y + dy, colour);
            return;
        }
        // Each pixel's dot once.
        const std::size_t at = static_cast<std::size_t>(p.y()) * static_cast<std::size_t>(m_size.width()) +
                               static_cast<std::size_t>(p.x());
        if (at >= m_drawn.size() || m_drawn[at]) return;
        m_drawn[at] = 1;
        m_points[static_cast<std::size_t>(bucket)] << p;
    }

    // What was drawn, onto `painter`.
    void paint(QPainter& painter);

private:
    // The part of the line within the image's pixels, kept half a pixel
    // inside, so that every step stays in it whatever the rounding of the
    // steps adds up to; false when none is.
    bool clip(double& x0, double& y0, double& x1, double& y1) const {
        constexpr double kInside = 0.49;
        const double right = m_width - 1 + kInside, bottom = m_height - 1 + kInside;
        double t0 = 0, t1 = 1;
        const double dx = x1 - x0, dy = y1 - y0;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {x0 - kInside, right - x0, y0 - kInside, bottom - y0};
        for (int k = 0; k < 4; ++k) {
            if (p[k] == 0) {
                if (q[k] < 0) return false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0) t0 = std::max(t0, t);
            else t1 = std::min(t1, t);
            if (t0 > t1) return false;
        }
        x1 = x0 + t1 * dx, y1 = y0 + t1 * dy;
        x0 += t0 * dx, y0 += t0 * dy;
        return true;
    }

    void plot(int x, int y, std::uint32_t colour) {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(m_width) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(m_height))
            m_bits[y * m_stride + x] = colour;
    }

    QSize m_size;
    double m_ratio;
    QImage& m_image;
    std::uint32_t* m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    std::array<std::uint32_t, kTimeColours> m_colours{};
    std::array<QVector<QLineF>, kTimeColours> m_lines;
    std::array<QVector<QPointF>, kTimeColours> m_points;
    std::vector<std::uint8_t> m_drawn;
    std::pair<int, int> m_lastDot{-1, -1};
};

}  // namespace kavrell::ui
