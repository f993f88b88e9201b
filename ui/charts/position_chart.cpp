// SPDX-License-Identifier: GPL-3.0-or-later
// PlotLatitude / PlotLongitude. The entries of SatPositionList are read at
// the fixed columns of their layout (core/position_entries.h); a hemisphere
// column without N/S (E/W) leaves its cell empty.
#include "ui/charts/position_chart.h"

#include "ui/charts/chart.h"
#include "core/decode/position_entries.h"
#include "core/base/text.h"
#include "ui/kit/cp1252.h"

namespace kavrell::ui {

namespace {

// Builds the latitude or longitude line chart from the entries of SatPositionList. Each entry
// becomes one row with two series, predicted and reported, each read from fixed text columns. A
// Drawing bundles one axis's columns, hemisphere letters, legends and colours. Plot reads every
// entry through ReadField into a table, hands it to the chart with setTable, and then labels each
// row with the entry's time-of-day column. An empty list leaves the chart untouched.
struct Field {
    TextColumns number;
    TextColumns hemisphere;
};

// The positive letter keeps the number's sign and the negative letter flips it; legends and
// colours are for series 1 (predicted) and series 2 (reported).
struct Drawing {
    Field predicted;
    Field reported;
    char positive;
    char negative;
    const char* legends[2];
    QColor colors[2];
};

namespace sp = sat_position;
const Drawing kLatitude{{sp::kPredictedLatitude, sp::kPredictedLatitudeHemisphere},
                        {sp::kReportedLatitude, sp::kReportedLatitudeHemisphere},
                        'N',
                        'S',
                        {"Sat Lat", "Pos_Lat"},
                        {SeriesColor(1), SeriesColor(2)}};
const Drawing kLongitude{{sp::kPredictedLongitude, sp::kPredictedLongitudeHemisphere},
                         {sp::kReportedLongitude, sp::kReportedLongitudeHemisphere},
                         'E',
                         'W',
                         {"Sat Long", "Pos_Long"},
                         {SeriesColor(3), SeriesColor(4)}};

Chart::Cell ReadField(std::string_view entry, const Field& f, const Drawing& d) {
    const std::string_view sign = Cut(entry, f.hemisphere);
    const double number = LeadingNumber(Cut(entry, f.number));
    if (sign.size() == 1 && sign[0] == d.positive) return number;
    if (sign.size() == 1 && sign[0] == d.negative) return -number;
    return {};
}

void Plot(Chart& chart, const Workspace& ws, const Drawing& d) {
    const TextList& list = ws.SatPositionList;
    const int n = list.count();
    if (n == 0) return;
    // From 41 entries on, labels and ticks are thinned to one every n / 40 rows, rounded half to
    // even: for example, 100 entries give 2.5, which rounds to 2.
    if (n > 40) {
        const int divisions = RoundHalfEven(n / 40.0);
        chart.setAxisManual(divisions, divisions);
    }
    chart.drawSeriesAsLines();
    for (int s = 0; s < 2; ++s) {
        chart.setLegendText(s + 1, QString::fromLatin1(d.legends[s]));
        chart.setSeriesColor(s + 1, d.colors[s]);
    }
    // Each row holds the predicted cell and then the reported cell, which setTable turns into
    // series 1 and 2.
    Chart::Table table(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string_view e = list.at(i);
        table[static_cast<std::size_t>(i)] = {ReadField(e, d.predicted, d), ReadField(e, d.reported, d)};
    }
    chart.setTable(table);
    // Labels are set only after setTable, because setTable clears every row label.
    for (int m = 1; m <= n; ++m) chart.setRowLabel(m, ToQString(Cut(list.at(m - 1), sp::kTimeOfDay)));
}

}  // namespace

void PlotLatitude(Chart& chart, const Workspace& ws) { Plot(chart, ws, kLatitude); }
void PlotLongitude(Chart& chart, const Workspace& ws) { Plot(chart, ws, kLongitude); }

}  // namespace kavrell::ui
