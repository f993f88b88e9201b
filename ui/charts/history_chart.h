// SPDX-License-Identifier: GPL-3.0-or-later
// The channel history chart: one channel over all records of its group.
#pragma once

#include <QString>

#include "core/store/workspace.h"

class QGroupBox;

namespace kavrell::ui {

class Chart;

// Draws channel k as bars (`bars`) or as a line, one row per record of the
// channel's group, and sets the frame's caption to the chart's title.
void PlotChannel(Chart& chart, QGroupBox& frame, const Workspace& ws, Channel k, bool bars);

// Adds to a chart that PlotChannel drew for channel k the rows of the
// records appended since, as PlotChannel would draw them. False when that
// needs a new drawing instead (fewer rows than drawn, or a Health chart
// that reaches 301 rows and is labelled with dates from then on).
bool AppendChannelRows(Chart& chart, const Workspace& ws, Channel k);

// The axis PlotChannel gives a chart of `rows` rows: from 31 rows on, a
// label and a tick every rows / 30 rows; below that every row.
void SetHistoryAxis(Chart& chart, int rows);

// The title of channel k's history chart.
QString HistoryTitle(Channel k);

}  // namespace kavrell::ui
