// SPDX-License-Identifier: GPL-3.0-or-later
// The land the map draws: the committed map file among the resources
// (:/map/world-land-50m.kvmap), read once, and its outline as seen at a
// scale.
#pragma once

#include <QPainterPath>
#include <QRectF>

namespace kavrell::ui {

// The land as seen at `scale` pixels per degree with the origin at pixel
// (cx, cy), read from the resource at the first call (none when it cannot
// be read): rings out of `frame` or smaller than a pixel left out, and
// within a ring the points less than a pixel from the last one kept.
QPainterPath LandPath(double scale, double cx, double cy, const QRectF& frame);

}  // namespace kavrell::ui
