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

// Channel `channel` of `store` between `fromSeconds` and `toSeconds`, for a
// plot `columns` pixels wide. With few points per column every point is
// drawn; with more, each pass's run of points in a column is reduced to its
// first, smallest, largest and last point, which draws the same pixels.
// One point beyond each end is kept so lines run to the plot's edges. The
// result depends on the range and width only, not on earlier ranges.
DrawnSeries ReduceForDrawing(const TimeIndex& index, const RecordStore& store, int channel, double fromSeconds,
                             double toSeconds, int columns, double passGapSeconds = kPassGapSeconds);

}  // namespace kavrell
