// SPDX-License-Identifier: GPL-3.0-or-later
// Records in time order, and repeated receptions merged into one entry per
// transmission.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/test_support.h"
#include "core/derive/time_index.h"
#include "core/base/utc_time.h"

using namespace kavrell;

namespace {

struct Rec {
    const char* time;
    const char* frame;
};

void Fill(RecordStore& store, const std::vector<Rec>& recs) {
    for (const Rec& r : recs) {
        RecordView v;
        test::SetTime(v, r.time);
        v.frame = r.frame;
        v.setValue(ChannelsOf(store.group())[1], 1);
        store.append(v);
    }
}

double At(const char* time) { return UtcFromTimeText(time)->seconds(); }

TEST(TimeIndex, OrdersByTimeAndSetsAsideRecordsWithoutOne) {
    RecordStore store(ChannelGroup::Health);
    Fill(store, {{"2017/05/20 14:00:10 UTC", "T#2"},
                 {"", "T#3"},
                 {"2017/05/20 14:00:00 UTC", "T#1"},
                 {"2017/05/20 14:00:10 UTC", "T#4"},
                 {"2017/05/20 14:00:0", "T#5"}});
    TimeIndex index;
    index.rebuild(store, false);
    std::vector<int> order;
    for (const TimedRecord& e : index.entries()) order.push_back(e.record);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 4}));  // equal times keep the store's order
    EXPECT_EQ(index.untimed(), (std::vector<int>{2, 5}));
    EXPECT_EQ(index.nearest(At("2017/05/20 14:00:04 UTC")), 0);
    EXPECT_EQ(index.nearest(At("2017/05/20 14:00:05 UTC")), 0);  // a tie goes to the earlier
    EXPECT_EQ(index.nearest(At("2017/05/20 14:00:06 UTC")), 1);
    EXPECT_EQ(index.nearest(At("2017/05/21 00:00:00 UTC")), 2);
}

struct MergeCase {
    const char* name;
    ChannelGroup secondGroup;
    const char* secondTime;
    const char* secondFrame;
    int entries;  // of the first record's group
    int receptionsOfFirst;
};

class MergeRule : public testing::TestWithParam<MergeCase> {};

// A frame heard at 14:00:00, then a second reception.
TEST_P(MergeRule, MergesTheSameFrameOfOneGroupWithin30Seconds) {
    const MergeCase& c = GetParam();
    Workspace ws;
    Fill(ws.HealthRecords, {{"2017/05/20 14:00:00 UTC", "T#100,812,048,160,185,125,00100100"}});
    Fill(ws.store(c.secondGroup), {{c.secondTime, c.secondFrame}});
    TimeIndex merged;
    merged.rebuild(ws.HealthRecords, true);
    ASSERT_EQ(static_cast<int>(merged.entries().size()), c.entries);
    EXPECT_EQ(merged.entries()[0].receptions, c.receptionsOfFirst);
    EXPECT_EQ(merged.entries()[0].timeSeconds, At("2017/05/20 14:00:00 UTC"));

    // Without merging, and built record by record as a live session does,
    // the same result.
    TimeIndex plain;
    plain.rebuild(ws.HealthRecords, false);
    EXPECT_EQ(plain.entries().size() + plain.untimed().size(), static_cast<std::size_t>(ws.HealthCount()));
    RecordStore growing(ChannelGroup::Health);
    TimeIndex live;
    live.rebuild(growing, true);
    for (int n = 1; n <= ws.HealthCount(); ++n) {
        growing.append(ws.HealthRecords.record(n).view());
        live.extend(growing);
    }
    ASSERT_EQ(live.entries().size(), merged.entries().size());
    EXPECT_EQ(live.entries()[0].receptions, c.receptionsOfFirst);
}

const char* const kFrame = "T#100,812,048,160,185,125,00100100";
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeRule,
    testing::Values(
        MergeCase{"same frame 29 s later", ChannelGroup::Health, "2017/05/20 14:00:29 UTC", kFrame, 1, 2},
        MergeCase{"same frame 30 s later", ChannelGroup::Health, "2017/05/20 14:00:30 UTC", kFrame, 1, 2},
        MergeCase{"same frame 31 s later", ChannelGroup::Health, "2017/05/20 14:00:31 UTC", kFrame, 2, 1},
        // Times with milliseconds (KISS, SatNOGS, live): the window is measured in them.
        MergeCase{"same frame 30.000 s later", ChannelGroup::Health, "2017/05/20 14:00:30.000 UTC", kFrame, 1, 2},
        MergeCase{"same frame 30.001 s later", ChannelGroup::Health, "2017/05/20 14:00:30.001 UTC", kFrame, 2, 1},
        MergeCase{"same frame 30.9 s later", ChannelGroup::Health, "2017/05/20 14:00:30.900 UTC", kFrame, 2, 1},
        MergeCase{"other frame 5 s later", ChannelGroup::Health, "2017/05/20 14:00:05 UTC",
                  "T#100,812,048,160,185,125,00100101", 2, 1},
        MergeCase{"same text, other group", ChannelGroup::Cpu, "2017/05/20 14:00:05 UTC", kFrame, 1, 1},
        MergeCase{"same frame without a time", ChannelGroup::Health, "", kFrame, 1, 1}),
    [](const testing::TestParamInfo<MergeCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(MergeRule, TheWindowRunsFromTheEarliestReception) {
    // Receptions at 0, 20 and 40 s: the third is 40 s after the first, so
    // it is a new transmission, though only 20 s after the second.
    RecordStore store(ChannelGroup::Health);
    Fill(store, {{"2017/05/20 14:00:00 UTC", kFrame},
                 {"2017/05/20 14:00:20 UTC", kFrame},
                 {"2017/05/20 14:00:40 UTC", kFrame},
                 {"2017/05/20 14:00:41 UTC", "T#101,812,048,160,185,125,00100100"}});
    TimeIndex index;
    index.rebuild(store, true);
    ASSERT_EQ(index.entries().size(), 3u);
    EXPECT_EQ(index.entries()[0].receptions, 2);
    EXPECT_EQ(index.entries()[1].record, 3);
    EXPECT_EQ(index.entries()[2].record, 4);
}

// Entries as "record x receptions", in order.
std::vector<std::string> Summary(const TimeIndex& index) {
    std::vector<std::string> out;
    for (const TimedRecord& e : index.entries())
        out.push_back(std::to_string(e.record) + "x" + std::to_string(e.receptions));
    return out;
}

// The index a live session builds, record by record.
TimeIndex BuiltLive(const RecordStore& store) {
    RecordStore growing(store.group());
    TimeIndex live;
    live.rebuild(growing, true);
    for (int n = 1; n <= store.count(); ++n) {
        growing.append(store.record(n).view());
        live.extend(growing);
    }
    return live;
}

TEST(MergeRule, AFrameHeardAgainAfterItsWindowStartsATransmissionThatTakesItsOwnRepeats) {
    RecordStore store(ChannelGroup::Health);
    Fill(store, {{"2017/05/20 14:00:00 UTC", kFrame},   // 1: a transmission
                 {"2017/05/20 14:00:31 UTC", kFrame},   // 2: 31 s later, a new one
                 {"2017/05/20 14:00:45 UTC", kFrame},   // 3: a repeat of 2, not of 1
                 {"2017/05/20 14:01:01 UTC", kFrame},   // 4: 30 s after 2, a repeat of it
                 {"2017/05/20 14:01:02 UTC", kFrame},   // 5: 31 s after 2, new
                 {"2017/05/20 14:01:02 UTC", "T#9"}});  // 6: another frame at the same time
    TimeIndex index;
    index.rebuild(store, true);
    EXPECT_EQ(Summary(index), (std::vector<std::string>{"1x1", "2x3", "5x1", "6x1"}));
    EXPECT_EQ(Summary(BuiltLive(store)), Summary(index));
}

// A burst of one second, as a log of many stations or a KISS log with one
// metadata frame gives it: 600 frames, frame i heard i % 3 + 1 times, the
// repeats in later rounds through the burst.
TEST(MergeRule, ABurstOfOneTimeKeepsDistinctFramesAndCountsEachOnesRepeats) {
    constexpr int kFrames = 600;
    constexpr const char* kBurstTime = "2017/05/20 14:00:00 UTC";
    RecordStore store(ChannelGroup::Health);
    std::vector<Rec> recs;
    std::vector<std::string> frames;
    for (int i = 0; i < kFrames; ++i) frames.push_back("T#" + std::to_string(i) + ",812,048,160,185,125,00100100");
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kFrames; ++i) {
            if (i % 3 >= round) recs.push_back({kBurstTime, frames[static_cast<std::size_t>(i)].c_str()});
        }
    }
    Fill(store, recs);
    TimeIndex index;
    index.rebuild(store, true);
    std::vector<std::string> expected;
    for (int i = 0; i < kFrames; ++i) expected.push_back(std::to_string(i + 1) + "x" + std::to_string(i % 3 + 1));
    EXPECT_EQ(Summary(index), expected);
    EXPECT_EQ(Summary(BuiltLive(store)), expected);
}

// The merge rule read literally, one record at a time in time order (equal
// times in the store's order): a record joins the transmission of its frame
// whose earliest reception is at most 30 s before it, if there is one.
std::vector<std::string> MergedByTheRule(const RecordStore& store) {
    struct Transmission {
        UtcMs first;
        int record;
        int receptions;
    };
    std::vector<std::pair<UtcMs, int>> timed;
    for (int n = 1; n <= store.count(); ++n)
        if (const auto t = store.time(n)) timed.push_back({*t, n});
    std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Transmission> kept;
    for (const auto& [t, n] : timed) {
        const auto joined = std::find_if(kept.begin(), kept.end(), [&](const Transmission& x) {
            return store.frameText(x.record) == store.frameText(n) && t.ms - x.first.ms <= kRepeatWindowMs;
        });
        if (joined != kept.end()) ++joined->receptions;
        else kept.push_back({t, n, 1});
    }
    std::vector<std::string> out;
    for (const Transmission& x : kept) out.push_back(std::to_string(x.record) + "x" + std::to_string(x.receptions));
    return out;
}

// Logs of a few frames heard again and again over minutes, in order and
// shuffled, with records without a time among them.
TEST(MergeRule, TheIndexAgreesWithTheRuleOnMixedLogs) {
    std::mt19937 random(11);
    for (int log = 0; log < 300; ++log) {
        const int frames = 1 + static_cast<int>(random() % 6), spreadSeconds = 1 + static_cast<int>(random() % 240);
        const bool inOrder = log % 2 == 0;
        std::vector<std::string> times, texts;
        for (int i = 0, t = 0; i < 120; ++i) {
            t = inOrder ? t + static_cast<int>(random() % 8) : static_cast<int>(random() % spreadSeconds);
            char time[32];
            std::snprintf(time, sizeof time, "2017/05/20 14:%02d:%02d UTC", t / 60 % 60, t % 60);
            times.push_back(random() % 40 == 0 ? "" : time);
            texts.push_back("T#" + std::to_string(random() % static_cast<unsigned>(frames)));
        }
        std::vector<Rec> recs;
        for (std::size_t i = 0; i < times.size(); ++i) recs.push_back({times[i].c_str(), texts[i].c_str()});
        RecordStore store(ChannelGroup::Health);
        Fill(store, recs);
        TimeIndex index;
        index.rebuild(store, true);
        ASSERT_EQ(Summary(index), MergedByTheRule(store)) << "log " << log;
        if (inOrder) {
            ASSERT_EQ(Summary(BuiltLive(store)), Summary(index)) << "log " << log;
        }
    }
}

// Quiet minutes of a few frames and bursts of dozens of distinct frames,
// each heard twice, by turns: however many transmissions are open at once,
// the index agrees with the rule, built at once or live.
TEST(MergeRule, BurstsOfManyFramesBetweenQuietMinutesFollowTheRule) {
    std::vector<int> times;
    std::vector<std::string> texts;
    int t = 0;
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 30; ++i, t += 7) {  // quiet: three frames in turn
            times.push_back(t);
            texts.push_back("T#" + std::to_string(i % 3));
        }
        const int burst = 10 + round * 15;  // 10 to 55 frames within a few seconds
        for (int heard = 0; heard < 2; ++heard)
            for (int i = 0; i < burst; ++i) {
                times.push_back(t + heard * 20 + i / 10);
                texts.push_back("S#" + std::to_string(round) + "-" + std::to_string(i));
            }
        t += 40;
    }
    std::vector<std::string> stamps;
    for (const int s : times) {
        char time[32];
        std::snprintf(time, sizeof time, "2017/05/20 %02d:%02d:%02d UTC", 14 + s / 3600, s / 60 % 60, s % 60);
        stamps.push_back(time);
    }
    std::vector<Rec> recs;
    for (std::size_t i = 0; i < stamps.size(); ++i) recs.push_back({stamps[i].c_str(), texts[i].c_str()});
    RecordStore store(ChannelGroup::Health);
    Fill(store, recs);
    TimeIndex index;
    index.rebuild(store, true);
    EXPECT_EQ(Summary(index), MergedByTheRule(store));
    EXPECT_EQ(Summary(BuiltLive(store)), Summary(index));
}

TEST(TimeIndex, ALeapSecondSortsBetween235959AndMidnight) {
    RecordStore store(ChannelGroup::Health);
    Fill(store, {{"2017/01/01 00:00:00 UTC", "T#3"},
                 {"2016/12/31 23:59:60 UTC", "T#2"},
                 {"2016/12/31 23:59:59 UTC", "T#1"},
                 {"2016/12/30 23:59:60 UTC", "T#0"},  // no leap second that day
                 {"2016/12/31 23:59:60 UTC", "T#2"}});
    TimeIndex index;
    index.rebuild(store, false);
    std::vector<int> order;
    for (const TimedRecord& e : index.entries()) order.push_back(e.record);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 5, 1}));
    EXPECT_EQ(index.untimed(), std::vector<int>{4});
    index.rebuild(store, true);
    EXPECT_EQ(Summary(index), (std::vector<std::string>{"3x1", "2x2", "1x1"}));
}

TEST(TimeIndex, AnOlderRecordAppendedLiveReordersEverything) {
    RecordStore store(ChannelGroup::Health);
    Fill(store, {{"2017/05/20 14:00:00 UTC", "T#1"}, {"2017/05/20 14:10:00 UTC", "T#2"}});
    TimeIndex index;
    index.rebuild(store, false);
    Fill(store, {{"2017/05/20 14:05:00 UTC", "T#3"}, {"", "T#4"}});
    index.extend(store);
    ASSERT_EQ(index.entries().size(), 3u);
    EXPECT_EQ(index.entries()[1].record, 3);
    EXPECT_EQ(index.untimed(), std::vector<int>{4});
    EXPECT_EQ(index.recordsRead(), 4);
}

}  // namespace
