// SPDX-License-Identifier: GPL-3.0-or-later
// The track's rasteriser.
#include "ui/map/track_canvas.h"

#include <QPainter>
#include <QPen>

namespace kavrell::ui {

// f runs from 0 for bucket 0 to 1 for the last bucket, so the hue falls from 0.66 (blue) to 0
// (red). With 32 colours, bucket 31 gives f = 31/31 = 1, which is red. A single colour would
// divide by zero, so it gets f = 0.
QColor TimeColour(int bucket) {
    const double f = kTimeColours > 1 ? static_cast<double>(bucket) / (kTimeColours - 1) : 0;
    return QColor::fromHsvF(static_cast<float>(0.66 * (1 - f)), 0.85f, 0.85f);
}

TrackCanvas::TrackCanvas(QSize size, double ratio, QImage& image) : m_size(size), m_ratio(ratio), m_image(image) {
    if (ratio > 0) {
        // The caller's image is reallocated only when its size or format differs. For example, 400
        // x 300 at ratio 2 needs 800 x 600. Otherwise its memory is reused and only cleared.
        if (m_image.size() != size * ratio || m_image.format() != QImage::Format_ARGB32_Premultiplied)
            m_image = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
        // Set to 1 while drawing so that pixel indices are device pixels. paint() sets it back to
        // the ratio.
        m_image.setDevicePixelRatio(1);
        m_image.fill(Qt::transparent);
        m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
        // The row stride is counted in 32-bit pixels, and it can exceed the width.
        m_stride = m_image.bytesPerLine() / 4;
        m_width = m_image.width();
        m_height = m_image.height();
        // Colours are converted to packed ARGB once, so each plotted pixel is a single store.
        for (int b = 0; b < kTimeColours; ++b) m_colours[static_cast<std::size_t>(b)] = TimeColour(b).rgba();
    } else {
        // Smooth mode keeps one flag per logical pixel, so dot() queues each pixel's dot once.
        m_drawn.resize(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()));
    }
}

void TrackCanvas::paint(QPainter& painter) {
    // m_bits is set only when the ratio was positive.
    if (m_bits) {
        m_image.setDevicePixelRatio(m_ratio);
        painter.drawImage(QPointF(0, 0), m_image);
        return;
    }
    // Buckets are painted in order, so later colours cover earlier ones.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int b = 0; b < kTimeColours; ++b) {
        painter.setPen(QPen(TimeColour(b), 1.5));
        painter.drawLines(m_lines[static_cast<std::size_t>(b)]);
        painter.setPen(QPen(TimeColour(b), 4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoints(m_points[static_cast<std::size_t>(b)]);
    }
}

}  // namespace kavrell::ui
