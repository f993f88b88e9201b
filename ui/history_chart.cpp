// PlotChannel: form, title, rows, axis density, labels and values.
#include "history_chart.h"

#include <QGroupBox>
#include <optional>
#include <string_view>

#include "chart.h"
#include "core/text.h"
#include "cp1252.h"

namespace kavrell::ui {

namespace {

// Row labels: the time of day of each record, or its date when a Health
// chart has more than 300 rows; the row number for records stored while no
// time was known.
// The text of the label, none for the row number.
std::optional<std::string_view> RowLabelText(const RecordStore& store, int n, int rows) {
    const std::string_view time = store.timeText(n);
    const bool noTime = store.group() == ChannelGroup::Psk ? TrimText(time).empty() : time.empty();
    if (noTime) return std::nullopt;
    if (store.group() == ChannelGroup::Health && rows >= 301) return *SubText(time, 1, 10);
    return *SubText(time, 12, 8);
}

// Labels and values of rows `from` to the chart's `rows`.
void setRows(Chart& chart, const RecordStore& store, Channel k, int from, int rows) {
    // Rows of one day (or second) share one label text instead of a copy each.
    std::optional<std::string_view> previous;
    QString label;
    for (int n = from; n <= rows; ++n) {
        const std::optional<std::string_view> text = RowLabelText(store, n, rows);
        if (!text) label = QString::number(n);
        else if (!previous || *text != *previous) label = ToQString(*text);
        previous = text;
        chart.setRowLabel(n, label);
        chart.setCell(n, 1, store.value(n, k));
    }
}

}  // namespace

QString HistoryTitle(Channel k) {
    const ChannelInfo& c = InfoOf(k);
    if (c.group == ChannelGroup::Health)
        return ToQString(c.caption) + QStringLiteral("  [") + ToQString(c.unit) + QStringLiteral("]");
    return ToQString(c.caption);
}

void SetHistoryAxis(Chart& chart, int rows) {
    // Up to 30 rows each has its label, whatever an earlier drawing set.
    if (rows < 31) {
        chart.setAxisAutomatic();
        return;
    }
    const int divisions = RoundHalfEven(rows / 30.0);
    chart.setAxisManual(divisions, divisions);
}

void PlotChannel(Chart& chart, QGroupBox& frame, const Workspace& ws, Channel k, bool bars) {
    chart.setKind(bars ? Chart::Kind::Bar : Chart::Kind::Line);
    chart.setPenWidth(1, bars ? 1 : 30);

    const ChannelGroup group = GroupOf(k);
    if (group == ChannelGroup::Spare) return;
    frame.setTitle(HistoryTitle(k));

    const RecordStore& store = ws.store(group);
    const int rows = store.count();
    chart.setRowCount(rows);
    SetHistoryAxis(chart, rows);
    setRows(chart, store, k, 1, rows);
}

bool AppendChannelRows(Chart& chart, const Workspace& ws, Channel k) {
    const ChannelGroup group = GroupOf(k);
    if (group == ChannelGroup::Spare) return true;
    const RecordStore& store = ws.store(group);
    const int drawn = chart.rowCount();
    const int rows = store.count();
    if (rows == drawn) return true;
    if (rows < drawn || (group == ChannelGroup::Health && drawn <= 300 && rows >= 301)) return false;
    chart.setRowCount(rows);
    SetHistoryAxis(chart, rows);
    setRows(chart, store, k, drawn + 1, rows);
    return true;
}

}  // namespace kavrell::ui
