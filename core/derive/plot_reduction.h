// SPDX-License-Identifier: GPL-3.0-or-later
// What a plot or chart draws of its points, reduced to what a pixel column
// can show: the rule that keeps a column's extremes, the rows of a table that
// share a column, and a channel's points over a time range with a break
// between passes.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "core/derive/time_index.h"
#include "core/store/workspace.h"

namespace kavrell {

// Records further apart than this belong to different passes (a pass of a
// low-orbit satellite lasts at most about a quarter of an hour, and the
// next one starts an orbit later); the line is broken between them.
inline constexpr double kPassGapSeconds = 600;

// The points that ink one pixel column, taken in their order: the first and
// the last, and the smallest and the largest value (the first of equal ones;
// a NaN taken first stays both, as nothing compares below or above it).
// Positions are the caller's indices.
struct ColumnExtremes {
    bool any = false;
    std::size_t first = 0;
    std::size_t low = 0;
    std::size_t high = 0;
    std::size_t last = 0;
    double lowValue = 0;
    double highValue = 0;

    void add(std::size_t at, double value) {
        if (!any) {
            *this = {true, at, at, at, at, value, value};
            return;
        }
        if (value < lowValue) lowValue = value, low = at;
        if (value > highValue) highValue = value, high = at;
        last = at;
    }
};

// Rows [first, last) of a table drawn as one pixel column.
struct RowSpan {
    int first;
    int last;
};

// The columns of a table of `rows` rows drawn `pixels` wide: one per row, or
// with more rows than pixels, one per pixel column holding its share of the
// rows (none empty). A chart of a million rows so draws as fast as one of a
// few thousand, and the same whichever drawing came before it.
std::vector<RowSpan> RowColumns(int rows, int pixels);

// The extremes (see ColumnExtremes) of a table column's cells in `rows`,
// empty cells left out; positions are row indices.
ColumnExtremes ExtremesOf(const std::vector<std::optional<double>>& cells, RowSpan rows);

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
