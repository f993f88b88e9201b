// SPDX-License-Identifier: GPL-3.0-or-later
// What a plot or chart draws: breaks between passes, dense data reduced per
// pixel column without losing a column's extremes, and a table's rows shared
// out over pixel columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <cmath>
#include <random>

#include "tests/test_support.h"
#include "core/derive/plot_reduction.h"
#include "core/base/utc_time.h"

using namespace kavrell;

namespace {

constexpr double kStart = 1495238400;  // 2017-05-20 00:00:00 UTC

// Health records at the given offsets from kStart with battery volts `volts(i)`.
template <typename Volts>
RecordStore Store(const std::vector<double>& offsets, Volts volts) {
    RecordStore store(ChannelGroup::Health);
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::string time = IsoUtcText(kStart + offsets[i]);
        // ISO back into the record's own form.
        std::string t = time.substr(0, 10) + " " + time.substr(11, 8) + " UTC";
        std::replace(t.begin(), t.begin() + 10, '-', '/');
        RecordView r;
        test::SetTime(r, t);
        r.frame = "T#";
        r.setValue(Channel::BatteryVolts, volts(static_cast<int>(i)));
        store.append(r);
    }
    return store;
}

int Breaks(const DrawnSeries& s) {
    return static_cast<int>(std::count_if(s.values.begin(), s.values.end(), [](double v) { return std::isnan(v); }));
}

TEST(PlotReduction, BreaksTheLineBetweenPasses) {
    // Two passes of ten records 30 s apart, 90 minutes between them; and two
    // records exactly 10 minutes apart, which stay joined.
    std::vector<double> t;
    for (int i = 0; i < 10; ++i) t.push_back(i * 30);
    for (int i = 0; i < 10; ++i) t.push_back(5400 + i * 30);
    t.push_back(5400 + 270 + 600);
    const RecordStore store = Store(t, [](int i) { return 7.0 + i * 0.01; });
    TimeIndex index;
    index.rebuild(store, false);
    for (const int columns : {1000, 3}) {  // every point, and reduced
        const DrawnSeries s = ReduceForDrawing(index, store, Channel::BatteryVolts, kStart, kStart + 7000, columns);
        EXPECT_EQ(Breaks(s), 1) << columns;
        const auto gap = std::find_if(s.values.begin(), s.values.end(), [](double v) { return std::isnan(v); });
        const std::size_t at = static_cast<std::size_t>(gap - s.values.begin());
        EXPECT_GT(s.times[at], kStart + 270);
        EXPECT_LT(s.times[at], kStart + 5400);
        EXPECT_DOUBLE_EQ(s.minValue, 7.0);
        EXPECT_DOUBLE_EQ(s.maxValue, 7.2);
    }
}

// The line breaks where records are more than ten minutes apart: 599 and
// 600 s stay joined, 601 s is a new pass; drawn point by point and reduced.
TEST(PlotReduction, TheBreakComesAfterTenMinutesExactly) {
    const struct {
        double gapSeconds;
        int breaks;
    } cases[] = {{599, 0}, {600, 0}, {601, 1}};
    for (const auto& c : cases) {
        const RecordStore store = Store({0, 30, 60, 60 + c.gapSeconds, 90 + c.gapSeconds}, [](int) { return 7.0; });
        TimeIndex index;
        index.rebuild(store, false);
        for (const int columns : {1000, 2}) {
            const DrawnSeries s = ReduceForDrawing(index, store, Channel::BatteryVolts, kStart, kStart + 700, columns);
            EXPECT_EQ(Breaks(s), c.breaks) << c.gapSeconds << " s, " << columns << " columns";
        }
    }
}

TEST(PlotReduction, KeepsOnePointBeyondEachEndAndFitsOnlyTheRange) {
    const RecordStore store = Store({0, 100, 200, 300, 400}, [](int i) { return i * 1.0; });
    TimeIndex index;
    index.rebuild(store, false);
    const DrawnSeries s = ReduceForDrawing(index, store, Channel::BatteryVolts, kStart + 150, kStart + 250, 800);
    EXPECT_EQ(s.times, (std::vector<double>{kStart + 100, kStart + 200, kStart + 300}));
    EXPECT_EQ(s.minValue, 2);
    EXPECT_EQ(s.maxValue, 2);
    const DrawnSeries none = ReduceForDrawing(index, store, Channel::BatteryVolts, kStart + 1000, kStart + 2000, 800);
    EXPECT_GT(none.minValue, none.maxValue);  // nothing inside to fit to
}

TEST(PlotReduction, DenseDataKeepsEachColumnsExtremesWhateverTheZoomPath) {
    // 20,000 records a second apart (no gaps) of noise, drawn 100 columns wide.
    std::vector<double> t(20000);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i);
    std::mt19937 random(7);
    std::vector<double> volts(t.size());
    for (double& v : volts) v = std::uniform_real_distribution<double>(6, 9)(random);
    const RecordStore store = Store(t, [&](int i) { return volts[static_cast<std::size_t>(i)]; });
    TimeIndex index;
    index.rebuild(store, false);
    const double from = kStart + 1000, to = kStart + 19000;
    const int columns = 100;
    const DrawnSeries s = ReduceForDrawing(index, store, Channel::BatteryVolts, from, to, columns);
    EXPECT_LE(s.times.size(), 4u * (columns + 2));
    EXPECT_EQ(Breaks(s), 0);
    EXPECT_TRUE(std::is_sorted(s.times.begin(), s.times.end()));
    // Per column, the drawn extremes are the data's extremes.
    const double width = (to - from) / columns;
    for (int c = 0; c < columns; ++c) {
        const double lo = from + c * width, hi = lo + width;
        double dataMin = 1e9, dataMax = -1e9, drawnMin = 1e9, drawnMax = -1e9;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (kStart + t[i] >= lo && kStart + t[i] < hi)
                dataMin = std::min(dataMin, volts[i]), dataMax = std::max(dataMax, volts[i]);
        for (std::size_t i = 0; i < s.times.size(); ++i)
            if (s.times[i] >= lo && s.times[i] < hi)
                drawnMin = std::min(drawnMin, s.values[i]), drawnMax = std::max(drawnMax, s.values[i]);
        ASSERT_EQ(drawnMin, dataMin) << c;
        ASSERT_EQ(drawnMax, dataMax) << c;
    }
    // Reached by zooming in from everything, or straight away: the same points.
    ReduceForDrawing(index, store, Channel::BatteryVolts, kStart, kStart + 20000, columns);
    const DrawnSeries again = ReduceForDrawing(index, store, Channel::BatteryVolts, from, to, columns);
    EXPECT_EQ(again.times, s.times);
    EXPECT_EQ(again.values, s.values);
}

// The rule taken one point at a time: a column's first, smallest, largest
// and last written point, the line broken where a pass gap meets a new
// column, the range's extremes of the points inside it.
DrawnSeries OneByOne(const TimeIndex& index, const std::vector<double>& column, double from, double to, int columns) {
    DrawnSeries out;
    const auto& entries = index.entries();
    const std::size_t first = index.lowerBound(from) > 0 ? index.lowerBound(from) - 1 : 0;
    const std::size_t last = std::min(index.upperBound(to) + 1, entries.size());
    const double width = (to - from) / columns;
    const auto columnOf = [&](double t) {
        return t < from ? -1.0 : t > to ? columns : std::min(std::floor((t - from) / width), columns - 1.0);
    };
    ColumnExtremes run;
    double runColumn = 0, previous = 0;
    bool any = false;
    const auto close = [&] {
        std::array<std::size_t, 4> picks = {run.first, run.low, run.high, run.last};
        std::sort(picks.begin(), picks.end());
        for (std::size_t k = 0; k < 4; ++k) {
            if (k > 0 && picks[k] == picks[k - 1]) continue;
            out.times.push_back(entries[picks[k]].timeSeconds);
            out.values.push_back(column[picks[k]]);
            out.entries.push_back(static_cast<long>(picks[k]));
        }
    };
    for (std::size_t i = first; i < last; ++i) {
        const double t = entries[i].timeSeconds, v = column[i];
        if (std::isnan(v)) continue;
        if (t >= from && t <= to) {
            out.minValue = any ? std::min(out.minValue, v) : v;
            out.maxValue = any ? std::max(out.maxValue, v) : v;
            any = true;
        }
        if (run.any && columnOf(t) != runColumn) {
            close();
            if (t - previous > 600) {  // ten minutes
                out.times.push_back((t + previous) / 2);
                out.values.push_back(std::numeric_limits<double>::quiet_NaN());
                out.entries.push_back(-1);
            }
            run = {};
        }
        if (!run.any) runColumn = columnOf(t);
        run.add(i, v);
        previous = t;
    }
    if (run.any) close();
    return out;
}

// The same bits: a NaN is a NaN, -0 is not 0.
std::vector<std::uint64_t> Bits(const std::vector<double>& values) {
    std::vector<std::uint64_t> bits;
    for (const double v : values) bits.push_back(std::isnan(v) ? 1 : std::bit_cast<std::uint64_t>(v));
    return bits;
}

TEST(PlotReduction, DenseDataDrawsWhatTheRuleTakesPointByPoint) {
    // Passes of 40 records 10 s apart, 2 hours between them; values of a
    // few kinds so that extremes repeat, with 0 and -0, an infinity, and
    // records without the channel.
    std::vector<double> t;
    for (int i = 0; i < 4000; ++i) t.push_back(i / 40 * 7200 + i % 40 * 10);
    const RecordStore store = Store(t, [](int) { return 1.0; });
    TimeIndex index;
    index.rebuild(store, false);
    std::mt19937 random(11);
    const double kinds[] = {0.0, -0.0, 1.5, -2.0, 3.25, INFINITY, std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> column(t.size());
    for (double& v : column) v = kinds[random() % 7];
    struct Row {
        double from, to;  // seconds after kStart
        int columns;
    };
    std::vector<Row> table = {
        {0, 720000, 7},        // many passes a column
        {0, 720000, 150},      // about one pass a column
        {3605, 150000.5, 61},  // bounds between records, one beyond each kept
        {7200, 7590, 8},       // one pass, columns of a few records
        {-5000, 800000, 999},  // wider than the records
    };
    // Three records in one column, and one beyond each end that is drawn
    // but not fitted to.
    for (int pass = 0; pass < 20; ++pass) table.push_back({pass * 7200 + 105.0, pass * 7200 + 135.0, 1});
    for (const Row& row : table) {
        const double from = kStart + row.from, to = kStart + row.to;
        const DrawnSeries s = ReduceForDrawing(index, column, from, to, row.columns);
        const DrawnSeries expected = OneByOne(index, column, from, to, row.columns);
        EXPECT_EQ(s.times, expected.times) << row.from << " " << row.columns;
        EXPECT_EQ(Bits(s.values), Bits(expected.values)) << row.from << " " << row.columns;
        EXPECT_EQ(s.entries, expected.entries) << row.from << " " << row.columns;
        EXPECT_EQ(Bits({s.minValue, s.maxValue}), Bits({expected.minValue, expected.maxValue})) << row.from;
    }
}

TEST(PlotReduction, TableRowsShareThePixelColumnsEvenly) {
    struct Row {
        int rows, pixels;
        std::vector<std::pair<int, int>> spans;
    };
    std::vector<Row> table = {
        {3, 10, {{0, 1}, {1, 2}, {2, 3}}},           // one column a row
        {4, 4, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}},    // exactly as wide
        {10, 4, {{0, 2}, {2, 5}, {5, 7}, {7, 10}}},  // gathered, none empty
        {0, 5, {}},
    };
    for (const Row& row : table) {
        std::vector<std::pair<int, int>> spans;
        for (const RowSpan& s : RowColumns(row.rows, row.pixels)) spans.emplace_back(s.first, s.last);
        EXPECT_EQ(spans, row.spans) << row.rows << " rows, " << row.pixels << " pixels";
    }
}

TEST(PlotReduction, AColumnsExtremesAreItsFirstSmallestAndLargestInOrder) {
    const std::vector<std::optional<double>> cells = {5, {}, 2, 7, 2, 7, {}, {}, 4};
    struct Row {
        int first, last;
        bool any;
        std::size_t low, high, last_;
    };
    std::vector<Row> table = {
        {0, 9, true, 2, 3, 8},  // equal extremes: the first of them
        {1, 3, true, 2, 2, 2},  // an empty cell is left out; one value is both
        {6, 8, false, 0, 0, 0},
        {4, 6, true, 4, 5, 5},
    };
    for (const Row& row : table) {
        const ColumnExtremes e = ExtremesOf(cells, {row.first, row.last});
        EXPECT_EQ(e.any, row.any) << row.first;
        if (!e.any) continue;
        EXPECT_EQ(e.low, row.low) << row.first;
        EXPECT_EQ(e.high, row.high) << row.first;
        EXPECT_EQ(e.last, row.last_) << row.first;
        EXPECT_EQ(e.lowValue, *cells[row.low]) << row.first;
        EXPECT_EQ(e.highValue, *cells[row.high]) << row.first;
    }
}

TEST(PlotReduction, MergedRepeatsAreDrawnOnce) {
    RecordStore store(ChannelGroup::Health);
    for (const char* time : {"2017/05/20 00:00:00 UTC", "2017/05/20 00:00:04 UTC", "2017/05/20 00:01:00 UTC"}) {
        RecordView r;
        test::SetTime(r, time);
        r.frame = "T#100";
        r.setValue(Channel::BatteryVolts, 7.5);
        store.append(r);
    }
    TimeIndex index;
    index.rebuild(store, true);
    const DrawnSeries s = ReduceForDrawing(index, store, Channel::BatteryVolts, kStart, kStart + 3600, 500);
    EXPECT_EQ(s.times, (std::vector<double>{kStart, kStart + 60}));
    EXPECT_EQ(index.entries()[static_cast<std::size_t>(s.entries[0])].receptions, 2);
}

}  // namespace
