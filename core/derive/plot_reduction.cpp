// SPDX-License-Identifier: GPL-3.0-or-later
// Reducing points to what a pixel column can show: a table's rows by
// column, and a channel's points over a time range.
#include "core/derive/plot_reduction.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <future>
#include <limits>

namespace kavrell {

namespace {

// Points per column up to which every point is drawn.
constexpr std::size_t kPointsPerColumnDrawn = 4;

// The extremes (see ColumnExtremes) of the written values of
// column[begin, end), NaN standing for an unwritten one: the smallest and
// largest value are found first, in a loop without branches, then where
// they stand.
ColumnExtremes extremesOf(const std::vector<double>& column, std::size_t begin, std::size_t end) {
    ColumnExtremes e;
    std::size_t first = begin;
    while (first < end && std::isnan(column[first])) ++first;
    if (first == end) return e;
    std::size_t last = end - 1;
    while (std::isnan(column[last])) --last;
    // Four at a time, as the processor can; a NaN compares neither way and
    // is passed over.
    std::array<double, 4> lows, highs;
    lows.fill(column[first]);
    highs.fill(column[first]);
    std::size_t j = first + 1;
    for (; j + 4 <= last + 1; j += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            const double v = column[j + k];
            lows[k] = v < lows[k] ? v : lows[k];
            highs[k] = v > highs[k] ? v : highs[k];
        }
    }
    for (; j <= last; ++j) {
        const double v = column[j];
        lows[0] = v < lows[0] ? v : lows[0];
        highs[0] = v > highs[0] ? v : highs[0];
    }
    double low = lows[0], high = highs[0];
    for (std::size_t k = 1; k < 4; ++k) {
        low = lows[k] < low ? lows[k] : low;
        high = highs[k] > high ? highs[k] : high;
    }
    // The first of equal ones.
    std::size_t lowAt = first, highAt = first;
    while (!(column[lowAt] == low)) ++lowAt;
    while (!(column[highAt] == high)) ++highAt;
    return {true, first, lowAt, highAt, last, column[lowAt], column[highAt]};
}

}  // namespace

std::vector<RowSpan> RowColumns(int rows, int pixels) {
    std::vector<RowSpan> columns;
    if (rows <= pixels) {
        for (int r = 0; r < rows; ++r) columns.push_back({r, r + 1});
        return columns;
    }
    // More rows than pixel columns: each pixel column gathers its rows.
    for (int c = 0; c < pixels; ++c) {
        const auto first = static_cast<int>(static_cast<long long>(c) * rows / pixels);
        const auto last = static_cast<int>(static_cast<long long>(c + 1) * rows / pixels);
        if (last > first) columns.push_back({first, last});
    }
    return columns;
}

ColumnExtremes ExtremesOf(const std::vector<std::optional<double>>& cells, RowSpan rows) {
    ColumnExtremes extremes;
    for (int r = rows.first; r < rows.last; ++r)
        if (const std::optional<double>& cell = cells[static_cast<std::size_t>(r)])
            extremes.add(static_cast<std::size_t>(r), *cell);
    return extremes;
}

std::vector<double> ChannelColumn(const TimeIndex& index, const RecordStore& store, Channel channel) {
    const std::vector<TimedRecord>& entries = index.entries();
    std::vector<double> column(entries.size());
    const auto read = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            // An unwritten value reads as 0: only a 0 needs asking.
            const int n = entries[i].record;
            const double v = store.value(n, channel);
            column[i] = v != 0 || store.isWritten(n, channel) ? v : std::numeric_limits<double>::quiet_NaN();
        }
    };
    // Each value is looked up in its record: a million of them take tens
    // of milliseconds, so the second half is read on another thread.
    constexpr std::size_t kReadAlone = 65536;
    const std::size_t half = entries.size() / 2;
    if (entries.size() <= kReadAlone) {
        read(0, entries.size());
    } else {
        std::future<void> later = std::async(std::launch::async, read, half, entries.size());
        read(0, half);
        later.get();
    }
    return column;
}

DrawnSeries ReduceForDrawing(const TimeIndex& index, const RecordStore& store, Channel channel, double fromSeconds,
                             double toSeconds, int columns, double passGapSeconds) {
    return ReduceForDrawing(index, ChannelColumn(index, store, channel), fromSeconds, toSeconds, columns,
                            passGapSeconds);
}

DrawnSeries ReduceForDrawing(const TimeIndex& index, const std::vector<double>& column, double fromSeconds,
                             double toSeconds, int columns, double passGapSeconds) {
    DrawnSeries out;
    const std::vector<TimedRecord>& entries = index.entries();
    if (entries.empty() || !(toSeconds > fromSeconds)) return out;
    columns = std::max(columns, 1);
    const std::size_t lo = index.lowerBound(fromSeconds);
    const std::size_t hi = index.upperBound(toSeconds);
    const std::size_t first = lo > 0 ? lo - 1 : 0;
    const std::size_t last = std::min(hi + 1, entries.size());  // one past

    if (column.size() != entries.size()) return out;
    const auto value = [&](std::size_t i) { return column[i]; };
    const auto written = [&](std::size_t i) { return !std::isnan(column[i]); };
    double previousTime = -std::numeric_limits<double>::infinity();
    bool drawnAny = false;
    const auto emit = [&](std::size_t i) {
        out.times.push_back(entries[i].timeSeconds);
        out.values.push_back(value(i));
        out.entries.push_back(static_cast<long>(i));
    };
    const auto breakLine = [&](double t) {
        out.times.push_back(t);
        out.values.push_back(std::numeric_limits<double>::quiet_NaN());
        out.entries.push_back(-1);
    };
    const auto note = [&](std::size_t i) {
        const double t = entries[i].timeSeconds;
        if (t < fromSeconds || t > toSeconds) return;
        const double v = value(i);
        out.minValue = drawnAny ? std::min(out.minValue, v) : v;
        out.maxValue = drawnAny ? std::max(out.maxValue, v) : v;
        drawnAny = true;
    };

    const bool everyPoint = last - first <= kPointsPerColumnDrawn * static_cast<std::size_t>(columns);
    if (everyPoint) {
        for (std::size_t i = first; i < last; ++i) {
            if (!written(i)) continue;
            const double t = entries[i].timeSeconds;
            if (!out.times.empty() && t - previousTime > passGapSeconds) breakLine((t + previousTime) / 2);
            emit(i);
            note(i);
            previousTime = t;
        }
        return out;
    }

    // Columns are counted from the range's start, so the same range gives
    // the same columns however it was reached.
    const double columnSeconds = (toSeconds - fromSeconds) / columns;
    const auto columnOf = [&](double t) {
        if (t < fromSeconds) return -1.0;
        if (t > toSeconds) return static_cast<double>(columns);
        return std::min(std::floor((t - fromSeconds) / columnSeconds), static_cast<double>(columns - 1));
    };
    // The points of a pixel column lie together: each column's are found
    // by a binary search on the times, then only their values are read.
    bool drawnColumn = false;
    for (std::size_t i = first; i < last;) {
        const double pixel = columnOf(entries[i].timeSeconds);
        const std::size_t end = static_cast<std::size_t>(
            std::partition_point(entries.begin() + static_cast<std::ptrdiff_t>(i),
                                 entries.begin() + static_cast<std::ptrdiff_t>(last),
                                 [&](const TimedRecord& e) { return columnOf(e.timeSeconds) <= pixel; }) -
            entries.begin());
        const ColumnExtremes run = extremesOf(column, i, end);
        i = end;
        if (!run.any) continue;
        // Passes closer together than a column are one stroke there: the
        // column is inked from its lowest to its highest value either way.
        const double t = entries[run.first].timeSeconds;
        if (drawnColumn && t - previousTime > passGapSeconds) breakLine((t + previousTime) / 2);
        std::array<std::size_t, 4> picks = {run.first, run.low, run.high, run.last};
        std::sort(picks.begin(), picks.end());
        for (std::size_t k = 0; k < picks.size(); ++k)
            if (k == 0 || picks[k] != picks[k - 1]) emit(picks[k]);
        // Inside the range: the points before and after it are drawn only
        // for the lines to the edges.
        if (pixel >= 0 && pixel < columns) {
            out.minValue = drawnAny ? std::min(out.minValue, run.lowValue) : run.lowValue;
            out.maxValue = drawnAny ? std::max(out.maxValue, run.highValue) : run.highValue;
            drawnAny = true;
        }
        previousTime = entries[run.last].timeSeconds;
        drawnColumn = true;
    }
    return out;
}

}  // namespace kavrell
