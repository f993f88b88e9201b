// SPDX-License-Identifier: GPL-3.0-or-later
// The position deviation chart: predicted against reported latitude or
// longitude, one row per entry of SatPositionList.
#pragma once

#include "core/store/workspace.h"

namespace kavrell::ui {

class Chart;

void PlotLatitude(Chart& chart, const Workspace& ws);
void PlotLongitude(Chart& chart, const Workspace& ws);

}  // namespace kavrell::ui
