// What a plot draws of one channel over a time range: the points, with a
// break between passes, reduced to what a pixel column can show.
#pragma once

#include <vector>

#include "time_index.h"
#include "workspace.h"

namespace kavrell {

// Records further apart than this belong to different passes (a pass of a
// low-orbit satellite lasts at most about a quarter of an hour, and the
// next one starts an orbit later); the line is broken between them.
inline constexpr double kPassGapSeconds = 600;

struct DrawnSeries {
    // Points in time order; a NaN value breaks the line.
    std::vector<double> times;
    std::vector<double> values;
    // Index into TimeIndex::entries() of each point (-1 at a break).
    std::vector<long> entries;
    // The smallest and largest value inside the range; min > max when none.
    double minValue = 1;
    double maxValue = 0;
};

// Channel `channel`'s value of every entry of `index`, in its time order;
// NaN where the record has none. Read once, reduced at every redraw.
std::vector<double> ChannelColumn(const TimeIndex& index, const RecordStore& store, Channel channel);

// A channel's column (see ChannelColumn) between `fromSeconds` and
// `toSeconds`, for a plot `columns` pixels wide. With few points per column
// every point is drawn; with more, the points of each pixel column are
// reduced to their first, smallest, largest and last, which draws the same
// pixels, and the line breaks only between columns (a gap within one column
// is not a pixel wide). One point beyond each end is kept so lines run to
// the plot's edges. The result depends on the range and width only, not on
// earlier ranges.
DrawnSeries ReduceForDrawing(const TimeIndex& index, const std::vector<double>& column, double fromSeconds,
                             double toSeconds, int columns, double passGapSeconds = kPassGapSeconds);
// The same, reading the column from the store.
DrawnSeries ReduceForDrawing(const TimeIndex& index, const RecordStore& store, Channel channel, double fromSeconds,
                             double toSeconds, int columns, double passGapSeconds = kPassGapSeconds);

}  // namespace kavrell
