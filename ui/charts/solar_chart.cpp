// SPDX-License-Identifier: GPL-3.0-or-later
// PlotSolar. The letters are the third comma piece of the frame text, read
// with its final character (the record's solar letters field drops it):
//   S#471210,13210,UmPGpYcvqJDswZkhMCNRBuislqWiYIjuAupg!
// Three consecutive letters are one sample of the x, y and z sensors; the
// samples cover an hour, every 2.5 minutes at WOD rate 1, every 5 at rate 2.
#include "ui/charts/solar_chart.h"

#include "ui/charts/chart.h"
#include "core/decode/decoder.h"
#include "core/base/text.h"
#include "ui/kit/cp1252.h"

namespace kavrell::ui {

namespace {

struct SolarSeries {
    const char* legend;
    QColor color;
};
const SolarSeries kSeries[3] = {
    {"x", SeriesColor(1)},
    {"y", SeriesColor(2)},
    {"z", SeriesColor(3)},
};

}  // namespace

void PlotSolar(Chart& chart, const Workspace& ws, int p, int rows) {
    const std::optional<std::string_view> letters = SplitPiece(ws.CpuRecords.frameText(p), ',', 2);
    chart.drawSeriesAsLines();
    for (int s = 0; s < 3; ++s) {
        chart.setSeriesColor(s + 1, kSeries[s].color);
        chart.setLegendText(s + 1, QString::fromLatin1(kSeries[s].legend));
    }
    Chart::Table table(static_cast<std::size_t>(rows), std::vector<Chart::Cell>(3));
    if (letters) {
        for (int i = 0; i < rows; ++i)
            for (int s = 0; s < 3; ++s)
                table[static_cast<std::size_t>(i)][static_cast<std::size_t>(s)] =
                    DecodeLetter(*SubText(*letters, 3 * i + s + 1, 1));
    }
    chart.setTable(table);
    const double minutesPerRow = rows == 24 ? 2.5 : 5.0;
    for (int n = 1; n <= rows; ++n) chart.setRowLabel(n, ToQString(NumberText(minutesPerRow * n, ws.DecimalMark)));
}

void ClearSolar(Chart& chart) { chart.setTable({}); }

}  // namespace kavrell::ui
