// SPDX-License-Identifier: GPL-3.0-or-later
// PlotChannel: form, title, rows, axis density, labels and values.
#include "ui/charts/history_chart.h"

#include <QGroupBox>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/charts/chart.h"
#include "core/base/text.h"
#include "ui/kit/cp1252.h"

namespace kavrell::ui {

namespace {

// Row labels: the time of day of each record, or its date when a Health
// chart has more than 300 rows; the row number for records stored while no
// time was known. Rows of one day (or second) share one label text instead
// of a copy each.
class RowLabels {
public:
    RowLabels(const RecordStore& store, int rows)
        : m_store(store), m_byDate(store.group() == ChannelGroup::Health && rows >= 301) {}

    const QString& of(int n) {
        const std::optional<UtcMs> t = m_store.time(n);
        if (!t) return partial(n);
        // The day, or the second (a leap second one of its own).
        const std::int64_t key = m_byDate ? t->ms / 86400000 : t->ms / 1000 * 2 + (t->leap != 0 ? 1 : 0);
        if (!m_key || key != *m_key) {
            m_text.clear();
            AppendRecordTimeText(m_text, *t);  // "YYYY/MM/DD hh:mm:ss UTC"
            m_label = ToQString(std::string_view(m_text).substr(m_byDate ? 0 : 11, m_byDate ? 10 : 8));
            m_key = key;
        }
        return m_label;
    }

private:
    // A record without a time: its partial time text cut at the same
    // places, or the row number when it has none.
    const QString& partial(int n) {
        m_key.reset();
        m_text = m_store.timeText(n);
        const bool noTime = m_store.group() == ChannelGroup::Psk ? TrimText(m_text).empty() : m_text.empty();
        if (noTime) m_label = QString::number(n);
        else m_label = ToQString(m_byDate ? *SubText(m_text, 1, 10) : *SubText(m_text, 12, 8));
        return m_label;
    }

    const RecordStore& m_store;
    bool m_byDate;
    std::optional<std::int64_t> m_key;  // of m_label, when a time gave it
    std::string m_text;
    QString m_label;
};

// Labels and values of rows `from` to the chart's `rows`.
void setRows(Chart& chart, const RecordStore& store, Channel k, int from, int rows) {
    RowLabels labels(store, rows);
    for (int n = from; n <= rows; ++n) {
        chart.setRowLabel(n, labels.of(n));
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
