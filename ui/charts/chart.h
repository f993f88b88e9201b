// SPDX-License-Identifier: GPL-3.0-or-later
// The one chart widget of the program. It offers what the three charts ask
// of a chart: bar or line form, a table of rows by series with empty cells,
// row labels, per-series colour, legend text and pen width, and a category
// axis that labels every row automatically or every d-th row. Drawing is
// done by QCustomPlot, once per burst of changes; more rows than pixel
// columns are drawn by each column's extremes (core/plot_reduction.h).
#pragma once

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

class QCustomPlot;

namespace kavrell::ui {

// Rounds a quotient to the nearest whole number, halves to the even neighbour.
int RoundHalfEven(double value);

// The chart's own colour of series s (from 1), used where no colour is set;
// the four colours repeat.
QColor SeriesColor(int s);

class Chart : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Bar, Line };
    using Cell = std::optional<double>;
    using Table = std::vector<std::vector<Cell>>;  // rows × series

    explicit Chart(QWidget* parent = nullptr);

    // Chart kind: the whole chart is drawn in that form.
    void setKind(Kind kind);
    // Every series drawn as a 2D line.
    void drawSeriesAsLines() { setKind(Kind::Line); }
    // Rows 1..count exist afterwards; rows beyond are dropped, new rows are empty.
    void setRowCount(int count);
    // One cell, row from 1, series from 1; an empty cell is drawn as no value.
    void setCell(int row, int series, Cell value);
    // Table row i becomes chart row i + 1, column s series s + 1; the chart has
    // exactly the table's rows afterwards and earlier data is gone.
    void setTable(const Table& table);
    void setRowLabel(int row, const QString& label);
    void setSeriesColor(int series, const QColor& color);
    void setLegendText(int series, const QString& text);
    void setPenWidth(int series, int width);
    void setAxisManual(int divisionsPerLabel, int divisionsPerTick);
    // Back to the automatic axis a new chart has: every row labelled.
    void setAxisAutomatic();
    // Another control sits over the chart's bottom right corner: the chart
    // draws no axis labels under it (size in pixels).
    void keepCornerFree(QSize size);

    Kind kind() const { return m_kind; }
    int rowCount() const { return static_cast<int>(m_labels.size()); }
    int seriesCount() const { return static_cast<int>(m_series.size()); }
    Cell cell(int row, int series) const;
    QString rowLabel(int row) const;
    QColor seriesColor(int series) const;
    QString legendText(int series) const;
    int penWidth(int series) const;
    bool axisManual() const { return m_axisManual; }
    int divisionsPerLabel() const { return m_divisionsPerLabel; }
    int divisionsPerTick() const { return m_divisionsPerTick; }
    // The rows that carry a label on the category axis as it is drawn now.
    std::vector<int> labelledRows() const;

    // Draws pending changes at once (normally they are drawn when the event
    // loop next runs).
    void render();
    QCustomPlot* plot() const { return m_plot; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Series {
        std::vector<Cell> cells;  // one per row
        QColor color;
        QString legend;
        int penWidth = 1;
    };
    Series& series(int s);  // grows the series list as needed
    void changed();
    // The steps of a drawing, in order.
    void fitValueAxis();
    // Returns the widest label's width in pixels.
    int setCategoryTicks(const std::vector<int>& labelled);
    void placeCategoryLabels(std::size_t labelCount, int widest);
    void drawSeries();
    // Lays the plot out for the coming drawing, so the axis rect's width is known.
    void layOut();

    QCustomPlot* m_plot;
    Kind m_kind = Kind::Bar;
    std::vector<QString> m_labels;
    std::vector<Series> m_series;
    bool m_axisManual = false;
    int m_divisionsPerLabel = 1;
    int m_divisionsPerTick = 1;
    bool m_renderPending = false;
    QSize m_freeCorner;
};

}  // namespace kavrell::ui
