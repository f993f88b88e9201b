// PlotLatitude / PlotLongitude. The entries of SatPositionList are read at
// fixed columns (the layout the KISS reader writes with a 27-character time):
//   1-27 time, 36-42 predicted latitude "NNNNN h", 46-52 predicted longitude,
//   62-65 reported latitude degrees and hemisphere, 69-73 reported longitude.
// A hemisphere column without N/S (E/W) leaves its cell empty.
#include "position_chart.h"

#include "chart.h"
#include "core/text.h"
#include "cp1252.h"

namespace kavrell::ui {

namespace {

struct Field {
    int start;
    int length;
    int signColumn;
};

struct Drawing {
    Field predicted;
    Field reported;
    char positive;
    char negative;
    const char* legends[2];
    QColor colors[2];
};

const Drawing kLatitude{{36, 5, 42}, {62, 2, 65}, 'N', 'S', {"Sat Lat", "Pos_Lat"},
                        {SeriesColor(1), SeriesColor(2)}};
const Drawing kLongitude{{46, 5, 52}, {69, 3, 73}, 'E', 'W', {"Sat Long", "Pos_Long"},
                         {SeriesColor(3), SeriesColor(4)}};

Chart::Cell ReadField(std::string_view entry, const Field& f, const Drawing& d) {
    const std::string_view sign = *SubText(entry, f.signColumn, 1);
    const double number = LeadingNumber(*SubText(entry, f.start, f.length));
    if (sign.size() == 1 && sign[0] == d.positive) return number;
    if (sign.size() == 1 && sign[0] == d.negative) return -number;
    return {};
}

void Plot(Chart& chart, const Workspace& ws, const Drawing& d) {
    const TextList& list = ws.SatPositionList;
    const int n = list.count();
    if (n == 0) return;
    if (n > 40) {
        const int divisions = RoundHalfEven(n / 40.0);
        chart.setAxisManual(divisions, divisions);
    }
    chart.drawSeriesAsLines();
    for (int s = 0; s < 2; ++s) {
        chart.setLegendText(s + 1, QString::fromLatin1(d.legends[s]));
        chart.setSeriesColor(s + 1, d.colors[s]);
    }
    Chart::Table table(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::string_view e = list.at(i);
        table[static_cast<std::size_t>(i)] = {ReadField(e, d.predicted, d), ReadField(e, d.reported, d)};
    }
    chart.setTable(table);
    for (int m = 1; m <= n; ++m) chart.setRowLabel(m, ToQString(*SubText(list.at(m - 1), 12, 5)));
}

}  // namespace

void PlotLatitude(Chart& chart, const Workspace& ws) { Plot(chart, ws, kLatitude); }
void PlotLongitude(Chart& chart, const Workspace& ws) { Plot(chart, ws, kLongitude); }

}  // namespace kavrell::ui
