// SPDX-License-Identifier: GPL-3.0-or-later
// The map view: its region, when its layers are drawn, and its pointer
// and keys.
#include "ui/map/map_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/kit/cp1252.h"
#include "ui/map/map_texts.h"

namespace kavrell::ui {

namespace {

// The closest zoom that limitView allows; the pick radius is compared squared, as 64, against
// squared pixel distances.
constexpr double kMostPixelsPerDegree = 20000;
constexpr double kPickPixels = 8;
// How long the view rests before it is drawn in full again.
constexpr int kSettleMs = 200;

}  // namespace

// Mouse tracking delivers moves without a button held, which the hover text needs. The paint event
// covers the whole widget with the base image, so nothing behind has to be drawn. The single-shot
// settle timer is restarted by each move, so it fires 200 ms after the last one and then redraws
// at full detail.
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

// The track is cleared so that extendTrack converts every timed position again, since a different
// layers object need not share the old positions.
void MapView::setLayers(const MapLayers* layers, const PositionLog* log) {
    m_layers = layers;
    m_log = log;
    m_track.clear();
    takeLayers();
}

void MapView::layersGrew() { takeLayers(); }

// The hovered indices are dropped because they may point at other entries after the layers
// changed.
void MapView::takeLayers() {
    m_hovered = {};
    extendTrack();
    // A long track shows first as it does while the view moves, at once,
    // and in full a moment later.
    if (m_track.size() > static_cast<std::size_t>(kQuickPositions)) {
        m_moving = true;
        m_settle->start();
    }
    changed();
}

// Converts only the positions from the old track size up to timedPositions. Times are whole
// seconds after the first timed position. upper_bound with "i < second" finds the first pass
// ending after `from`: with passes {0,5} and {5,9} and from = 7 it finds {5,9} and fills 7 and 8.
// A resumed pass keeps its first point's startsPass flag, because only i == pass->first sets it.
void MapView::extendTrack() {
    if (!m_layers) return;
    const MapLayers& layers = *m_layers;
    const std::size_t from = m_track.size();
    m_track.resize(static_cast<std::size_t>(layers.timedPositions));
    const std::int64_t base = layers.timedPositions > 0 ? layers.positions.front().time.ms : 0;
    // The passes that hold the new positions: those that end after the first.
    auto pass = std::upper_bound(
        layers.passes.begin(), layers.passes.end(), from,
        [](std::size_t i, const std::pair<int, int>& p) { return i < static_cast<std::size_t>(p.second); });
    for (; pass != layers.passes.end(); ++pass) {
        for (int i = std::max(pass->first, static_cast<int>(from)); i < pass->second; ++i) {
            const MapPosition& p = layers.positions[static_cast<std::size_t>(i)];
            m_track[static_cast<std::size_t>(i)] = {
                static_cast<float>(p.at.longitude), static_cast<float>(p.at.latitude),
                static_cast<std::uint32_t>((p.time.ms - base) / 1000), i == pass->first};
        }
    }
}

void MapView::setTimeRange(std::optional<std::pair<double, double>> range) {
    m_range = range;
    changed();
}

// The layer's bit is set or cleared in the mask; the other layers' bits are untouched.
void MapView::setLayerShown(Layer layer, bool shown) {
    m_shown = shown ? (m_shown | layer) : (m_shown & ~layer);
    changed();
}

// Without a range every timed position is shown; the untimed ones after them are not counted here.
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

// While the widget is hidden m_fitted stays false, so each resize fits again. The bounds start
// inverted, so west > east afterwards means nothing was taken. The centre moves south by half the
// legend strip: with height 600 and legend 100, above is 500, and the centre drops 50 pixels'
// worth of degrees, lifting the region clear of the legend.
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
    // Nothing placed: the whole world.
    if (west > east) west = -180, east = 180, south = -90, north = 90;
    // A little room around, and at least a few degrees shown.
    const double width = std::max(east - west, 4.0) * 1.2, height = std::max(north - south, 2.0) * 1.2;
    // Above the legend, which stands at the bottom.
    const int legend = LegendHeight();
    const int above = std::max(this->height() - legend, this->height() / 2);
    m_scale = std::min(this->width() / width, above / height);
    m_centre = QPointF((west + east) / 2, (south + north) / 2 - (this->height() - above) / 2.0 / m_scale);
    limitView();
    changed();
}

// fitWorld is the scale at which the whole world fits the widget: 720×360 gives 2 pixels per
// degree. When the view is wider or taller than the world it is centred on 0; otherwise the centre
// is clamped so no edge goes past ±180 or ±90.
void MapView::limitView() {
    const double fitWorld = std::min(width() / 360.0, height() / 180.0);
    m_scale = std::clamp(m_scale, fitWorld, kMostPixelsPerDegree);
    // The centre stays where the world still fills the view, or in its middle.
    const double halfWidth = width() / (2 * m_scale), halfHeight = height() / (2 * m_scale);
    const double x = halfWidth >= 180 ? 0 : std::clamp(m_centre.x(), -180 + halfWidth, 180 - halfWidth);
    const double y = halfHeight >= 90 ? 0 : std::clamp(m_centre.y(), -90 + halfHeight, 90 - halfHeight);
    m_centre = QPointF(x, y);
}

// The place under the pointer is found first. The first limitView clamps only the scale, so the
// recomputed centre uses the final scale. The second limitView clamps the centre, so near the
// world's edge the point can shift.
void MapView::zoomAt(double factor, QPointF pixel) {
    const double lon = m_centre.x() + (pixel.x() - width() / 2.0) / m_scale;
    const double lat = m_centre.y() - (pixel.y() - height() / 2.0) / m_scale;
    m_scale *= factor;
    limitView();
    m_centre = QPointF(lon - (pixel.x() - width() / 2.0) / m_scale, lat + (pixel.y() - height() / 2.0) / m_scale);
    limitView();
    moved();
}

// The same mapping as projection() at the widget's own size.
QPointF MapView::toPixel(double latitude, double longitude) const {
    return {width() / 2.0 + (longitude - m_centre.x()) * m_scale, height() / 2.0 - (latitude - m_centre.y()) * m_scale};
}

// The base is redrawn when the change counter moved or the widget's size in device pixels changed.
// The image is sized in device pixels, and its ratio lets painting stay in widget units.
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

// Bumping the counter makes the next paint event redraw the layers. Hover changes call update()
// alone, so the cached base is reused.
void MapView::changed() {
    ++m_changes;
    update();
}

// Always full detail, painting straight onto `painter`; m_base is not touched.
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

// Only the width ratio scales the map, so `size` should keep the widget's aspect. For example, a
// widget 800 wide drawn 1600 wide gives k = 2 and doubles the scale. A zero width leaves k = 1.
MapProjection MapView::projection(QSize size) const {
    // The view's region, scaled to fill `size` as it fills the widget.
    const double k = width() > 0 ? static_cast<double>(size.width()) / width() : 1;
    const double scale = m_scale * k;
    return {scale, size.width() / 2.0 - m_centre.x() * scale, size.height() / 2.0 + m_centre.y() * scale, size,
            QRectF(QPointF(0, 0), QSizeF(size))};
}

// Each layer is drawn over those before it: land, graticule, predicted, track and untimed, other
// stations, and stations on top.
void MapView::paintBase(QPainter& painter, QSize size, Detail detail) const {
    const MapProjection at = projection(size);
    PaintLand(painter, at, detail);
    PaintGraticule(painter, at);
    if (!m_layers) return;
    const std::pair<int, int> shown = visiblePositions();
    if (layerShown(Predicted)) PaintPredicted(painter, at, *m_layers, shown);
    if (layerShown(Reported)) {
        PaintTrack(painter, at, m_track, shown, detail, m_trackImages);
        PaintUntimed(painter, at, *m_layers);
    }
    if (layerShown(OtherStations)) PaintOtherStations(painter, at, *m_layers, visibleOthers());
    if (layerShown(Stations)) PaintStations(painter, at, m_layers->stations);
}

void MapView::paintOverlay(QPainter& painter, QSize size) const {
    if (!m_layers) return;
    if (const GeoPoint* hovered = hoveredPoint()) PaintRing(painter, projection(size).px(*hovered));
    PaintLegend(painter, size, *m_layers, visiblePositions());
}

// Stations are checked first, then reported positions, then other stations' positions, the same
// order in which pickAt prefers them.
const GeoPoint* MapView::hoveredPoint() const {
    if (m_hovered.station >= 0) return &m_layers->stations[static_cast<std::size_t>(m_hovered.station)].at;
    if (m_hovered.position >= 0) return &m_layers->positions[static_cast<std::size_t>(m_hovered.position)].at;
    if (m_hovered.other >= 0) return &m_layers->others[static_cast<std::size_t>(m_hovered.other)].at;
    return nullptr;
}

// best starts at the squared radius, so a point 6 pixels across and 8 down (36 + 64 = 100 > 64) is
// not picked. With "<=", the later of equally near points wins. Stations are searched first and
// returned at once when one is found, then reported positions, then others.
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

// "frame%5" gets an "s" for any count other than one.
QString MapView::describe(const Pick& pick) const {
    if (pick.station >= 0) {
        const MapStation& s = m_layers->stations[static_cast<std::size_t>(pick.station)];
        return QStringLiteral("Station %1 (%2)  %3  %4 frame%5 received")
            .arg(ToQString(s.call), ToQString(s.locator), PlaceText(s.at), QString::number(s.frames),
                 s.frames == 1 ? QString() : QStringLiteral("s"));
    }
    if (pick.position < 0 && pick.other < 0) return {};
    const MapPosition& p = pick.position >= 0 ? m_layers->positions[static_cast<std::size_t>(pick.position)]
                                              : m_layers->others[static_cast<std::size_t>(pick.other)];
    QString text =
        (p.hasTime ? MapTimeText(p.time) : QStringLiteral("No time")) + QStringLiteral("  ") + PlaceText(p.at);
    // A position with a sender is prefixed with that sender's call.
    if (p.sender >= 0)
        text = ToQString(m_layers->senders[static_cast<std::size_t>(p.sender)]) + QStringLiteral(" via PSAT  ") + text;
    std::string info;
    if (m_log) text += QStringLiteral("  ") + ToQString(m_log->info(p.entry, info));
    if (p.hasPredicted) text += QStringLiteral("  predicted ") + PlaceText(p.predicted);
    const std::span<const int> heard = m_layers->stationsOf(p);
    if (!heard.empty()) {
        QStringList calls;
        for (const int s : heard) calls << ToQString(m_layers->stations[static_cast<std::size_t>(s)].call);
        text += QStringLiteral("  heard by ") + calls.join(QStringLiteral(", "));
    }
    return text;
}

// After the first fit only limitView runs, so the scale stays at least the new world-fitting
// scale.
void MapView::resizeEvent(QResizeEvent*) {
    if (!m_fitted) showAll();
    else limitView();
    changed();
}

// One wheel notch is 120 eighths of a degree: +120 zooms by 1.25 and -120 by 0.8. A purely
// horizontal wheel gives zero steps, so it does not zoom but is still accepted.
void MapView::wheelEvent(QWheelEvent* e) {
    const double steps = e->angleDelta().y() / 120.0;
    if (steps != 0) zoomAt(std::pow(1.25, steps), e->position());
    e->accept();
}

// m_dragFrom moves along with each drag step; m_pressedAt stays put to tell a click from a drag.
void MapView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_dragFrom = e->position();
    m_pressedAt = e->position();
}

// Screen y grows downward, so a downward drag raises the centre's latitude. At 10 pixels per
// degree, dragging 100 pixels right moves the centre 10° west. Hover changes only ring the point
// (update), and the hovered signal fires only when the text changes.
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

// A press and release within 4 pixels (|dx| + |dy|) is a click. Only a reported position with a
// time is chosen; stations and other stations are ignored.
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

// A pan step is an eighth of the widget's width in degrees; Up raises the latitude. Unhandled keys
// go to QWidget and skip the redraw.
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

// Clearing the ring needs only an update; an empty text is emitted once, when there was a text.
void MapView::leaveEvent(QEvent*) {
    if (m_hovered.position >= 0 || m_hovered.station >= 0 || m_hovered.other >= 0) update();
    m_hovered = {};
    if (m_hoverText.isEmpty()) return;
    m_hoverText.clear();
    emit hovered({});
}

}  // namespace kavrell::ui
