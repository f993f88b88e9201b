// SPDX-License-Identifier: GPL-3.0-or-later
// The map: land, graticule and the layers of the satellite's positions in
// an equirectangular projection (degrees of longitude and latitude are
// equally long on screen). Wheel zooms about the pointer, dragging pans,
// Home shows all; hovering names what is under the pointer.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

#include "core/derive/map_layers.h"
#include "ui/map/layer_painting.h"

namespace kavrell::ui {

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);

    // The layers to draw; kept by the caller while the view shows them.
    void setLayers(const MapLayers* layers, const PositionLog* log);
    // The layers set grew by positions appended after those they held
    // (MapLayersBuilder::extend): the view takes in the new ones.
    void layersGrew();
    // Only positions within [from, to] (the plots' seconds); none: all.
    void setTimeRange(std::optional<std::pair<double, double>> range);

    enum Layer { Reported = 1, Predicted = 2, Stations = 4, OtherStations = 8 };
    void setLayerShown(Layer layer, bool shown);
    bool layerShown(Layer layer) const { return (m_shown & layer) != 0; }

    // Everything the layers hold in view (the world when they hold nothing).
    void showAll();
    // Zooms by `factor` (> 1 closer) keeping the point under `pixel` in place.
    void zoomAt(double factor, QPointF pixel);
    double pixelsPerDegree() const { return m_scale; }
    QPointF centre() const { return m_centre; }  // longitude, latitude
    QPointF toPixel(double latitude, double longitude) const;

    // Draws the map as on screen onto `painter`, `size` in its units.
    void paintMap(QPainter& painter, QSize size) const;

    // The visible positions with a time, [first, second) of the layers.
    std::pair<int, int> visiblePositions() const;
    // The same of the other stations' positions.
    std::pair<int, int> visibleOthers() const;

signals:
    // A click on a position: the time of that position.
    void positionChosen(kavrell::UtcMs time);
    // The hover text changed.
    void hovered(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent*) override;

private:
    // The point nearest `pixel` within the pick distance: a position
    // index, a station index or another station's position (stations
    // win when several are near, then the satellite's positions).
    struct Pick {
        int position = -1;
        int station = -1;
        int other = -1;
    };
    Pick pickAt(QPointF pixel) const;
    // The hover text of what `pick` found: empty for nothing.
    QString describe(const Pick& pick) const;
    void limitView();
    // The layers changed: the track takes in their new positions, and
    // they are drawn again.
    void takeLayers();
    // The timed positions after those of the track, as it is drawn from them.
    void extendTrack();
    // What the layers show changed: they are drawn again.
    void changed();
    // The view moved (wheel, drag, keys): drawn quickly until it rests.
    void moved();
    // The drawing, in two parts: the layers, drawn again only when what
    // they show changed, and over them what is drawn every time.
    void paintBase(QPainter& painter, QSize size, Detail detail) const;
    // The ring around what the pointer is over, and the legend.
    void paintOverlay(QPainter& painter, QSize size) const;
    MapProjection projection(QSize size) const;
    const GeoPoint* hoveredPoint() const;  // none: nothing is hovered

    const MapLayers* m_layers = nullptr;
    const PositionLog* m_log = nullptr;
    std::optional<std::pair<double, double>> m_range;
    int m_shown = Reported | Predicted | Stations | OtherStations;
    QPointF m_centre{0, 0};
    double m_scale = 1;  // pixels per degree
    bool m_fitted = false;
    std::optional<QPointF> m_dragFrom;
    QPointF m_pressedAt;
    QString m_hoverText;
    Pick m_hovered;  // ringed on the map
    std::vector<TrackPoint> m_track;
    mutable std::array<QImage, 2> m_trackImages;  // the track's pixels, kept for the next drawing
    // The layers as last drawn on screen, and the changes they show.
    QImage m_base;
    class QTimer* m_settle = nullptr;
    bool m_moving = false;
    std::uint64_t m_changes = 1;
    std::uint64_t m_baseDrawn = 0;
};

}  // namespace kavrell::ui
