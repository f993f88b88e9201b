// SPDX-License-Identifier: GPL-3.0-or-later
// Chart: keeps the table, labels and series settings, and hands them to
// QCustomPlot in one go: a drawing fits the value axis, sets the category
// axis's ticks and places its labels, then draws each series by the
// extremes of its pixel columns (core/plot_reduction). Bars are drawn
// without outline pen and without antialiasing, which keeps ten thousand
// rows at a few milliseconds.
#include "ui/charts/chart.h"

#include <QFontMetrics>
#include <QMetaObject>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <qcustomplot.h>

#include "core/derive/plot_reduction.h"
#include "ui/kit/style.h"

namespace kavrell::ui {

namespace {

// Pen widths are given in twips, as the rest of the window's geometry.
int PenPixels(int width) { return std::max(1, static_cast<int>(std::lround(width / 15.0))); }

// A series' points as QCustomPlot takes them: keys are rows from 1.
struct Points {
    QVector<double> keys;
    QVector<double> values;

    explicit Points(std::size_t columns) {
        keys.reserve(2 * static_cast<qsizetype>(columns));
        values.reserve(2 * static_cast<qsizetype>(columns));
    }
    void add(double key, double value) {
        keys.push_back(key);
        values.push_back(value);
    }
};

// Bars stand on zero: each column is filled up to its highest value and
// down to its lowest, as its bars drawn one by one would fill it.
Points BarPoints(const std::vector<Chart::Cell>& cells, const std::vector<RowSpan>& columns) {
    Points points(columns.size());
    for (const RowSpan& column : columns) {
        const ColumnExtremes extremes = ExtremesOf(cells, column);
        if (!extremes.any) continue;
        const double centre = (column.first + 1 + column.last) / 2.0;
        if (extremes.highValue > 0 || extremes.lowValue >= 0) points.add(centre, extremes.highValue);
        if (extremes.lowValue < 0) points.add(centre, extremes.lowValue);
    }
    return points;
}

// A line through each column's extremes in the order they come; a column
// without a value leaves a gap (NaN) in the line.
Points LinePoints(const std::vector<Chart::Cell>& cells, const std::vector<RowSpan>& columns) {
    Points points(columns.size());
    for (const RowSpan& column : columns) {
        const ColumnExtremes extremes = ExtremesOf(cells, column);
        if (!extremes.any) {
            points.add(column.first + 1, std::numeric_limits<double>::quiet_NaN());
            continue;
        }
        const double low = static_cast<double>(extremes.low) + 1;
        const double high = static_cast<double>(extremes.high) + 1;
        if (low == high) {
            points.add(low, extremes.lowValue);
        } else if (low < high) {  // a stroke from the first extreme to the other
            points.add(low, extremes.lowValue);
            points.add(high, extremes.highValue);
        } else {
            points.add(high, extremes.highValue);
            points.add(low, extremes.lowValue);
        }
    }
    return points;
}

QCPAbstractPlottable* AddBars(QCustomPlot& plot, const Points& points, const QColor& color, double width,
                              QCPBarsGroup* group) {
    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setData(points.keys, points.values, true);
    bars->setPen(Qt::NoPen);
    bars->setBrush(color);
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    bars->setWidth(width);
    if (group) bars->setBarsGroup(group);
    return bars;
}

QCPAbstractPlottable* AddLine(QCustomPlot& plot, const Points& points, const QPen& pen, bool antialiased) {
    QCPGraph* graph = plot.addGraph();
    graph->setData(points.keys, points.values, true);
    graph->setPen(pen);
    graph->setAntialiased(antialiased);
    // The columns are gathered already; QCustomPlot's own sampling would
    // gather them again, differently.
    graph->setAdaptiveSampling(false);
    return graph;
}

}  // namespace

QColor SeriesColor(int s) {
    static const QColor kColors[] = {QColor(70, 130, 180), QColor(0, 206, 209), QColor(34, 139, 34),
                                     QColor(176, 48, 96)};
    return kColors[static_cast<std::size_t>(std::max(0, s - 1)) % std::size(kColors)];
}

int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

Chart::Chart(QWidget* parent) : QWidget(parent), m_plot(new QCustomPlot(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_plot);
    m_plot->setNotAntialiasedElements(QCP::aeAll);
    m_plot->setPlottingHints(QCP::phFastPolylines | QCP::phCacheLabels);
    // Plain labels, also in a frame with a bold caption.
    QFont small = WindowFont();
    small.setPointSizeF(7);
    m_plot->xAxis->setTickLabelFont(small);
    m_plot->yAxis->setTickLabelFont(small);
    m_plot->legend->setFont(small);
    m_plot->legend->setIconSize(12, 8);
    m_plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
    m_plot->xAxis->grid()->setVisible(false);
    // QCustomPlot also keeps its mouse events from its parents; it accepts
    // every press, move and release itself, so this lets only the wheel
    // that the filter below passes on reach the scrolling window.
    m_plot->setAttribute(Qt::WA_NoMousePropagation, false);
    m_plot->installEventFilter(this);
    changed();
}

bool Chart::eventFilter(QObject* watched, QEvent* event) {
    // QCustomPlot takes every wheel event, also when it does not zoom; in a
    // window that scrolls (at 200 %) the wheel over a chart would then
    // scroll nothing. A chart that is not meant to zoom passes it on.
    if (watched == m_plot && event->type() == QEvent::Wheel && !m_plot->interactions().testFlag(QCP::iRangeZoom)) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

Chart::Series& Chart::series(int s) {
    const auto index = static_cast<std::size_t>(std::max(1, s) - 1);
    while (m_series.size() <= index) {
        Series added;
        added.cells.resize(m_labels.size());
        m_series.push_back(added);
    }
    return m_series[index];
}

void Chart::setKind(Kind kind) {
    m_kind = kind;
    changed();
}

void Chart::setRowCount(int count) {
    const auto n = static_cast<std::size_t>(std::max(0, count));
    m_labels.resize(n);
    series(1);
    for (Series& s : m_series) s.cells.resize(n);
    changed();
}

void Chart::setCell(int row, int s, Cell value) {
    if (row < 1 || row > rowCount() || s < 1) return;
    series(s).cells[static_cast<std::size_t>(row - 1)] = value;
    changed();
}

void Chart::setTable(const Table& table) {
    std::size_t columns = 0;
    for (const auto& row : table) columns = std::max(columns, row.size());
    if (columns > 0) m_series.resize(columns);
    m_labels.assign(table.size(), QString());
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        std::vector<Cell>& cells = m_series[s].cells;
        cells.assign(table.size(), Cell());
        for (std::size_t r = 0; r < table.size(); ++r)
            if (s < table[r].size()) cells[r] = table[r][s];
    }
    changed();
}

void Chart::setRowLabel(int row, const QString& label) {
    if (row < 1 || row > rowCount()) return;
    m_labels[static_cast<std::size_t>(row - 1)] = label;
    changed();
}

void Chart::setSeriesColor(int s, const QColor& color) {
    series(s).color = color;
    changed();
}

void Chart::setLegendText(int s, const QString& text) {
    series(s).legend = text;
    changed();
}

void Chart::setPenWidth(int s, int width) {
    series(s).penWidth = width;
    changed();
}

void Chart::setAxisManual(int divisionsPerLabel, int divisionsPerTick) {
    m_axisManual = true;
    m_divisionsPerLabel = std::max(1, divisionsPerLabel);
    m_divisionsPerTick = std::max(1, divisionsPerTick);
    changed();
}

void Chart::setAxisAutomatic() {
    m_axisManual = false;
    changed();
}

void Chart::keepCornerFree(QSize size) {
    m_freeCorner = size;
    changed();
}

Chart::Cell Chart::cell(int row, int s) const {
    if (row < 1 || row > rowCount() || s < 1 || s > seriesCount()) return {};
    return m_series[static_cast<std::size_t>(s - 1)].cells[static_cast<std::size_t>(row - 1)];
}

QString Chart::rowLabel(int row) const {
    if (row < 1 || row > rowCount()) return {};
    return m_labels[static_cast<std::size_t>(row - 1)];
}

QColor Chart::seriesColor(int s) const {
    return s >= 1 && s <= seriesCount() ? m_series[static_cast<std::size_t>(s - 1)].color : QColor();
}

QString Chart::legendText(int s) const {
    return s >= 1 && s <= seriesCount() ? m_series[static_cast<std::size_t>(s - 1)].legend : QString();
}

int Chart::penWidth(int s) const {
    return s >= 1 && s <= seriesCount() ? m_series[static_cast<std::size_t>(s - 1)].penWidth : 0;
}

std::vector<int> Chart::labelledRows() const {
    const int n = rowCount();
    int step = m_divisionsPerLabel;
    if (!m_axisManual) {
        // Every row carries its label; labels that do not fit side by side
        // are drawn upright (see render), and only rows beyond what fits
        // even upright lose their label.
        const QFontMetrics metrics(m_plot->xAxis->tickLabelFont());
        const int room = std::max(1, width() - 60);
        const int fitting = std::max(1, room / (metrics.height() + 2));
        step = std::max(1, (n + fitting - 1) / fitting);
    }
    std::vector<int> rows;
    for (int r = 1; r <= n; r += step) rows.push_back(r);
    return rows;
}

void Chart::changed() {
    if (m_renderPending) return;
    m_renderPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_renderPending) render();
        },
        Qt::QueuedConnection);
}

void Chart::layOut() {
    // What QCustomPlot does at the start of a replot, done ahead of it: the
    // axis rect's width decides the drawing's columns, and it must be that
    // of this drawing, not of the one before.
    QCPLayoutGrid* layout = m_plot->plotLayout();
    layout->setOuterRect(m_plot->viewport());
    layout->update(QCPLayoutElement::upPreparation);
    layout->update(QCPLayoutElement::upMargins);
    layout->update(QCPLayoutElement::upLayout);
}

void Chart::render() {
    m_renderPending = false;
    m_plot->clearPlottables();
    fitValueAxis();
    const std::vector<int> labelled = labelledRows();
    const int widest = setCategoryTicks(labelled);
    placeCategoryLabels(labelled.size(), widest);
    drawSeries();
    m_plot->replot();
}

void Chart::fitValueAxis() {
    // The data's range, with bars standing on zero.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const Series& series : m_series)
        for (const Cell& c : series.cells)
            if (c) low = std::min(low, *c), high = std::max(high, *c);
    if (!(low <= high)) low = 0, high = 1;
    if (m_kind == Kind::Bar) low = std::min(low, 0.0), high = std::max(high, 0.0);
    if (low == high) low -= 1, high += 1;
    const double margin = (high - low) * 0.05;
    m_plot->yAxis->setRange(low - margin, high + margin);
}

int Chart::setCategoryTicks(const std::vector<int>& labelled) {
    // A tick every divisionsPerTick rows, a label every divisionsPerLabel
    // rows (or every row when automatic).
    const int n = rowCount();
    m_plot->xAxis->setRange(0.5, std::max(1, n) + 0.5);
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    const int tickStep = m_axisManual ? m_divisionsPerTick : (labelled.size() > 1 ? labelled[1] - labelled[0] : 1);
    QMap<double, QString> ticks;
    for (int r = 1; r <= n; r += tickStep) ticks.insert(r, QString());
    int widest = 0;
    const QFontMetrics metrics(m_plot->xAxis->tickLabelFont());
    for (int r : labelled) {
        const QString& label = m_labels[static_cast<std::size_t>(r - 1)];
        ticks.insert(r, label);
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    ticker->setTicks(ticks);
    ticker->setSubTickCount(0);
    m_plot->xAxis->setTicker(ticker);
    return widest;
}

void Chart::placeCategoryLabels(std::size_t labelCount, int widest) {
    // Labels side by side where they fit, upright otherwise.
    m_plot->xAxis->setTickLabelRotation(0);
    layOut();
    const bool crowded = static_cast<long long>(labelCount) * (widest + 6) > std::max(1, m_plot->axisRect()->width());
    m_plot->xAxis->setTickLabelRotation(crowded ? -90 : 0);
    if (!m_freeCorner.isEmpty()) {
        // The last label reaches half its width (upright: half its height)
        // beyond its tick; the axis ends that far before the free corner.
        const QFontMetrics metrics(m_plot->xAxis->tickLabelFont());
        const int overhang = (crowded ? metrics.height() : widest) / 2 + 2;
        m_plot->axisRect()->setMinimumMargins(QMargins(0, 0, m_freeCorner.width() + overhang, 0));
    }
    layOut();
}

void Chart::drawSeries() {
    const int n = rowCount();
    const std::vector<RowSpan> columns = RowColumns(n, std::max(1, m_plot->axisRect()->width()));
    QCPBarsGroup* group = nullptr;
    if (m_kind == Kind::Bar && m_series.size() > 1) group = new QCPBarsGroup(m_plot);
    // One row a column: bars with gaps between them; more rows a column:
    // each column filled across, as its rows would fill it.
    const double rowsPerColumn = static_cast<double>(n) / std::max<std::size_t>(1, columns.size());
    const double share = columns.size() < static_cast<std::size_t>(n) ? 1.0 : 0.8;
    const double barWidth = (group ? share / static_cast<double>(m_series.size()) : share) * rowsPerColumn;
    bool anyLegend = false;
    for (std::size_t s = 0; s < m_series.size(); ++s) {
        const Series& series = m_series[s];
        const QColor color = series.color.isValid() ? series.color : SeriesColor(static_cast<int>(s) + 1);
        QCPAbstractPlottable* plottable = nullptr;
        if (m_kind == Kind::Bar) {
            plottable = AddBars(*m_plot, BarPoints(series.cells, columns), color, barWidth, group);
        } else {
            // Smooth where the rows are few enough to afford it.
            plottable =
                AddLine(*m_plot, LinePoints(series.cells, columns), QPen(color, PenPixels(series.penWidth)), n <= 500);
        }
        plottable->setName(series.legend);
        if (!series.legend.isEmpty()) anyLegend = true;
        else m_plot->legend->removeItem(m_plot->legend->itemCount() - 1);
    }
    m_plot->legend->setVisible(anyLegend);
}

}  // namespace kavrell::ui
