// SPDX-License-Identifier: GPL-3.0-or-later
// PlotStack: building the stacked plots, drawing the conductor's range,
// the crosshair, and the mouse and keys.
#include "ui/plots/plot_stack.h"

#include <QRubberBand>
#include <QTimeZone>
#include <cmath>
#include <limits>

#include "core/base/utc_time.h"
#include "ui/kit/cp1252.h"
#include "ui/plots/time_conductor.h"

namespace kavrell::ui {

namespace {

// The wheel zooms by this factor per notch (120 eighths of a degree).
constexpr double kWheelZoomPerNotch = 0.8;
constexpr double kKeyZoom = 0.8;
constexpr double kKeyPanFraction = 0.1;
// A press that moves less than this is a click.
constexpr int kClickSlopPixels = 4;
// A click counts for the nearest point this close to it, across.
constexpr double kClickReachPixels = 8;

const QColor kLineColors[] = {QColor(31, 90, 180),  QColor(200, 60, 40),  QColor(40, 140, 60),
                              QColor(150, 70, 170), QColor(220, 130, 20), QColor(20, 140, 150)};

QString unitText(Channel c) {
    const QString unit = ToQString(InfoOf(c).unit).trimmed();
    return unit.isEmpty() ? QString() : QStringLiteral(" ") + unit;
}

}  // namespace

QString ChannelTitle(Channel c) { return ToQString(ChannelName(c)); }

namespace {

// Ticks of a channel of whole numbers (an orbit, a frame number): never
// closer than 1, so every label is a whole number.
class WholeNumberTicker : public QCPAxisTicker {
protected:
    double getTickStep(const QCPRange& range) override { return std::max(1.0, QCPAxisTicker::getTickStep(range)); }
    int getSubTickCount(double tickStep) override {
        return tickStep <= 1 ? 0 : QCPAxisTicker::getSubTickCount(tickStep);
    }
};

}  // namespace

PlotStack::PlotStack(const Workspace& ws, const GroupIndexes& indexes, TimeConductor& conductor, QWidget* parent)
    : QCustomPlot(parent), m_ws(ws), m_indexes(indexes), m_conductor(conductor) {
    setObjectName(QStringLiteral("PlotStack"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setMinimumSize(200, 120);
    plotLayout()->clear();
    plotLayout()->setRowSpacing(0);
    m_margins = new QCPMarginGroup(this);
    m_ticker.reset(new QCPAxisTickerDateTime);
    m_ticker->setTimeZone(QTimeZone::utc());
    m_ticker->setTickCount(6);
    // The crosshair is drawn on its own buffered layer, so following the
    // pointer does not draw the plots again.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmBuffered);
    m_box = new QRubberBand(QRubberBand::Rectangle, this);
}

const TimeIndex& PlotStack::indexOf(Channel channel) const { return m_indexes[GroupIndex(GroupOf(channel))]; }

void PlotStack::setChannels(const std::vector<Channel>& channels) {
    m_channels = channels;
    clearItems();
    clearPlottables();
    plotLayout()->clear();
    // The values of channels that stay are not read again.
    std::vector<Plot> old;
    old.swap(m_plots);
    m_leftMarginHeld = 0;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        Plot& p = m_plots.emplace_back(addPlot(channels[i], i, i + 1 == channels.size()));
        for (Plot& o : old)
            if (o.channel == p.channel && o.columnRead) {
                p.column.swap(o.column);
                p.columnRead = true;
                p.columnMin = o.columnMin;
                p.columnMax = o.columnMax;
            }
    }
    redraw();
}

PlotStack::Plot PlotStack::addPlot(Channel k, std::size_t row, bool lowest) {
    Plot p{k, addAxisRect(k, row, lowest), nullptr, nullptr, nullptr, nullptr, nullptr, {}, false, 0, 0, {}};
    addGraphs(p, kLineColors[row % std::size(kLineColors)]);
    addOverlay(p);
    return p;
}

QCPAxisRect* PlotStack::addAxisRect(Channel k, std::size_t row, bool lowest) {
    auto* rect = new QCPAxisRect(this);
    plotLayout()->addElement(static_cast<int>(row), 0, rect);
    m_leastLeftMargin = rect->minimumMargins().left();
    rect->setMarginGroup(QCP::msLeft | QCP::msRight, m_margins);
    rect->setRangeDrag(Qt::Orientations());
    rect->setRangeZoom(Qt::Orientations());
    QCPAxis* time = rect->axis(QCPAxis::atBottom);
    time->setTicker(m_ticker);
    // Only the lowest plot labels the shared time axis.
    time->setTickLabels(lowest);
    rect->axis(QCPAxis::atLeft)->setLabel(ChannelTitle(k));
    if (InfoOf(k).integer) rect->axis(QCPAxis::atLeft)->setTicker(QSharedPointer<QCPAxisTicker>(new WholeNumberTicker));
    return rect;
}

void PlotStack::addGraphs(Plot& p, const QColor& color) {
    QCPAxis* time = p.rect->axis(QCPAxis::atBottom);
    QCPAxis* values = p.rect->axis(QCPAxis::atLeft);
    p.graph = addGraph(time, values);
    p.graph->setName(ChannelTitle(p.channel));
    p.graph->setPen(QPen(color, 1.5));
    p.graph->setLineStyle(QCPGraph::lsLine);
    p.graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    // Our own reduction keeps at most four points per pixel column.
    p.graph->setAdaptiveSampling(false);
    // The dots are a graph of their own without the breaks between
    // passes: a break's point has no value, and a vector drawing put
    // its dot at the top left corner.
    p.dots = addGraph(time, values);
    p.dots->setLineStyle(QCPGraph::lsNone);
    p.dots->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QPen(color, 1.5), QBrush(color), 3));
    p.dots->setAdaptiveSampling(false);
}

void PlotStack::addOverlay(Plot& p) {
    QCPAxisRect* rect = p.rect;
    p.cross = new QCPItemStraightLine(this);
    p.cross->setLayer(QStringLiteral("overlay"));
    p.cross->setClipAxisRect(rect);
    p.cross->setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
    for (QCPItemPosition* end : {p.cross->point1, p.cross->point2})
        end->setAxes(rect->axis(QCPAxis::atBottom), rect->axis(QCPAxis::atLeft));
    p.cross->setVisible(false);
    // The readout has a line of its own above the plot, right-aligned,
    // so that it never covers a point.
    p.readout = new QCPItemText(this);
    p.readout->setLayer(QStringLiteral("overlay"));
    p.readout->setClipToAxisRect(false);
    p.readout->position->setType(QCPItemPosition::ptAxisRectRatio);
    p.readout->position->setAxisRect(rect);
    p.readout->position->setCoords(1, 0);
    p.readout->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    p.readout->setPadding(QMargins(3, 1, 3, 1));
    p.readout->setVisible(false);
    QMargins least = rect->minimumMargins();
    least.setTop(std::max(least.top(), QFontMetrics(p.readout->font()).height() + 4));
    rect->setMinimumMargins(least);
    // Said in the middle of a plot that has nothing to draw.
    p.note = new QCPItemText(this);
    p.note->setClipAxisRect(rect);
    p.note->position->setType(QCPItemPosition::ptAxisRectRatio);
    p.note->position->setAxisRect(rect);
    p.note->position->setCoords(0.5, 0.5);
    p.note->setColor(QColor(110, 110, 110));
    p.note->setVisible(false);
}

void PlotStack::setTickFormat() {
    const double span = m_conductor.width();
    const char* format = span >= 3 * 86400 ? "yyyy-MM-dd"
                         : span >= 86400   ? "yyyy-MM-dd\nhh:mm"
                         : span >= 600     ? "hh:mm"
                                           : "hh:mm:ss";
    m_ticker->setDateTimeFormat(QString::fromLatin1(format));
    if (m_plots.empty()) return;
    // Without records there is no time to show.
    QCPAxis* time = m_plots.back().rect->axis(QCPAxis::atBottom);
    time->setTicks(m_conductor.hasExtent());
    time->setTickLabels(m_conductor.hasExtent());
    if (!m_conductor.hasExtent()) {
        time->setLabel(QString());
        return;
    }
    // Times of day need their date: the lowest axis names the dates shown.
    const QString first = QString::fromStdString(IsoUtcText(std::floor(m_conductor.from())).substr(0, 10));
    const QString last = QString::fromStdString(IsoUtcText(std::floor(m_conductor.to())).substr(0, 10));
    m_plots.back()
        .rect->axis(QCPAxis::atBottom)
        ->setLabel(first == last ? QStringLiteral("UTC, %1").arg(first)
                                 : QStringLiteral("UTC, %1 to %2").arg(first, last));
}

void PlotStack::indexesChanged() {
    for (Plot& p : m_plots) p.columnRead = false;
}

void PlotStack::readColumn(Plot& p) {
    p.column = ChannelColumn(indexOf(p.channel), m_ws.store(GroupOf(p.channel)), p.channel);
    p.columnRead = true;
    p.columnMin = std::numeric_limits<double>::infinity();
    p.columnMax = -std::numeric_limits<double>::infinity();
    for (const double v : p.column)
        if (!std::isnan(v)) p.columnMin = std::min(p.columnMin, v), p.columnMax = std::max(p.columnMax, v);
}

void PlotStack::fitValueAxis(Plot& p) {
    // The value axis fits what is visible; with nothing visible, all of the
    // channel's values. A channel without any says so instead of drawing
    // an axis of nothing.
    const bool any = p.columnMin <= p.columnMax;
    double lo = p.drawn.minValue, hi = p.drawn.maxValue;
    if (lo > hi) lo = any ? p.columnMin : 0, hi = any ? p.columnMax : 1;
    const double pad = hi > lo ? (hi - lo) * 0.08 : std::max(std::abs(hi) * 0.05, 0.5);
    QCPAxis* values = p.rect->axis(QCPAxis::atLeft);
    values->setRange(lo - pad, hi + pad);
    values->setTicks(any);
    values->setTickLabels(any);
    p.note->setText(m_conductor.hasExtent() ? QStringLiteral("no records of this channel")
                                            : QStringLiteral("No records"));
    p.note->setVisible(!any);
}

void PlotStack::redraw(int columns) {
    setTickFormat();
    for (Plot& p : m_plots) {
        if (!p.columnRead) readColumn(p);
        const int wide = std::max(columns > 0 ? columns : std::max(p.rect->width(), width() - 80), 1);
        p.drawn = ReduceForDrawing(indexOf(p.channel), p.column, m_conductor.from(), m_conductor.to(), wide);
        p.graph->setData(QVector<double>(p.drawn.times.begin(), p.drawn.times.end()),
                         QVector<double>(p.drawn.values.begin(), p.drawn.values.end()), true);
        // Few points show as dots on the line; many are a line only, one
        // pixel wide: a wider pen makes the painter outline the whole
        // zigzag of a dense series, hundreds of times slower.
        const bool dots = p.drawn.times.size() < static_cast<std::size_t>(wide) / 6;
        QPen pen = p.graph->pen();
        pen.setWidthF(p.drawn.times.size() <= static_cast<std::size_t>(wide) ? 1.5 : 1.0);
        p.graph->setPen(pen);
        QVector<double> dotTimes, dotValues;
        if (dots) {
            for (std::size_t j = 0; j < p.drawn.times.size(); ++j)
                if (p.drawn.entries[j] >= 0)
                    dotTimes.push_back(p.drawn.times[j]), dotValues.push_back(p.drawn.values[j]);
        }
        p.dots->setData(dotTimes, dotValues, true);
        p.rect->axis(QCPAxis::atBottom)->setRange(m_conductor.from(), m_conductor.to());
        fitValueAxis(p);
    }
    // A crosshair shown reads the records under the pointer in the new range.
    if (m_crosshairShown) showCrosshair(m_crosshairX);
    replot(QCustomPlot::rpQueuedReplot);
}

QCPAxisRect* PlotStack::plotRect(int i) const { return m_plots.at(static_cast<std::size_t>(i)).rect; }
QCPGraph* PlotStack::graph(int i) const { return m_plots.at(static_cast<std::size_t>(i)).graph; }

QString PlotStack::readout(int i) const {
    const Plot& p = m_plots.at(static_cast<std::size_t>(i));
    return p.readout->visible() ? p.readout->text() : QString();
}

QString PlotStack::note(int i) const {
    const Plot& p = m_plots.at(static_cast<std::size_t>(i));
    return p.note->visible() ? p.note->text() : QString();
}

QRectF PlotStack::readoutRect(int i) const {
    const Plot& p = m_plots.at(static_cast<std::size_t>(i));
    return QRectF(p.readout->topLeft->pixelPosition(), p.readout->bottomRight->pixelPosition());
}

double PlotStack::timeAt(double x) const {
    if (m_plots.empty()) return m_conductor.from();
    return m_plots.front().rect->axis(QCPAxis::atBottom)->pixelToCoord(x);
}

double PlotStack::pixelOf(double time) const {
    if (m_plots.empty()) return 0;
    return m_plots.front().rect->axis(QCPAxis::atBottom)->coordToPixel(time);
}

int PlotStack::plotAt(const QPoint& pos) const {
    for (std::size_t i = 0; i < m_plots.size(); ++i)
        if (m_plots[i].rect->rect().contains(pos)) return static_cast<int>(i);
    return -1;
}

void PlotStack::showCrosshair(double x) {
    if (m_plots.empty()) return;
    m_crosshairShown = true;
    m_crosshairX = x;
    const double t = timeAt(x);
    for (Plot& p : m_plots) {
        p.cross->point1->setCoords(t, 0);
        p.cross->point2->setCoords(t, 1);
        p.cross->setVisible(true);
        const TimeIndex& index = indexOf(p.channel);
        const long e = index.nearest(t);
        if (e < 0) {
            p.readout->setVisible(false);
            continue;
        }
        const TimedRecord& r = index.entries()[static_cast<std::size_t>(e)];
        const RecordStore& store = m_ws.store(GroupOf(p.channel));
        // "2017-05-20 14:00:07", with the milliseconds the time has: ".123".
        const std::string iso = IsoUtcText(store.time(r.record).value_or(UtcMs{}));
        QString text = ToQString(FormatChannelValue(p.channel, store.value(r.record, p.channel), m_ws.DecimalMark)) +
                       unitText(p.channel) + QStringLiteral("  at ") +
                       QString::fromStdString(iso.substr(0, 10) + " " + iso.substr(11, iso.size() - 12));
        if (r.receptions > 1) text += QStringLiteral("  (%1 receptions)").arg(r.receptions);
        p.readout->setText(text);
        p.readout->setVisible(true);
    }
    layer(QStringLiteral("overlay"))->replot();
    const std::string iso = IsoUtcText(std::round(t));
    emit crosshairMoved(QString::fromStdString(iso.substr(0, 10) + " " + iso.substr(11, 8) + " UTC"));
}

void PlotStack::hideCrosshair() {
    m_crosshairShown = false;
    for (Plot& p : m_plots) {
        p.cross->setVisible(false);
        p.readout->setVisible(false);
    }
    layer(QStringLiteral("overlay"))->replot();
    emit crosshairMoved(QString());
}

void PlotStack::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton || m_plots.empty()) return;
    m_pressPos = event->pos();
    m_pressX = event->position().x();
    m_pressFrom = m_conductor.from();
    m_pressTo = m_conductor.to();
    m_drag = Drag::Pending;
    if (event->modifiers() & Qt::ShiftModifier) {
        m_drag = Drag::Box;
        m_box->setGeometry(QRect(m_pressPos, QSize(1, height())));
        m_box->show();
    }
}

void PlotStack::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->pos();
    if (m_drag == Drag::Pending && (pos - m_pressPos).manhattanLength() >= kClickSlopPixels) m_drag = Drag::Pan;
    if (m_drag == Drag::Pan) {
        const double secondsPerPixel = (m_pressTo - m_pressFrom) / std::max(plotRect(0)->width(), 1);
        const double shift = (event->position().x() - m_pressX) * secondsPerPixel;
        m_conductor.setRange(m_pressFrom - shift, m_pressTo - shift);
    } else if (m_drag == Drag::Box) {
        const QRect top = plotRect(0)->rect();
        const QRect bottom = m_plots.back().rect->rect();
        m_box->setGeometry(QRect(QPoint(std::min(pos.x(), m_pressPos.x()), top.top()),
                                 QPoint(std::max(pos.x(), m_pressPos.x()), bottom.bottom())));
    }
    if (plotAt(pos) >= 0) showCrosshair(event->position().x());
    else hideCrosshair();
}

void PlotStack::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = m_drag;
    m_drag = Drag::None;
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->pos();
    if (drag == Drag::Box) {
        m_box->hide();
        if (std::abs(pos.x() - m_pressPos.x()) >= kClickSlopPixels) {
            const double a = timeAt(m_pressX), b = timeAt(event->position().x());
            m_conductor.setRange(std::min(a, b), std::max(a, b));
        }
        return;
    }
    if (drag != Drag::Pending) return;
    // A click: the nearest drawn point of the plot under the pointer.
    const int i = plotAt(pos);
    if (i < 0) return;
    const Plot& p = m_plots[static_cast<std::size_t>(i)];
    const TimeIndex& index = indexOf(p.channel);
    const long e = index.nearest(timeAt(pos.x()));
    if (e < 0) return;
    const TimedRecord& r = index.entries()[static_cast<std::size_t>(e)];
    if (std::abs(pixelOf(r.timeSeconds) - pos.x()) <= kClickReachPixels) emit recordClicked(p.channel, r.record);
}

void PlotStack::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_conductor.showAll();
}

void PlotStack::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0 || m_plots.empty()) return;
    const double x = event->position().x();
    const double anchor = timeAt(x);
    m_conductor.zoom(std::pow(kWheelZoomPerNotch, notches), anchor);
    keepAtPixel(anchor, x);
    event->accept();
}

void PlotStack::keepAtPixel(double time, double x) {
    // The conductor keeps the time at its place within the range; but the
    // value axes' labels change width with the values shown, and the
    // plots' left edge with them. Laid out anew, the range is moved until
    // the time is back at its pixel. While the pointer zooms, the left
    // margin only grows: a move that showed narrower labels would otherwise
    // move the edge back, and the range with it, to and fro.
    for (int i = 0; i < 6; ++i) {
        updateLayout();
        holdLeftMargin(plotRect(0)->margins().left());
        const double off = pixelOf(time) - x;
        if (std::abs(off) < 0.25) return;
        const double secondsPerPixel = m_conductor.width() / std::max(plotRect(0)->width(), 1);
        m_conductor.setRange(m_conductor.from() + off * secondsPerPixel, m_conductor.to() + off * secondsPerPixel);
    }
}

void PlotStack::holdLeftMargin(int pixels) {
    if (pixels == m_leftMarginHeld) return;
    m_leftMarginHeld = pixels;
    for (Plot& p : m_plots) {
        // The axis rect's own minimum on the other sides, and on the left
        // when nothing is held.
        QMargins least = p.rect->minimumMargins();
        least.setLeft(std::max(pixels, m_leastLeftMargin));
        p.rect->setMinimumMargins(least);
    }
}

void PlotStack::keyPressEvent(QKeyEvent* event) {
    const double middle = (m_conductor.from() + m_conductor.to()) / 2;
    switch (event->key()) {
    case Qt::Key_Left: m_conductor.pan(-kKeyPanFraction); break;
    case Qt::Key_Right: m_conductor.pan(kKeyPanFraction); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: m_conductor.zoom(kKeyZoom, middle); break;
    case Qt::Key_Minus: m_conductor.zoom(1 / kKeyZoom, middle); break;
    case Qt::Key_Home: m_conductor.showAll(); break;
    default: QCustomPlot::keyPressEvent(event); return;
    }
    event->accept();
}

void PlotStack::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    holdLeftMargin(0);
    // The layout gives the plots their new widths first.
    updateLayout();
    redraw();
}

void PlotStack::leaveEvent(QEvent* event) {
    hideCrosshair();
    holdLeftMargin(0);  // the pointer is gone: the margin fits the labels again
    QCustomPlot::leaveEvent(event);
}

}  // namespace kavrell::ui
