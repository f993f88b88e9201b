// SPDX-License-Identifier: GPL-3.0-or-later
// The map's drawing and its pointer and keys.
#include "ui/map/map_view.h"

#include <QFile>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include "core/derive/world_map.h"
#include "ui/kit/cp1252.h"
#include "ui/kit/style.h"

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

void drawOtherMark(QPainter& painter, QPointF c) {
    const QPointF diamond[4] = {c + QPointF(0, -4), c + QPointF(4, 0), c + QPointF(0, 4), c + QPointF(-4, 0)};
    painter.drawPolygon(diamond, 4);
}

constexpr double kMostPixelsPerDegree = 20000;
constexpr double kPickPixels = 8;
constexpr int kTimeColours = 32;
// Positions shown up to which the track is drawn smooth.
constexpr int kSmoothLines = 20000;
// Positions of the track drawn at most while the view moves.
constexpr int kQuickPositions = 100000;
// How long the view rests before it is drawn in full again.
constexpr int kSettleMs = 200;

// The land of the committed map file, read once: its rings and the
// bounds of each, in degrees.
struct Land {
    std::vector<std::uint32_t> ringStarts;  // into points, one past the last ring too
    std::vector<QPointF> points;            // longitude, latitude
    std::vector<QRectF> bounds;             // of each ring
};

const Land& land() {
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

// The land as seen at `scale` pixels per degree with the origin at pixel
// (cx, cy): rings out of `frame` or smaller than a pixel left out, and
// within a ring the points less than a pixel from the last one kept.
QPainterPath landPath(double scale, double cx, double cy, const QRectF& frame) {
    const Land& l = land();
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QPolygonF ring;
    for (std::size_t r = 0; r < l.bounds.size(); ++r) {
        const QRectF& b = l.bounds[r];
        const QRectF pixels(QPointF(cx + b.left() * scale, cy - b.bottom() * scale),
                            QPointF(cx + b.right() * scale, cy - b.top() * scale));
        if (!pixels.intersects(frame) || (pixels.width() < 1 && pixels.height() < 1)) continue;
        ring.clear();
        QPointF last(-1e9, -1e9);
        for (std::uint32_t k = l.ringStarts[r]; k < l.ringStarts[r + 1]; ++k) {
            const QPointF p(cx + l.points[k].x() * scale, cy - l.points[k].y() * scale);
            if (std::abs(p.x() - last.x()) + std::abs(p.y() - last.y()) < 1) continue;
            ring << p;
            last = p;
        }
        if (ring.size() < 3) continue;
        path.addPolygon(ring);
        path.closeSubpath();
    }
    return path;
}

// The legend's four rows and its margins, at the bottom of the map.
constexpr int kLegendRows = 5;
int legendHeight() { return kLegendRows * (QFontMetrics(WindowFont()).height() + 2) + 14; }

// Early blue to late red.
QColor timeColour(int bucket) {
    const double f = kTimeColours > 1 ? static_cast<double>(bucket) / (kTimeColours - 1) : 0;
    return QColor::fromHsvF(static_cast<float>(0.66 * (1 - f)), 0.85f, 0.85f);
}

// The graticule's step: a round number of degrees at least `minimum` apart.
double graticuleStep(double minimumDegrees) {
    for (const double step : {0.05, 0.1, 0.25, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
        if (step >= minimumDegrees) return step;
    return 60;
}

QString degreeLabel(double value, bool latitude) {
    const QString number = QString::number(std::abs(value), 'g', 6);
    if (value == 0) return QStringLiteral("0\u00B0");
    const QChar hemisphere = latitude ? (value > 0 ? u'N' : u'S') : (value > 0 ? u'E' : u'W');
    return number + QStringLiteral("\u00B0") + hemisphere;
}

QString timeText(UtcMs t) {
    QString text = QString::fromStdString(IsoUtcText(t));
    text.replace(u'T', u' ');
    text.chop(1);  // "Z"
    return text + QStringLiteral(" UTC");
}

QString placeText(const GeoPoint& p) {
    return ToQString(DegreesMinutesText(p.latitude, true)) + QStringLiteral("  ") +
           ToQString(DegreesMinutesText(p.longitude, false));
}

}  // namespace

// The track's lines and dots by colour. Few are drawn smooth by the
// painter; many (a ratio of device pixels given) are drawn a pixel wide
// with 3 x 3 dots straight into a transparent image of the device's
// pixels, put over the map at once: QPainter's lines cost about a
// microsecond each, too much for a million of them at every wheel step.
class TrackCanvas {
public:
    // `image` is reused from drawing to drawing.
    TrackCanvas(QSize size, double ratio, QImage& image) : m_size(size), m_ratio(ratio), m_image(image) {
        if (ratio > 0) {
            if (m_image.size() != size * ratio || m_image.format() != QImage::Format_ARGB32_Premultiplied)
                m_image = QImage(size * ratio, QImage::Format_ARGB32_Premultiplied);
            m_image.setDevicePixelRatio(1);
            m_image.fill(Qt::transparent);
            m_bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
            m_stride = m_image.bytesPerLine() / 4;
            m_width = m_image.width();
            m_height = m_image.height();
            for (int b = 0; b < kTimeColours; ++b) m_colours[static_cast<std::size_t>(b)] = timeColour(b).rgba();
        } else {
            m_drawn.resize(static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()));
        }
    }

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

    void paint(QPainter& painter) {
        if (m_bits) {
            m_image.setDevicePixelRatio(m_ratio);
            painter.drawImage(QPointF(0, 0), m_image);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (int b = 0; b < kTimeColours; ++b) {
            painter.setPen(QPen(timeColour(b), 1.5));
            painter.drawLines(m_lines[static_cast<std::size_t>(b)]);
            painter.setPen(QPen(timeColour(b), 4, Qt::SolidLine, Qt::RoundCap));
            painter.drawPoints(m_points[static_cast<std::size_t>(b)]);
        }
    }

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

MapView::MapView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 120);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(kSettleMs);
    connect(m_settle, &QTimer::timeout, this, [this] {
        m_moving = false;
        changed();
    });
}

void MapView::setLayers(const MapLayers* layers, const PositionLog* log) {
    m_layers = layers;
    m_hovered = {};
    m_log = log;
    // The timed positions as the track is drawn from them: small, so that
    // a drawing reads little memory.
    m_track.clear();
    if (layers) {
        m_track.resize(static_cast<std::size_t>(layers->timedPositions));
        const std::int64_t base = layers->timedPositions > 0 ? layers->positions.front().time.ms : 0;
        for (const auto& [from, to] : layers->passes) {
            for (int i = from; i < to; ++i) {
                const MapPosition& p = layers->positions[static_cast<std::size_t>(i)];
                m_track[static_cast<std::size_t>(i)] = {
                    static_cast<float>(p.at.longitude), static_cast<float>(p.at.latitude),
                    static_cast<std::uint32_t>((p.time.ms - base) / 1000), i == from};
            }
        }
    }
    // A long track shows first as it does while the view moves, at once,
    // and in full a moment later.
    if (m_track.size() > static_cast<std::size_t>(kQuickPositions)) {
        m_moving = true;
        m_settle->start();
    }
    changed();
}

void MapView::setTimeRange(std::optional<std::pair<double, double>> range) {
    m_range = range;
    changed();
}

void MapView::setLayerShown(Layer layer, bool shown) {
    m_shown = shown ? (m_shown | layer) : (m_shown & ~layer);
    changed();
}

std::pair<int, int> MapView::visiblePositions() const {
    if (!m_layers) return {0, 0};
    if (!m_range) return {0, m_layers->timedPositions};
    return m_layers->between(m_range->first, m_range->second);
}

std::pair<int, int> MapView::visibleOthers() const {
    if (!m_layers) return {0, 0};
    if (!m_range) return {0, m_layers->timedOthers};
    return m_layers->othersBetween(m_range->first, m_range->second);
}

void MapView::showAll() {
    // Fitted again at each resize until the view is shown at its size.
    m_fitted = isVisible();
    double west = 180, east = -180, south = 90, north = -90;
    const auto take = [&](const GeoPoint& p) {
        west = std::min(west, p.longitude), east = std::max(east, p.longitude);
        south = std::min(south, p.latitude), north = std::max(north, p.latitude);
    };
    if (m_layers) {
        for (const MapPosition& p : m_layers->positions) take(p.at);
        for (const MapStation& s : m_layers->stations)
            if (s.placed) take(s.at);
        // Other stations' positions only when the satellite gave none.
        if (west > east)
            for (const MapPosition& p : m_layers->others) take(p.at);
    }
    if (west > east) west = -180, east = 180, south = -90, north = 90;
    // A little room around, and at least a few degrees shown.
    const double width = std::max(east - west, 4.0) * 1.2, height = std::max(north - south, 2.0) * 1.2;
    // Above the legend, which stands at the bottom.
    const int legend = legendHeight();
    const int above = std::max(this->height() - legend, this->height() / 2);
    m_scale = std::min(this->width() / width, above / height);
    m_centre = QPointF((west + east) / 2, (south + north) / 2 - (this->height() - above) / 2.0 / m_scale);
    limitView();
    changed();
}

void MapView::limitView() {
    const double fitWorld = std::min(width() / 360.0, height() / 180.0);
    m_scale = std::clamp(m_scale, fitWorld, kMostPixelsPerDegree);
    // The centre stays where the world still fills the view, or in its middle.
    const double halfWidth = width() / (2 * m_scale), halfHeight = height() / (2 * m_scale);
    const double x = halfWidth >= 180 ? 0 : std::clamp(m_centre.x(), -180 + halfWidth, 180 - halfWidth);
    const double y = halfHeight >= 90 ? 0 : std::clamp(m_centre.y(), -90 + halfHeight, 90 - halfHeight);
    m_centre = QPointF(x, y);
}

void MapView::zoomAt(double factor, QPointF pixel) {
    const double lon = m_centre.x() + (pixel.x() - width() / 2.0) / m_scale;
    const double lat = m_centre.y() - (pixel.y() - height() / 2.0) / m_scale;
    m_scale *= factor;
    limitView();
    m_centre = QPointF(lon - (pixel.x() - width() / 2.0) / m_scale, lat + (pixel.y() - height() / 2.0) / m_scale);
    limitView();
    moved();
}

QPointF MapView::toPixel(double latitude, double longitude) const {
    return {width() / 2.0 + (longitude - m_centre.x()) * m_scale, height() / 2.0 - (latitude - m_centre.y()) * m_scale};
}

void MapView::paintEvent(QPaintEvent*) {
    // The layers are drawn again only when what they show changed; the
    // pointer's ring and the legend over them every time.
    const double ratio = devicePixelRatioF();
    if (m_baseDrawn != m_changes || m_base.size() != size() * ratio) {
        if (m_base.size() != size() * ratio) {
            m_base = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
            m_base.setDevicePixelRatio(ratio);
        }
        QPainter base(&m_base);
        paintBase(base, size(), m_moving ? Detail::Quick : Detail::Full);
        m_baseDrawn = m_changes;
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), m_base);
    paintOverlay(painter, size());
}

void MapView::changed() {
    ++m_changes;
    update();
}

void MapView::paintMap(QPainter& painter, QSize size) const {
    paintBase(painter, size, Detail::Full);
    paintOverlay(painter, size);
}

void MapView::moved() {
    // Drawn quickly while it moves, in full once it rests.
    m_moving = true;
    m_settle->start();
    changed();
}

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

namespace {

// The layers, each drawn over the ones before; each sets the pens and
// hints it draws with.

void paintLand(QPainter& painter, const MapProjection& at, bool smooth) {
    painter.fillRect(at.frame, kSea);
    painter.setRenderHint(QPainter::Antialiasing, smooth);
    painter.setPen(QPen(kCoast, 0));
    painter.setBrush(kLand);
    painter.drawPath(landPath(at.scale, at.cx, at.cy, at.frame));
}

// Lines at least 60 pixels apart, labelled at the edges.
void paintGraticule(QPainter& painter, const MapProjection& at) {
    const double scale = at.scale, cx = at.cx, cy = at.cy;
    const double step = graticuleStep(60 / scale);
    painter.setPen(QPen(kGraticule, 1));
    const double west = std::max(-180.0, -cx / scale), east = std::min(180.0, (at.size.width() - cx) / scale);
    const double north = std::min(90.0, cy / scale), south = std::max(-90.0, (cy - at.size.height()) / scale);
    std::vector<std::pair<double, bool>> labels;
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
        const double v = std::abs(value) < 1e-9 ? 0 : value;
        if (latitude) painter.drawText(at.px({v, west}) + QPointF(3, -3), degreeLabel(v, true));
        else painter.drawText(at.px({south, v}) + QPointF(3, -4), degreeLabel(v, false));
    }
}

// The predicted positions beside the reported ones shown (the timed ones
// [shown) and those without a time), each with a line to its report.
void paintPredicted(QPainter& painter, const MapProjection& at, const MapLayers& layers, std::pair<int, int> shown) {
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
    painter.setPen(QPen(kPredicted, 5, Qt::SolidLine, Qt::SquareCap));
    painter.drawPoints(predicted);
}

// Reported positions without a time: grey, always shown.
void paintUntimed(QPainter& painter, const MapProjection& at, const MapLayers& layers) {
    QVector<QPointF> untimed;
    for (std::size_t i = static_cast<std::size_t>(layers.timedPositions); i < layers.positions.size(); ++i)
        untimed << at.px(layers.positions[i].at);
    painter.setPen(QPen(kStatusGrey, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoints(untimed);
}

// The other stations' positions shown (timed [shown) and those without a time).
void paintOtherStations(QPainter& painter, const MapProjection& at, const MapLayers& layers,
                        std::pair<int, int> shown) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kOtherStation);
    const auto draw = [&](const MapPosition& p) {
        const QPointF c = at.px(p.at);
        if (at.frame.adjusted(-5, -5, 5, 5).contains(c)) drawOtherMark(painter, c);
    };
    for (int i = shown.first; i < shown.second; ++i) draw(layers.others[static_cast<std::size_t>(i)]);
    for (std::size_t i = static_cast<std::size_t>(layers.timedOthers); i < layers.others.size(); ++i)
        draw(layers.others[i]);
}

void paintStations(QPainter& painter, const MapProjection& at, const std::vector<MapStation>& stations) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kStation);
    for (const MapStation& s : stations) {
        if (!s.placed) continue;
        const QPointF c = at.px(s.at);
        if (!at.frame.adjusted(-8, -8, 8, 8).contains(c)) continue;
        const QPointF triangle[3] = {c + QPointF(0, -6), c + QPointF(5.5, 4), c + QPointF(-5.5, 4)};
        painter.drawPolygon(triangle, 3);
    }
}

// The ring around what the pointer is over.
void paintRing(QPainter& painter, QPointF centre) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 7, 7);
}

// The legend, bottom right: the times of the reported positions shown
// [shown), and a mark of each layer.
void paintLegend(QPainter& painter, QSize size, const MapLayers& layers, std::pair<int, int> shown) {
    const auto [first, last] = shown;
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QFontMetrics fm(WindowFont());
    const int rowHeight = fm.height() + 2;
    const QString early = first < last ? timeText(layers.positions[static_cast<std::size_t>(first)].time) : QString();
    const QString late = first < last ? timeText(layers.positions[static_cast<std::size_t>(last) - 1].time) : QString();
    const QStringList rows = {QStringLiteral("Reported: ") + (first < last ? early : QStringLiteral("none")),
                              first < last ? QStringLiteral("  to ") + late : QString(),
                              QStringLiteral("Predicted by the KISS log"), QStringLiteral("Receiving station"),
                              QStringLiteral("Other station's report")};
    int textWidth = 0;
    for (const QString& r : rows) textWidth = std::max(textWidth, fm.horizontalAdvance(r));
    const QRect box(size.width() - textWidth - 40, size.height() - legendHeight(), textWidth + 32,
                    kLegendRows * rowHeight + 8);
    painter.setPen(kCoast);
    painter.setBrush(QColor(255, 255, 255, 220));
    painter.drawRect(box);
    QLinearGradient gradient(0, box.top() + 4, 0, box.top() + 4 + 2 * rowHeight);
    for (int b = 0; b < kTimeColours; ++b)
        gradient.setColorAt(static_cast<double>(b) / (kTimeColours - 1), timeColour(b));
    painter.fillRect(QRect(box.left() + 6, box.top() + 6, 12, 2 * rowHeight - 4), gradient);
    painter.setPen(QPen(kPredicted, 5));
    painter.drawPoint(QPoint(box.left() + 12, box.top() + 4 + 2 * rowHeight + rowHeight / 2));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(kStation);
    const QPointF c(box.left() + 12, box.top() + 4 + 3 * rowHeight + rowHeight / 2);
    const QPointF triangle[3] = {c + QPointF(0, -6), c + QPointF(5.5, 4), c + QPointF(-5.5, 4)};
    painter.drawPolygon(triangle, 3);
    painter.setBrush(kOtherStation);
    drawOtherMark(painter, QPointF(box.left() + 12, box.top() + 4 + 4 * rowHeight + rowHeight / 2));
    painter.setPen(Qt::black);
    for (int r = 0; r < kLegendRows; ++r)
        painter.drawText(QPoint(box.left() + 26, box.top() + 4 + r * rowHeight + fm.ascent() + 1), rows[r]);
}

}  // namespace

MapProjection MapView::projection(QSize size) const {
    // The view's region, scaled to fill `size` as it fills the widget.
    const double k = width() > 0 ? static_cast<double>(size.width()) / width() : 1;
    const double scale = m_scale * k;
    return {scale, size.width() / 2.0 - m_centre.x() * scale, size.height() / 2.0 + m_centre.y() * scale, size,
            QRectF(QPointF(0, 0), QSizeF(size))};
}

void MapView::paintBase(QPainter& painter, QSize size, Detail detail) const {
    const MapProjection at = projection(size);
    paintLand(painter, at, detail == Detail::Full);
    paintGraticule(painter, at);
    if (!m_layers) return;
    const std::pair<int, int> shown = visiblePositions();
    if (layerShown(Predicted)) paintPredicted(painter, at, *m_layers, shown);
    if (layerShown(Reported)) {
        paintTrack(painter, at, shown, detail);
        paintUntimed(painter, at, *m_layers);
    }
    if (layerShown(OtherStations)) paintOtherStations(painter, at, *m_layers, visibleOthers());
    if (layerShown(Stations)) paintStations(painter, at, m_layers->stations);
}

void MapView::paintOverlay(QPainter& painter, QSize size) const {
    if (!m_layers) return;
    if (const GeoPoint* hovered = hoveredPoint()) paintRing(painter, projection(size).px(*hovered));
    paintLegend(painter, size, *m_layers, visiblePositions());
}

const GeoPoint* MapView::hoveredPoint() const {
    if (m_hovered.station >= 0) return &m_layers->stations[static_cast<std::size_t>(m_hovered.station)].at;
    if (m_hovered.position >= 0) return &m_layers->positions[static_cast<std::size_t>(m_hovered.position)].at;
    if (m_hovered.other >= 0) return &m_layers->others[static_cast<std::size_t>(m_hovered.other)].at;
    return nullptr;
}

// How the track is drawn: coloured by time from the first position shown
// on, and while the view moves, by every stride-th position of a pass.
struct MapView::TrackLook {
    double t0;         // seconds of the first position shown
    double perSecond;  // colour steps
    int stride;
};

void MapView::paintTrack(QPainter& painter, const MapProjection& at, std::pair<int, int> shown, Detail detail) const {
    // Coloured by time over the positions shown; many drawn by two
    // threads, each half of them into an image of its own.
    const auto [first, last] = shown;
    const double t0 = first < last ? m_track[static_cast<std::size_t>(first)].seconds : 0;
    const double t1 = first < last ? m_track[static_cast<std::size_t>(last) - 1].seconds : 1;
    const bool raster = painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Raster;
    const bool many = last - first > kSmoothLines && raster;
    const double ratio = !many ? 0 : painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // While the view moves, a long track is shown by the dots of every
    // stride-th position of a pass (and its last).
    const TrackLook look{t0, (kTimeColours - 1) / std::max(t1 - t0, 1.0),
                         detail == Detail::Quick ? std::max(1, (last - first) / kQuickPositions) : 1};
    TrackCanvas canvas(at.size, ratio, m_trackImages[0]);
    if (!many) {
        drawTrackRange(canvas, at, look, first, last);
        canvas.paint(painter);
        return;
    }
    // The halves meet where a pass begins.
    int middle = first + (last - first) / 2;
    while (middle < last && !m_track[static_cast<std::size_t>(middle)].startsPass) ++middle;
    TrackCanvas later(at.size, ratio, m_trackImages[1]);
    std::thread helper([&] { drawTrackRange(later, at, look, middle, last); });
    drawTrackRange(canvas, at, look, first, middle);
    helper.join();
    canvas.paint(painter);
    later.paint(painter);
}

void MapView::drawTrackRange(TrackCanvas& canvas, const MapProjection& at, const TrackLook& look, int from,
                             int to) const {
    const double scale = at.scale, cx = at.cx, cy = at.cy;
    const int stride = look.stride;
    QPointF previous;
    GeoPoint a;
    int passStart = from;
    for (int i = from; i < to; ++i) {
        const TrackPoint& p = m_track[static_cast<std::size_t>(i)];
        const bool starts = i == from || p.startsPass;
        if (starts) passStart = i;
        const bool ends = i + 1 == to || m_track[static_cast<std::size_t>(i) + 1].startsPass;
        if (!starts && !ends && (i - passStart) % stride != 0) continue;
        const int bucket = std::clamp(static_cast<int>((p.seconds - look.t0) * look.perSecond), 0, kTimeColours - 1);
        const QPointF here(cx + p.longitude * scale, cy - p.latitude * scale);
        if (!starts && stride == 1) {
            if (const std::optional<AntimeridianCrossing> c = CrossingOf(a, {p.latitude, p.longitude})) {
                // To one edge, on from the other.
                const QPointF out = at.px({c->latitude, c->edge}), in = at.px({c->latitude, -c->edge});
                if (at.onScreen(previous, out)) canvas.line(previous, out, bucket);
                if (at.onScreen(in, here)) canvas.line(in, here, bucket);
            } else if (at.onScreen(previous, here)) {
                canvas.line(previous, here, bucket);
            }
        }
        canvas.dot(here, bucket);
        previous = here;
        a = {p.latitude, p.longitude};
    }
}

MapView::Pick MapView::pickAt(QPointF pixel) const {
    Pick pick;
    if (!m_layers) return pick;
    double best = kPickPixels * kPickPixels;
    const auto distance = [&](const GeoPoint& p) {
        const QPointF d = toPixel(p.latitude, p.longitude) - pixel;
        return d.x() * d.x() + d.y() * d.y();
    };
    if (layerShown(Stations)) {
        for (std::size_t i = 0; i < m_layers->stations.size(); ++i) {
            if (!m_layers->stations[i].placed) continue;
            if (const double d = distance(m_layers->stations[i].at); d <= best)
                best = d, pick.station = static_cast<int>(i);
        }
        if (pick.station >= 0) return pick;
    }
    // The nearest of a layer's visible timed positions [range) and its
    // untimed ones, into `found`.
    const auto nearest = [&](const std::vector<MapPosition>& list, int timed, std::pair<int, int> range, int& found) {
        const auto consider = [&](std::size_t i) {
            if (const double d = distance(list[i].at); d <= best) best = d, found = static_cast<int>(i);
        };
        for (int i = range.first; i < range.second; ++i) consider(static_cast<std::size_t>(i));
        for (std::size_t i = static_cast<std::size_t>(timed); i < list.size(); ++i) consider(i);
    };
    if (layerShown(Reported)) {
        nearest(m_layers->positions, m_layers->timedPositions, visiblePositions(), pick.position);
        if (pick.position >= 0) return pick;
    }
    if (layerShown(OtherStations)) nearest(m_layers->others, m_layers->timedOthers, visibleOthers(), pick.other);
    return pick;
}

QString MapView::describe(const Pick& pick) const {
    if (pick.station >= 0) {
        const MapStation& s = m_layers->stations[static_cast<std::size_t>(pick.station)];
        return QStringLiteral("Station %1 (%2)  %3  %4 frame%5 received")
            .arg(ToQString(s.call), ToQString(s.locator), placeText(s.at), QString::number(s.frames),
                 s.frames == 1 ? QString() : QStringLiteral("s"));
    }
    if (pick.position < 0 && pick.other < 0) return {};
    const MapPosition& p = pick.position >= 0 ? m_layers->positions[static_cast<std::size_t>(pick.position)]
                                              : m_layers->others[static_cast<std::size_t>(pick.other)];
    QString text = (p.hasTime ? timeText(p.time) : QStringLiteral("No time")) + QStringLiteral("  ") + placeText(p.at);
    if (p.sender >= 0)
        text = ToQString(m_layers->senders[static_cast<std::size_t>(p.sender)]) + QStringLiteral(" via PSAT  ") + text;
    std::string info;
    if (m_log) text += QStringLiteral("  ") + ToQString(m_log->info(p.entry, info));
    if (p.hasPredicted) text += QStringLiteral("  predicted ") + placeText(p.predicted);
    const std::span<const int> heard = m_layers->stationsOf(p);
    if (!heard.empty()) {
        QStringList calls;
        for (const int s : heard) calls << ToQString(m_layers->stations[static_cast<std::size_t>(s)].call);
        text += QStringLiteral("  heard by ") + calls.join(QStringLiteral(", "));
    }
    return text;
}

void MapView::resizeEvent(QResizeEvent*) {
    if (!m_fitted) showAll();
    else limitView();
    changed();
}

void MapView::wheelEvent(QWheelEvent* e) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) zoomAt(std::pow(1.25, steps), e->position());
    e->accept();
}

void MapView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_dragFrom = e->position();
    m_pressedAt = e->position();
}

void MapView::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragFrom) {
        const QPointF d = e->position() - *m_dragFrom;
        m_dragFrom = e->position();
        m_centre -= QPointF(d.x() / m_scale, -d.y() / m_scale);
        limitView();
        moved();
        return;
    }
    const Pick pick = pickAt(e->position());
    if (pick.position != m_hovered.position || pick.station != m_hovered.station || pick.other != m_hovered.other) {
        m_hovered = pick;
        update();
    }
    const QString text = describe(pick);
    if (text != m_hoverText) {
        m_hoverText = text;
        emit hovered(text);
    }
}

void MapView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_dragFrom) return;
    m_dragFrom.reset();
    const QPointF moved = e->position() - m_pressedAt;
    if (std::abs(moved.x()) + std::abs(moved.y()) > 4) return;
    // A click, not a drag: the position under the pointer is chosen.
    const Pick pick = pickAt(e->position());
    if (pick.position < 0) return;
    const MapPosition& p = m_layers->positions[static_cast<std::size_t>(pick.position)];
    if (p.hasTime) emit positionChosen(p.time);
}

void MapView::keyPressEvent(QKeyEvent* e) {
    const QPointF middle(width() / 2.0, height() / 2.0);
    const double panDegrees = width() / 8.0 / m_scale;
    switch (e->key()) {
    case Qt::Key_Home: showAll(); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAt(1.25, middle); break;
    case Qt::Key_Minus: zoomAt(0.8, middle); break;
    case Qt::Key_Left: m_centre.rx() -= panDegrees; break;
    case Qt::Key_Right: m_centre.rx() += panDegrees; break;
    case Qt::Key_Up: m_centre.ry() += panDegrees; break;
    case Qt::Key_Down: m_centre.ry() -= panDegrees; break;
    default: QWidget::keyPressEvent(e); return;
    }
    limitView();
    moved();
}

void MapView::leaveEvent(QEvent*) {
    if (m_hovered.position >= 0 || m_hovered.station >= 0 || m_hovered.other >= 0) update();
    m_hovered = {};
    if (m_hoverText.isEmpty()) return;
    m_hoverText.clear();
    emit hovered({});
}

}  // namespace kavrell::ui
