// SPDX-License-Identifier: GPL-3.0-or-later
// The plots of the Plots window: one per chosen channel, stacked on one
// UTC time axis that follows the TimeConductor, with the mouse and keys
// that zoom and pan it, a crosshair across all plots, and clicks on points.
#pragma once

#include <QPoint>
#include <array>
#include <vector>

#include <qcustomplot.h>

#include "core/derive/plot_reduction.h"
#include "core/derive/time_index.h"
#include "core/store/workspace.h"

class QRubberBand;

namespace kavrell::ui {

class TimeConductor;

// The time order of each store, indexed by GroupIndex(group).
using GroupIndexes = std::array<TimeIndex, kRecordGroups.size()>;
// A plot's title, as the channel list and the tidy CSV name the channel:
// "Battery Volts [V]", "frame number (psk)", the caption alone without a unit.
QString ChannelTitle(Channel c);

class PlotStack : public QCustomPlot {
    Q_OBJECT
public:
    PlotStack(const Workspace& ws, const GroupIndexes& indexes, TimeConductor& conductor, QWidget* parent = nullptr);

    // One plot per channel, top to bottom.
    void setChannels(const std::vector<Channel>& channels);
    const std::vector<Channel>& channels() const { return m_channels; }
    // The time indexes were rebuilt or extended: the channels' values are
    // read again at the next redraw.
    void indexesChanged();
    // Draws the conductor's range again; `columns` pixels wide when given
    // (a picture of another size), else as wide as the plots are.
    void redraw(int columns = 0);

    // For the tests and the pictures.
    QCPAxisRect* plotRect(int i) const;
    QCPGraph* graph(int i) const;
    // The crosshair's readout of plot i ("" while the pointer is outside).
    QString readout(int i) const;
    // What plot i says in place of a drawing ("No records"), or "".
    QString note(int i) const;
    // Where plot i's readout is drawn, in pixels.
    QRectF readoutRect(int i) const;
    // The time under pixel column x of the plots.
    double timeAt(double x) const;
    double pixelOf(double time) const;

signals:
    // A click near a point of `channel`'s plot.
    void recordClicked(kavrell::Channel channel, int record);
    // The crosshair's time as text, or "" when it is hidden.
    void crosshairMoved(const QString& time);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Wider or narrower plots have other pixel columns to reduce to.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Plot {
        Channel channel;
        QCPAxisRect* rect;
        QCPGraph* graph;  // the line, broken between passes
        QCPGraph* dots;   // the points, while few enough to show
        QCPItemStraightLine* cross;
        QCPItemText* readout;
        QCPItemText* note;           // "no records of this channel"
        std::vector<double> column;  // values in the index's time order
        bool columnRead;
        double columnMin;  // of the column's values; min > max when it has none
        double columnMax;
        DrawnSeries drawn;
    };
    // The plot of channel k in row `row`: its axes, its line and dots, its
    // crosshair, readout and note.
    Plot addPlot(Channel k, std::size_t row, bool lowest);
    QCPAxisRect* addAxisRect(Channel k, std::size_t row, bool lowest);
    void addGraphs(Plot& p, const QColor& color);
    void addOverlay(Plot& p);
    const TimeIndex& indexOf(Channel channel) const;
    void readColumn(Plot& p);
    void fitValueAxis(Plot& p);
    int plotAt(const QPoint& pos) const;
    void showCrosshair(double x);
    void hideCrosshair();
    void setTickFormat();
    // Moves the range so that `time` lies at pixel column `x` as the plots
    // are laid out for it.
    void keepAtPixel(double time, double x);
    // The plots' left margin is at least `pixels` (0: as the labels need).
    void holdLeftMargin(int pixels);

    const Workspace& m_ws;
    const GroupIndexes& m_indexes;
    TimeConductor& m_conductor;
    std::vector<Channel> m_channels;
    std::vector<Plot> m_plots;
    QCPMarginGroup* m_margins = nullptr;
    QSharedPointer<QCPAxisTickerDateTime> m_ticker;

    // The mouse: a press, and whether it became a drag or a box.
    enum class Drag { None, Pending, Pan, Box };
    Drag m_drag = Drag::None;
    QPoint m_pressPos;
    double m_pressX = 0;
    double m_pressFrom = 0;
    double m_pressTo = 0;
    QRubberBand* m_box = nullptr;
    // The crosshair, at pixel column m_crosshairX while shown.
    // The left margin held while the pointer zooms (keepAtPixel).
    int m_leftMarginHeld = 0;
    int m_leastLeftMargin = 0;  // an axis rect's own minimum
    bool m_crosshairShown = false;
    double m_crosshairX = 0;
};

}  // namespace kavrell::ui
