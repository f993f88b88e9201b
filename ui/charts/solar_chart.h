// SPDX-License-Identifier: GPL-3.0-or-later
// The solar sensor chart: the letters of one CPU frame as x, y, z curves.
#pragma once

#include "core/store/workspace.h"

namespace kavrell::ui {

class Chart;

// Draws the letters of Cpu record p as `rows` rows (12 or 24) of x, y, z.
void PlotSolar(Chart& chart, const Workspace& ws, int p, int rows);
// No CPU record to show: the chart holds no rows.
void ClearSolar(Chart& chart);

}  // namespace kavrell::ui
