// SPDX-License-Identifier: GPL-3.0-or-later
// Live session: frames of a TNC's stream however it is cut, the frames that
// are not ours, the queue during a load, and the recording read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ax25_frames.h"
#include "core/decode/decoder.h"
#include "core/read/loaders.h"
#include "core/read/live_session.h"
#include "files/output/live_recording.h"
#include "files/jsonl_export.h"
#include "tests/test_support.h"

using namespace kavrell;
using namespace kavrell::test;
using namespace std::string_literals;

namespace {

// 2017-05-17 21:23:00.123 UTC
constexpr std::int64_t kT0 = 1495056180123;

// The clock lambda reaches now through this, so a Live must stay where it was made and never be
// copied or moved. Tests move the time of arrival by changing now.
struct Live {
    Workspace ws;
    std::int64_t now = kT0;
    LiveSession session{ws, [this] { return now; }};
};

std::vector<std::string> HealthFrames(const Workspace& ws) {
    std::vector<std::string> out;
    // Record numbers run from 1 up to and including HealthCount.
    for (int n = 1; n <= ws.HealthCount(); ++n) out.emplace_back(ws.HealthRecords.frameText(n));
    return out;
}

// Health frame text whose frame number is 100 + n, so T(1) is frame 101.
std::string T(int n) { return "T#" + std::to_string(100 + n) + ",829,072,934,825,409,00011000"; }

TEST(LiveSession, FramesDecodeWithTheirHeaderAndTimeOfArrival) {
    Live live;
    const std::string stream = KissData(PsatHealth(1)) + KissData(PsatCpu()) + KissData(PsatPsk());
    // feed returns the number of frames it decoded from the bytes given, here all three.
    EXPECT_EQ(live.session.feed(stream), 3u);
    EXPECT_EQ(live.ws.HealthCount(), 1);
    EXPECT_EQ(live.ws.CpuCount(), 1);
    EXPECT_EQ(live.ws.PskCount(), 1);
    // The time of arrival kT0 shows in the time text as whole seconds.
    EXPECT_EQ(live.ws.HealthRecords.timeText(1), "2017/05/17 21:23:00 UTC");
    EXPECT_EQ(live.ws.HealthRecords.frameText(1), T(1));
    EXPECT_EQ(RawLines(live.ws).front(), "20170517212300,PSAT>APRSON,ARISS:" + T(1));
}

TEST(LiveSession, EveryCutOfTheStreamGivesTheSameRecords) {
    // The last frame's information field holds FEND and FESC bytes, so the stream carries escape
    // pairs that some cuts split.
    const std::string stream = KissData(PsatHealth(1)) + KissData(PsatCpu()) + KissData(PsatPsk()) +
                               KissData(UiFrame("PSAT", "APRSON", {"ARISS"},
                                                "T#555,829,072,934,825,409,0001\xC0\xDB"
                                                "00"));
    Live whole;
    whole.session.feed(stream);
    const std::vector<std::string> expected = AllRecords(whole.ws);
    ASSERT_EQ(expected.size(), 4u);
    // Every cut from 1 to size - 1 is tried, including cuts between FESC and the byte it escapes
    // and between one frame's closing FEND and the next frame's opening FEND.
    for (std::size_t cut = 1; cut < stream.size(); ++cut) {
        Live split;
        split.session.feed(std::string_view(stream).substr(0, cut));
        split.session.feed(std::string_view(stream).substr(cut));
        ASSERT_EQ(AllRecords(split.ws), expected) << "cut at " << cut;
    }
    Live bytes;
    // One byte per feed is the finest cut of all.
    for (const char c : stream) bytes.session.feed(std::string_view(&c, 1));
    EXPECT_EQ(AllRecords(bytes.ws), expected);
}

struct StreamCase {
    const char* name;
    std::vector<std::string> writes;
    std::vector<std::string> healthFrames;
};

class LiveStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(LiveStreamTest, OnlyWholeDataFramesAreDecoded) {
    Live live;
    for (const std::string& w : GetParam().writes) live.session.feed(w);
    EXPECT_EQ(HealthFrames(live.ws), GetParam().healthFrames);
}

// Wraps the frame in FENDs behind the given command byte, which lets cases use commands other than
// data.
std::string Kiss(unsigned char command, const std::string& frame) {
    std::string out;
    AppendKissFrame(out, std::string(1, static_cast<char>(command)) + frame);
    return out;
}

// SharedFendBetweenFrames drops the first frame's closing FEND, so the second frame's opening FEND
// ends it. AnyPortNibble uses ports 1 and 15. OtherCommandsIgnored keeps only the data frame, even
// 0x09, which the log reader takes as metadata. OversizeFrameOverSeveralWrites spreads a 600-byte
// frame over three feeds. UnreadableAddressFieldSkipped uses 0x40 bytes, which never carry the end
// bit, and the session skips that frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, LiveStreamTest,
    testing::Values(
        StreamCase{"JunkBeforeAndBetweenFrames",
                   {"noise\r\n" + KissData(PsatHealth(1)) + "\r\nmore noise" + KissData(PsatHealth(2))},
                   {T(1), T(2)}},
        StreamCase{"SharedFendBetweenFrames",
                   {KissData(PsatHealth(1)).substr(0, KissData(PsatHealth(1)).size() - 1) + KissData(PsatHealth(2))},
                   {T(1), T(2)}},
        StreamCase{"AnyPortNibble", {KissData(PsatHealth(1), 1) + KissData(PsatHealth(2), 15)}, {T(1), T(2)}},
        StreamCase{"OtherCommandsIgnored",
                   {Kiss(0x01, PsatHealth(1)) + Kiss(0x09, PsatHealth(2)) + Kiss(0x16, PsatHealth(3)) +
                    Kiss(0xFF, PsatHealth(4)) + KissData(PsatHealth(5))},
                   {T(5)}},
        StreamCase{"OversizeFrameDroppedStreamGoesOn",
                   {KissData(PsatHealth(1)) + KissData(UiFrame("PSAT", "APRSON", {}, std::string(520, 'x'))) +
                    KissData(PsatHealth(2))},
                   {T(1), T(2)}},
        StreamCase{"OversizeFrameOverSeveralWrites",
                   {KissData(PsatHealth(1)) + "\xC0" + std::string(300, '\0'), std::string(300, 'x'),
                    "\xC0" + KissData(PsatHealth(2))},
                   {T(1), T(2)}},
        StreamCase{
            "UnreadableAddressFieldSkipped", {KissData(std::string(30, '\x40')) + KissData(PsatHealth(1))}, {T(1)}}),
    [](const testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

TEST(LiveSession, ConnectionLostMidFrameDropsThePartialFrame) {
    Live live;
    const std::string frame = KissData(PsatHealth(1));
    live.session.feed(frame.substr(0, 20));
    // restart drops the 20 bytes of the half-received frame, as after a lost connection.
    live.session.restart();
    // A TNC that starts its stream without FEND: the bytes before the
    // first FEND are no frame.
    live.session.feed(frame.substr(20) + KissData(PsatHealth(2)));
    EXPECT_EQ(HealthFrames(live.ws), std::vector<std::string>{T(2)});
    // Only the frame decoded after the restart is counted.
    EXPECT_EQ(live.session.counts().frames, 1u);
}

TEST(LiveSession, RecordsAreAppendedAfterEarlierRecords) {
    Live live;
    // A record decoded from a line before the session's first frame stays first.
    DecodeLine(live.ws, "20170101000000,PSAT>APRSON:" + T(9));
    live.session.feed(KissData(PsatHealth(1)));
    EXPECT_EQ(HealthFrames(live.ws), (std::vector<std::string>{T(9), T(1)}));
}

// A load starts the records afresh; the session's frames received so far
// are decoded again after it, then the frames held during it, in order and
// with their times of arrival. The lists keep the session's entries once.
TEST(LiveSession, ALoadKeepsTheSessionsRecordsAndHeldFramesFollowInOrder) {
    Live live;
    live.session.feed(KissData(PsatHealth(1)));
    // From hold until release, feed queues frames instead of decoding them and returns 0.
    live.session.hold();
    live.now += 1000;
    EXPECT_EQ(live.session.feed(KissData(PsatHealth(2)) + KissData(PsatHealth(3))), 0u);
    live.now += 1000;
    live.session.feed(KissData(PsatHealth(4)));
    EXPECT_EQ(live.session.queued(), 3u);
    live.ws.ClearRecords();  // the load
    live.now += 5000;
    // release returns 4: the one frame received before the hold is decoded again, then the three
    // held frames.
    EXPECT_EQ(live.session.release(), 4u);
    EXPECT_EQ(HealthFrames(live.ws), (std::vector<std::string>{T(1), T(2), T(3), T(4)}));
    EXPECT_EQ(live.ws.HealthRecords.timeText(1), "2017/05/17 21:23:00 UTC");
    EXPECT_EQ(live.ws.HealthRecords.timeText(2), "2017/05/17 21:23:01 UTC");
    // Held frames keep the time they arrived, kT0 + 1000 and kT0 + 2000, not the time of the
    // release five seconds later.
    EXPECT_EQ(live.ws.HealthRecords.timeText(4), "2017/05/17 21:23:02 UTC");
    // Four raw lines, not five, show that the session's first frame is not kept twice.
    EXPECT_EQ(live.ws.RawLineList.count(), 4);
    EXPECT_EQ(live.ws.StatisticsLine(), "T: 4 | S: 0 | PSK: 0");
    live.session.feed(KissData(PsatHealth(5)));
    EXPECT_EQ(live.ws.HealthCount(), 5);
}

// A load that is not held (the paste box, a command-line action) is noticed
// at the next frame.
TEST(LiveSession, NextFrameAfterALoadBringsTheSessionsRecordsBack) {
    Live live;
    live.session.feed(KissData(PsatHealth(1)) + KissData(PsatHealth(2)));
    live.ws.ClearRecords();
    DecodeLine(live.ws, "20170101000000,PSAT>APRSON:" + T(9));
    live.session.feed(KissData(PsatHealth(3)));
    // The cleared records are noticed at the next frame. The loaded T(9) stays first, then come
    // the session's T(1) and T(2), then T(3).
    EXPECT_EQ(HealthFrames(live.ws), (std::vector<std::string>{T(9), T(1), T(2), T(3)}));
    EXPECT_EQ(live.ws.RawLineList.count(), 4);
}

// After the session has ended, a load starts afresh as always.
TEST(LiveSession, AnEndedSessionsRecordsDoNotComeBack) {
    Live live;
    live.session.feed(KissData(PsatHealth(1)));
    live.session.end();
    live.ws.ClearRecords();
    // After end, catchUp has nothing to bring back and returns 0.
    EXPECT_EQ(live.session.catchUp(), 0u);
    live.session.feed(KissData(PsatHealth(2)));
    EXPECT_EQ(HealthFrames(live.ws), std::vector<std::string>{T(2)});
}

TEST(LiveRecording, FileNameIsTheUtcDay) {
    // The name follows the UTC day of the time of arrival, and midnight starts the next day's
    // name.
    EXPECT_EQ(LiveRecordingName(kT0), "psat_live_20170517.kss");
    EXPECT_EQ(LiveRecordingName(1495065599999), "psat_live_20170517.kss");  // 23:59:59.999
    EXPECT_EQ(LiveRecordingName(1495065600000), "psat_live_20170518.kss");
}

TEST(LiveRecording, ReadsBackToTheSameRecordsAndTimesAndStartsANewFileAfterMidnight) {
    TempDir dir;
    LiveRecording recording = LiveRecording::Daily(dir.path());
    Live live;
    // With a recording set, the frames received go to the day's file, which is checked by reading
    // the files back.
    live.session.setRecording(&recording);
    // Escapes in the frame, a CPU and a PSK frame, a port nibble, and a
    // frame one millisecond before midnight and one at midnight.
    live.session.feed(KissData(UiFrame("PSAT", "APRSON", {"ARISS"},
                                       "T#555,829,072,934,825,409,0001\xC0\xDB"
                                       "00")) +
                      KissData(PsatCpu(), 2));
    live.now += 1500;
    live.session.feed(KissData(PsatPsk()) + KissData(PsatHealth(1)));
    // One millisecond before midnight and exactly midnight fall into the files of 17 and 18 May.
    live.now = 1495065599999;
    live.session.feed(KissData(PsatHealth(2)));
    live.now = 1495065600000;
    live.session.feed(KissData(PsatHealth(3)));

    const std::string first = dir.file("psat_live_20170517.kss");
    const std::string second = dir.file("psat_live_20170518.kss");
    // The file opens with a metadata frame, command 0x09, holding the arrival time with
    // milliseconds and five empty pieces after it. The first data frame follows with command 0.
    EXPECT_TRUE(
        ReadAll(first).starts_with("\xC0\x09"
                                   "2017/05/17 21:23:00.123 UTC;;;;;\xC0\xC0\x00"s));

    Workspace back;
    RecordingPlatform platform(&back);
    // Reading both files in order gives the same records and times as the live workspace, without
    // a message.
    RunKissBatch(back, platform, {first, second});
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(AllRecords(back), AllRecords(live.ws));
    EXPECT_EQ(back.HealthCount(), 4);
    EXPECT_EQ(back.HealthRecords.timeText(3), "2017/05/17 23:59:59 UTC");
    EXPECT_EQ(back.HealthRecords.timeText(4), "2017/05/18 00:00:00 UTC");
}

TEST(LiveRecording, AFailureIsReportedOnceAndDecodingGoesOn) {
    TempDir dir;
    // A folder that does not exist makes every write fail.
    LiveRecording recording = LiveRecording::Daily(dir.file("no such folder"));
    Live live;
    std::vector<std::string> errors;
    live.session.setRecording(&recording, [&](const std::string& e) { errors.push_back(e); });
    live.session.feed(KissData(PsatHealth(1)) + KissData(PsatHealth(2)));
    EXPECT_EQ(live.ws.HealthCount(), 2);
    // Two frames fail to be recorded, yet only one error is reported.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("psat_live_20170517.kss: No such file or directory"), std::string::npos) << errors[0];
}

TEST(JsonLines, EveryRecordStoredIsWrittenAtOnceAsOneLine) {
    Live live;
    std::ostringstream out;
    // Set up before the feed, so each record is written as it is stored. The time in the line
    // keeps the milliseconds that the time text drops.
    StreamRecordsAsJsonLines(live.ws, out);
    live.session.feed(KissData(PsatHealth(1)));
    EXPECT_EQ(out.str(),
              "{\"number\":1,\"time\":\"2017/05/17 21:23:00.123 UTC\",\"frame\":\"" + T(1) +
                  "\",\"digipeater\":\"PSAT  Digipeater ON\",\"bits\":\"00011000\",\"values\":{\"frame number\":101.0,"
                  "\"Battery Volts\":8.290000000000001,\"System Curr\":72.0,\"Temp -Z\":-27.836635039999692,"
                  "\"Temp +Z\":-4.1346874999997,\"Temp core\":230.28532246999976},\"group\":\"health\"}\n");
    live.session.feed(KissData(PsatPsk()));
    // A PSK record is written with its own group.
    EXPECT_NE(out.str().find("\"group\":\"psk\"}\n"), std::string::npos);
}

}  // namespace
