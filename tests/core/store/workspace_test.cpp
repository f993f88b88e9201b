// SPDX-License-Identifier: GPL-3.0-or-later
// The Workspace: channel table, record stores and counts, and the lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/test_support.h"
#include "core/decode/decoder.h"
#include "core/store/workspace.h"

using namespace kavrell;

namespace {

// One row of the expected channel table. The test looks the row up by its number through ChannelAt
// and compares group, caption, unit and format with what InfoOf returns.
struct ChannelCase {
    int number;
    ChannelGroup group;
    const char* caption;
    const char* unit;
    DisplayFormat format;
};

// A parameterised fixture: each ChannelCase given to INSTANTIATE_TEST_SUITE_P runs as a test of
// its own.
class ChannelTableTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelTableTest, HoldsGroupCaptionUnitAndFormat) {
    const auto& c = GetParam();
    // The channel is found by number, so a table that shifts one channel shows up here as a wrong
    // caption or group.
    const ChannelInfo& info = InfoOf(ChannelAt(c.number));
    EXPECT_EQ(info.group, c.group);
    EXPECT_STREQ(info.caption, c.caption);
    EXPECT_STREQ(info.unit, c.unit);
    EXPECT_EQ(info.format, c.format);
}

using G = ChannelGroup;
using F = DisplayFormat;
// There are 21 rows, numbers 0 to 20, and each test is named "Channel" plus its number, for
// example Channel14 for the Spare "Dummy" row, the only one with format None. The caption and unit
// strings are compared exactly, spaces included, as in the " " unit of channel 0.
INSTANTIATE_TEST_SUITE_P(
    AllChannels, ChannelTableTest,
    testing::Values(
        ChannelCase{0, G::Health, "frame number", " ", F::Plain},
        ChannelCase{1, G::Health, "Battery Volts", "V", F::Fixed2},
        ChannelCase{2, G::Health, "System Curr", "mA", F::Fixed2}, ChannelCase{3, G::Health, "Temp -Z", "C", F::Fixed1},
        ChannelCase{4, G::Health, "Temp +Z", "C", F::Fixed1}, ChannelCase{5, G::Health, "Temp core", "C", F::Fixed1},
        ChannelCase{6, G::Cpu, "Orbit Number", "", F::Plain}, ChannelCase{7, G::Cpu, "Minute", "", F::Plain},
        ChannelCase{8, G::Cpu, "Coil cmd", "", F::Plain}, ChannelCase{9, G::Cpu, "Orbits left", "", F::Plain},
        ChannelCase{10, G::Cpu, "WOD rate", "", F::Plain}, ChannelCase{11, G::Cpu, "POSITS", "", F::Plain},
        ChannelCase{12, G::Cpu, "safe pow ecl.", "", F::Plain}, ChannelCase{13, G::Cpu, "CMD RX", "", F::Plain},
        ChannelCase{14, G::Spare, "Dummy", "C", F::None}, ChannelCase{15, G::Psk, "frame number", "", F::Plain},
        ChannelCase{16, G::Psk, "PSK detection", "%", F::Plain},
        ChannelCase{17, G::Psk, "AGC operation", "dBm", F::Fixed1},
        ChannelCase{18, G::Psk, "Supply Volts", "V", F::Fixed1}, ChannelCase{19, G::Psk, "PA Curr", "mA", F::Fixed1},
        ChannelCase{20, G::Psk, "PA Temp", "C", F::Fixed1}),
    [](const testing::TestParamInfo<ChannelCase>& info) { return "Channel" + std::to_string(info.param.number); });

// The group bounds: Health 0–5, Cpu 6–13 and Psk 15–20. Channel 14, the Spare one, sits between
// Cpu and Psk, and its bounds are not checked here.
TEST(ChannelTable, GroupsSpanTheirChannels) {
    EXPECT_EQ(ChannelNumber(FirstChannel(G::Health)), 0);
    EXPECT_EQ(ChannelNumber(LastChannel(G::Health)), 5);
    EXPECT_EQ(ChannelNumber(FirstChannel(G::Cpu)), 6);
    EXPECT_EQ(ChannelNumber(LastChannel(G::Cpu)), 13);
    EXPECT_EQ(ChannelNumber(FirstChannel(G::Psk)), 15);
    EXPECT_EQ(ChannelNumber(LastChannel(G::Psk)), 20);
    // Every channel lies in the run of its group.
    for (const Channel c : kAllChannels) {
        // ChannelsOf gives the run of a group's channels. Each channel in kAllChannels, Spare
        // included, must be found in the run of the group that GroupOf reports for it.
        const std::span<const Channel> run = ChannelsOf(GroupOf(c));
        EXPECT_NE(std::find(run.begin(), run.end(), c), run.end()) << ChannelNumber(c);
    }
}

TEST(ChannelTable, FormatsValuesByDisplayFormat) {
    EXPECT_EQ(FormatChannelValue(Channel::HealthFrame, 123, '.'), "123");
    EXPECT_EQ(FormatChannelValue(Channel::BatteryVolts, 7.456, ','), "7,46");
    EXPECT_EQ(FormatChannelValue(Channel::TempMinusZ, 323.17962, '.'), "323.2");
    EXPECT_EQ(FormatChannelValue(Channel::CmdRx, 115, '.'), "115");
    EXPECT_EQ(FormatChannelValue(Channel::AgcOperation, -92.732, '.'), "-92.7");
}

// Builds a health record with a fixed frame and bits. When UtcFromTimeText yields no time, as for
// "t1", the text is kept in timeText so that timeText(n) reads it back.
FrameRecord HealthRecord(const std::string& time, double volts) {
    FrameRecord r;
    r.time = UtcFromTimeText(time);
    if (!r.time) r.timeText = time;
    r.frame = "T#001,745,032,156,170,121,00000000";
    r.digipeater = std::string(kDigipeaterOff);
    r.bits = "00000000";
    // Only HealthFrame and BatteryVolts are written; every other channel of the record stays
    // unwritten, which the isWritten checks below rely on.
    r.setValue(Channel::HealthFrame, 1);
    r.setValue(Channel::BatteryVolts, volts);
    return r;
}

// In a fresh workspace the statistics line is empty, not "T: 0 …", the raw line list reads "" at
// both ends, and the selected channel is HealthFrame.
TEST(Workspace, StartsEmpty) {
    Workspace ws;
    EXPECT_EQ(ws.HealthCount(), 0);
    EXPECT_EQ(ws.CpuCount(), 0);
    EXPECT_EQ(ws.PskCount(), 0);
    EXPECT_EQ(ws.StatisticsLine(), "");
    EXPECT_EQ(ws.RawLineList.first(), "");
    EXPECT_EQ(ws.RawLineList.last(), "");
    EXPECT_EQ(ws.SelectedChannel, Channel::HealthFrame);
}

// AddRecord returns the new count of that group's store. Counts are kept per group, so the first
// Psk record gets 1 after two Health records. The statistics line reads health, cpu and psk counts
// in that order.
TEST(Workspace, CountFrameNumbersRecordsAndComposesStatistics) {
    Workspace ws;
    EXPECT_EQ(ws.AddRecord(G::Health, HealthRecord("t1", 7.45)), 1);
    EXPECT_EQ(ws.AddRecord(G::Health, HealthRecord("t2", 7.5)), 2);
    EXPECT_EQ(ws.AddRecord(G::Psk, FrameRecord{}), 1);
    EXPECT_EQ(ws.StatisticsLine(), "T: 2 | S: 0 | PSK: 1");

    const RecordStore& s = ws.HealthRecords;
    EXPECT_EQ(s.timeText(2), "t2");
    EXPECT_EQ(s.frameText(2), "T#001,745,032,156,170,121,00000000");
    // The stored digipeater value comes back as the full kDigipeaterOff text.
    EXPECT_EQ(s.digipeaterText(2), "PSAT-1  Digipeater OFF");
    EXPECT_EQ(s.bitsText(2), "00000000");
    EXPECT_DOUBLE_EQ(s.value(2, Channel::BatteryVolts), 7.5);
    EXPECT_TRUE(s.isWritten(2, Channel::BatteryVolts));
    EXPECT_FALSE(s.isWritten(2, Channel::SystemCurrent));
    // An unwritten channel reads 0.0, so only isWritten tells a stored zero apart from no value.
    EXPECT_EQ(s.value(2, Channel::SystemCurrent), 0.0);
}

// Record numbers start at 1. Zero, negative numbers, one past the count and numbers far past it
// all give an empty record: empty texts, a written mask of 0 and values of 0.0.
TEST(Workspace, RecordNumbersOutsideTheCountReadAsEmptyRecords) {
    Workspace ws;
    ws.AddRecord(G::Health, HealthRecord("t1", 7.45));
    for (int n : {0, -1, 2, 10001}) {
        const FrameRecord r = ws.HealthRecords.record(n);
        EXPECT_EQ(r.timeText, "") << n;
        EXPECT_EQ(r.frame, "") << n;
        EXPECT_EQ(r.written, 0u) << n;
        EXPECT_EQ(ws.HealthRecords.value(n, Channel::BatteryVolts), 0.0) << n;
    }
}

// The statistics line always tells the counts: a load that finds nothing
// shows zeros, not the counts of the load before.
TEST(Workspace, ResetRecomposesStatisticsAndNewRecordStartsEmpty) {
    // Before any record the line is empty. After ClearRecords it shows explicit zeros.
    Workspace ws;
    EXPECT_EQ(ws.StatisticsLine(), "");
    ws.AddRecord(G::Health, HealthRecord("old", 7.45));
    ws.AddRecord(G::Cpu, FrameRecord{});
    ws.ClearRecords();
    EXPECT_EQ(ws.HealthCount(), 0);
    EXPECT_EQ(ws.CpuCount(), 0);
    EXPECT_EQ(ws.StatisticsLine(), "T: 0 | S: 0 | PSK: 0");

    // After the clear, numbering restarts at 1 and the new record carries nothing of the cleared
    // one: its time, frame and digipeater are empty and only SystemCurrent is written.
    FrameRecord onlyCurrent;
    onlyCurrent.setValue(Channel::SystemCurrent, 32);
    EXPECT_EQ(ws.AddRecord(G::Health, onlyCurrent), 1);
    const FrameRecord r = ws.HealthRecords.record(1);
    EXPECT_EQ(r.timeText, "");
    EXPECT_EQ(r.frame, "");
    EXPECT_EQ(r.digipeater, "");
    EXPECT_FALSE(r.isWritten(Channel::BatteryVolts));
    EXPECT_EQ(r.value(Channel::BatteryVolts), 0.0);
    EXPECT_DOUBLE_EQ(r.value(Channel::SystemCurrent), 32);
}

// 70,001 records go past 65,535. The returned number, the statistics line and the last record's
// text and value must all keep the full count.
TEST(Workspace, StoresEveryFrameBeyondSixteenBitCounts) {
    Workspace ws;
    for (int i = 1; i <= 70000; ++i) ws.AddRecord(G::Psk, FrameRecord{});
    FrameRecord last;
    last.frame = "W3ADO-5 beacon";
    last.setValue(Channel::PskFrame, 70001);
    EXPECT_EQ(ws.AddRecord(G::Psk, last), 70001);
    EXPECT_EQ(ws.StatisticsLine(), "T: 0 | S: 0 | PSK: 70001");
    EXPECT_EQ(ws.PskRecords.frameText(70001), "W3ADO-5 beacon");
    EXPECT_DOUBLE_EQ(ws.PskRecords.value(70001, Channel::PskFrame), 70001);
}

// A record reads back exactly as it was stored, however its texts and values
// are kept: bits and letters within the frame or texts of their own, values
// that are floats exactly or need a double, and values not written.
TEST(Workspace, StoredRecordsReadBackExactly) {
    // Offset 15 of this frame starts "AbcDef", so substr(15, 6) is solar letters lying inside the
    // frame, and substr(0, 2) is "S#". Bits and letters either point into the frame or, like
    // "XYZ", are texts of their own.
    const std::string frame = "S#012345,10110,AbcDef!";
    const std::string apart = "XYZ";
    struct Case {
        std::string_view bits, solar;
        std::vector<double> values;  // by channel of the group, NaN: not written
    };
    const double nan = std::nan("");
    // The second case holds 0.1, which is not exact as a float, and -0.0, whose sign must survive.
    // It also holds 1e300, beyond float range, 5e-324, the smallest subnormal double, and
    // infinity.
    const Case cases[] = {
        {{}, std::string_view(frame).substr(15, 6), {1234, 56, 1, 0, 1, 1, 0, 83}},
        {apart, std::string_view(frame).substr(15, 6), {0.1, -0.0, 1e300, 5e-324, INFINITY, nan, nan, nan}},
        {std::string_view(frame).substr(0, 2), apart, {nan, nan, nan, nan, nan, nan, nan, 115}},
        {"", "", {nan, nan, nan, nan, nan, nan, nan, nan}},
    };
    // The store is built directly for the Cpu group. ChannelsOf(G::Cpu) holds the eight channels
    // 6–13, matching the eight values in each case.
    RecordStore store(G::Cpu);
    for (const Case& c : cases) {
        RecordView r;
        r.frame = frame;
        r.bits = c.bits;
        r.solar = c.solar;
        // Only the partial time text is given, so time(n) stays empty and timeText(n) returns the
        // partial text unchanged.
        r.partialTime = "2017/05/ : : UTC";
        r.digipeater = Digipeater::Off;
        for (std::size_t i = 0; i < c.values.size(); ++i)
            if (!std::isnan(c.values[i])) r.setValue(ChannelsOf(G::Cpu)[i], c.values[i]);
        store.append(r);
    }
    for (int n = 1; n <= store.count(); ++n) {
        const Case& c = cases[n - 1];
        EXPECT_EQ(store.frameText(n), frame);
        EXPECT_EQ(store.bitsText(n), c.bits) << n;
        EXPECT_EQ(store.solarLetters(n), c.solar) << n;
        EXPECT_EQ(store.timeText(n), "2017/05/ : : UTC");
        EXPECT_FALSE(store.time(n).has_value());
        EXPECT_EQ(store.digipeaterText(n), kDigipeaterOff);
        for (std::size_t i = 0; i < c.values.size(); ++i) {
            const Channel ch = ChannelsOf(G::Cpu)[i];
            EXPECT_EQ(store.isWritten(n, ch), !std::isnan(c.values[i])) << n << " " << i;
            const double v = std::isnan(c.values[i]) ? 0.0 : c.values[i];
            // The sign is checked on its own because -0.0 == 0.0, so EXPECT_EQ alone would not
            // catch a lost sign.
            EXPECT_EQ(std::signbit(store.value(n, ch)), std::signbit(v)) << n << " " << i;
            EXPECT_EQ(store.value(n, ch), v) << n << " " << i;
        }
    }
}

// A record's frame stays readable wherever its line goes: appended with the
// lines after a workspace's own, or taken without its lines.
TEST(Workspace, FramesKeptInRawLinesFollowThem) {
    // Each line's frame is the text from "T#" on, and its bits are its last 8 characters.
    const std::string lines[] = {"20170520140000,PSAT>APRSON,ARISS:T#001,745,032,156,170,121,00000000",
                                 "20170520140100,PSAT>APRSON,ARISS:T#002,745,032,156,170,121,00000001"};
    Workspace ws;
    DecodeLine(ws, lines[0]);
    Workspace withLines, recordsOnly;
    // Both donor workspaces decode the second line. AppendDecoded brings records and raw lines,
    // while AppendRecords brings records only, so ws ends with 3 health records but 2 raw lines.
    for (Workspace* later : {&withLines, &recordsOnly}) DecodeLine(*later, lines[1]);
    ws.AppendDecoded(std::move(withLines));
    ws.AppendRecords(std::move(recordsOnly));
    // The donors are written to after the move. The frames and bits read from ws must still match
    // the lines, including the third record whose line ws never received.
    withLines.RawLineList.append("something else");
    recordsOnly.RawLineList.append("something else");
    ASSERT_EQ(ws.HealthCount(), 3);
    EXPECT_EQ(ws.RawLineList.count(), 2);
    for (int n = 1; n <= 3; ++n) {
        const std::string& line = lines[n == 1 ? 0 : 1];
        EXPECT_EQ(ws.HealthRecords.frameText(n), line.substr(line.find("T#"))) << n;
        EXPECT_EQ(ws.HealthRecords.bitsText(n), line.substr(line.size() - 8)) << n;
    }
}

// The Psk store drops BatteryVolts, a Health channel, and keeps PskFrame.
TEST(Workspace, StoreKeepsOnlyTheChannelsOfItsGroup) {
    Workspace ws;
    FrameRecord r;
    r.setValue(Channel::BatteryVolts, 7.45);
    r.setValue(Channel::PskFrame, 3);
    ws.AddRecord(G::Psk, r);
    EXPECT_FALSE(ws.PskRecords.isWritten(1, Channel::BatteryVolts));
    EXPECT_TRUE(ws.PskRecords.isWritten(1, Channel::PskFrame));
}

std::vector<std::string> Items(const SortedTextList& list) { return list.items(); }

// What a later part decoded, appended, reads as if decoded in order: every
// record across the stores' block boundaries, lists, IGates, statistics.
TEST(Workspace, AppendDecodedReadsAsDecodingInOrder) {
    // IGate names with case variants and exact repeats, picked by i % 7, so insertSortedUnique
    // both adds and refuses entries as the loop runs.
    const std::vector<std::string> igates = {"db0xyz", "OH7RDA", "DB0XYZ", "db0xyz", "ab1", "oh7rda", "AB1"};
    Workspace inOrder, first, later;
    for (int i = 1; i <= 1000; ++i) {
        // Records 1–300 go to first and 301–1000 to later. The same record, raw line and IGate
        // also go to inOrder, which serves as the reference.
        Workspace& part = i <= 300 ? first : later;
        const FrameRecord r = HealthRecord("t" + std::to_string(i), i / 10.0);
        inOrder.AddRecord(G::Health, r);
        part.AddRecord(G::Health, r);
        const std::string line = "line " + std::to_string(i);
        inOrder.RawLineList.append(line);
        part.RawLineList.append(line);
        const std::string& igate = igates[static_cast<std::size_t>(i) % igates.size()];
        inOrder.IGateList.insertSortedUnique(igate);
        part.IGateList.insertSortedUnique(igate);
    }
    first.AddRecord(G::Psk, FrameRecord{});
    inOrder.AddRecord(G::Psk, FrameRecord{});  // the same counts, other order: statistics differ
    // The OloLog texts must come out joined in order, first's then later's.
    first.OloLog = "a\r\n";
    later.OloLog = "b\r\n";
    first.AppendDecoded(std::move(later));

    ASSERT_EQ(first.HealthCount(), 1000);
    for (int n = 1; n <= 1000; ++n) {
        ASSERT_EQ(first.HealthRecords.timeText(n), inOrder.HealthRecords.timeText(n)) << n;
        ASSERT_EQ(first.HealthRecords.value(n, Channel::BatteryVolts),
                  inOrder.HealthRecords.value(n, Channel::BatteryVolts))
            << n;
        ASSERT_EQ(first.RawLineList.at(n - 1), inOrder.RawLineList.at(n - 1)) << n;
    }
    EXPECT_EQ(Items(first.IGateList), Items(inOrder.IGateList));
    EXPECT_EQ(first.OloLog, "a\r\nb\r\n");
    // The Psk count of 1 came from first; after the merge the statistics show the summed health
    // count with it.
    EXPECT_EQ(first.StatisticsLine(), "T: 1000 | S: 0 | PSK: 1");
    // A later part that counted no frame leaves the statistics as they were.
    Workspace none;
    // A Cpu record is added just before appending an empty workspace, so the line must keep S: 1
    // rather than fall back to counts from elsewhere.
    first.AddRecord(G::Cpu, FrameRecord{});
    first.AppendDecoded(std::move(none));
    EXPECT_EQ(first.StatisticsLine(), "T: 1000 | S: 1 | PSK: 1");
}

// insertSortedUnique refuses only an exact duplicate; case variants such as db0xyz and DB0XYZ are
// both kept, side by side. In the expected order "ab1" comes before "AB_1", and "[TEST]" comes
// after the names starting with letters.
TEST(SortedTextList, IGateListKeepsCaseVariantsNextToEachOther) {
    SortedTextList igates;
    EXPECT_TRUE(igates.insertSortedUnique("OH7RDA"));
    EXPECT_TRUE(igates.insertSortedUnique("db0xyz"));
    EXPECT_TRUE(igates.insertSortedUnique("DB0XYZ"));
    EXPECT_FALSE(igates.insertSortedUnique("db0xyz"));
    EXPECT_TRUE(igates.insertSortedUnique("[TEST]"));
    EXPECT_TRUE(igates.insertSortedUnique("AB_1"));
    EXPECT_TRUE(igates.insertSortedUnique("ab1"));
    EXPECT_EQ(Items(igates), (std::vector<std::string>{"ab1", "AB_1", "db0xyz", "DB0XYZ", "OH7RDA", "[TEST]"}));
}

// insertSorted keeps duplicates. Among entries equal ignoring case, a new one goes after those
// already there, so "dir/B.kss", inserted first, stays ahead of "dir/b.kss".
TEST(SortedTextList, NewEntryGoesAfterEntriesEqualIgnoringCase) {
    SortedTextList files;
    files.insertSorted("dir/B.kss");
    files.insertSorted("dir/a.kss");
    files.insertSorted("dir/b.kss");
    files.insertSorted("dir/a.kss");
    EXPECT_EQ(Items(files), (std::vector<std::string>{"dir/a.kss", "dir/a.kss", "dir/B.kss", "dir/b.kss"}));
    files.clear();
    EXPECT_EQ(files.count(), 0);
}

// A batch sorts its names at once; the order is that of inserting them one
// by one, names equal ignoring case in the order given.
TEST(SortedTextList, AssignSortedEqualsInsertingOneByOne) {
    // (i * 7919) % 101 repeats numbers across the 300 names, and i % 3 picks "A" or "a". Many
    // names are therefore equal ignoring case, and their order depends only on the order given.
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string((i * 7919) % 101);
        names.push_back("dir/" + n + (i % 3 == 0 ? "A" : "a") + ".kss");
    }
    names.push_back("dir/Z.kss");
    names.push_back("dir/z.kss");
    names.push_back("dir/Z.kss");
    SortedTextList oneByOne;
    for (const std::string& n : names) oneByOne.insertSorted(n);
    SortedTextList atOnce;
    // The stale entry must be gone after assignSorted, which replaces the list's contents.
    atOnce.insertSorted("stale.kss");
    atOnce.assignSorted(names);
    EXPECT_EQ(Items(atOnce), Items(oneByOne));
    // After a batch assign, an exact name such as "dir/Z.kss" is still found as a duplicate.
    EXPECT_FALSE(atOnce.insertSortedUnique("dir/Z.kss"));  // the exact names are known
}

// TextList indexes from 0, unlike record numbers. Outside 0..count-1, at reads "", and a non-ASCII
// byte is kept as given.
TEST(TextList, KeepsArrivalOrderAndReadsEmptyOutside) {
    TextList list;
    list.append("first");
    list.append("");
    list.append("last\xB0");
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.first(), "first");
    EXPECT_EQ(list.at(1), "");
    EXPECT_EQ(list.last(), "last\xB0");
    EXPECT_EQ(list.at(3), "");
    EXPECT_EQ(list.at(-1), "");
}

// Entries taken out from the end or the middle, across the list's blocks and
// the runs an appended list brings; the list then grows on as before.
TEST(TextList, EraseKeepsTheOtherEntriesAndTheListGrowsOn) {
    // The entry lengths vary with i % 7, so the entries differ in size.
    const auto text = [](int i) {
        return "entry " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'x');
    };
    struct Case {
        int from;
        int n;
    };
    // The cases cut the tail, almost all of the list, the whole list, a middle span, the single
    // last entry, and a span inside the appended run.
    for (const Case c :
         {Case{1500, 500}, Case{64, 1936}, Case{0, 2000}, Case{700, 100}, Case{1999, 1}, Case{1200, 5}}) {
        TextList list;
        std::vector<std::string> model;
        for (int i = 0; i < 1000; ++i) list.append(text(i)), model.push_back(text(i));
        TextList later;  // a list of its own appended: a second run of blocks
        for (int i = 1000; i < 2000; ++i) later.append(text(i)), model.push_back(text(i));
        // The moved-in list's entries join as a second run after the first 1,000.
        list.append(std::move(later));

        // erasures() rises by exactly one for each erase call, whatever the span.
        const std::uint64_t erasures = list.erasures();
        list.erase(c.from, c.n);
        model.erase(model.begin() + c.from, model.begin() + c.from + c.n);
        EXPECT_EQ(list.erasures(), erasures + 1);
        // After the erase, 300 more entries are appended, and the whole list must match the model
        // entry by entry.
        for (int i = 0; i < 300; ++i) list.append(text(5000 + i)), model.push_back(text(5000 + i));
        ASSERT_EQ(list.count(), static_cast<int>(model.size())) << c.from;
        for (int i = 0; i < list.count(); ++i)
            ASSERT_EQ(list.at(i), model[static_cast<std::size_t>(i)]) << c.from << " " << i;
    }
}

// Runs that repeat the one before them (a file loaded again and again)
// share their texts; the list reads the same, and entries taken out from the
// end (the paste box's) never take an earlier run's texts with them.
TEST(TextList, RepeatedRunsReadTheSameAndEraseKeepsTheRunsBefore) {
    // The text depends on i % 1000 and i % 5, so each run of 1,000 repeats run 0 exactly unless
    // one entry is changed.
    const auto text = [](int i) {
        return "line " + std::to_string(i % 1000) + std::string(static_cast<std::size_t>(i % 5), 'y');
    };
    struct Case {
        const char* name;
        int runs;     // of 1,000 entries each, every one after the first shared
        int changed;  // an entry of the last run that differs, or -1
        int eraseFrom;
    };
    for (const Case c : {Case{"tail of the repeat", 2, -1, 1500}, Case{"the whole repeat", 2, -1, 1000},
                         Case{"into the first run", 2, -1, 600}, Case{"not a repeat", 2, 1700, 1500},
                         Case{"a repeat of a repeat", 4, -1, 3500}, Case{"across repeats", 4, -1, 1200},
                         Case{"all of it", 3, -1, 0}}) {
        SCOPED_TRACE(c.name);
        TextList list;
        std::vector<std::string> model;
        for (int i = 0; i < 1000; ++i) list.append(text(i)), model.push_back(text(i));
        for (int run = 1; run < c.runs; ++run) {
            TextList later;  // a run arrives partly as a list of its own
            for (int i = 1000 * run; i < 1000 * (run + 1); ++i) {
                const std::string t = i == c.changed ? std::string("other") : text(i);
                // The first 400 entries of each run are appended one by one and the remaining 600
                // arrive as a list of their own.
                if (i < 1000 * run + 400) list.append(t);
                else later.append(t);
                model.push_back(t);
            }
            list.append(std::move(later));
            // shareRepeatedRun gets the index where the new run starts. In "not a repeat", entry
            // 1700 is "other", yet the list must still read as the model.
            list.shareRepeatedRun(1000 * run);
        }
        ASSERT_EQ(list.count(), static_cast<int>(model.size()));
        for (int i = 0; i < list.count(); ++i) ASSERT_EQ(list.at(i), model[static_cast<std::size_t>(i)]) << i;
        // Everything from eraseFrom to the end is taken out. The earlier runs must read the same
        // afterwards, and 500 new entries are appended and checked.
        list.erase(c.eraseFrom, list.count() - c.eraseFrom);
        model.resize(static_cast<std::size_t>(c.eraseFrom));
        for (int i = 0; i < 500; ++i) list.append(text(7000 + i)), model.push_back(text(7000 + i));
        ASSERT_EQ(list.count(), static_cast<int>(model.size()));
        for (int i = 0; i < list.count(); ++i) ASSERT_EQ(list.at(i), model[static_cast<std::size_t>(i)]) << i;
    }
}

}  // namespace
