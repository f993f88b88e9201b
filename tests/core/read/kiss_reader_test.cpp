// SPDX-License-Identifier: GPL-3.0-or-later
// KISS log reader: framing and escaping, metadata and position frames, the
// 511-byte limit, bad frames dropped and the rest read, failures, and real
// captures read end to end.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/read/file_reader.h"
#include "core/read/received_frame.h"
#include "core/read/kiss_deframer.h"
#include "core/read/kiss_reader.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;

namespace {

const std::string F = "\xC0";                                            // FEND
// Header is 24 bytes in all, so D(info) is 24 bytes plus info. The tests expect the information
// field to be whatever follows these 24 bytes, so D("a") gives "a".
const std::string Header = std::string(1, '\0') + std::string(23, 'A');  // command byte and AX.25 header
std::string D(const std::string& info) { return Header + info; }         // data frame content
std::string M(const std::string& text) { return "\x09" + text; }         // metadata frame content
// Each line starts with a stamp, then source, destination and path. With an empty time the stamp
// is empty, so a line is exactly kPrefix followed by the information field.
constexpr const char* kPrefix = ",PSAT>APRSON,KISS:";
// A metadata text with "UTC" and six semicolon-separated pieces. The tests below expect its fifth
// piece as the satellite's longitude and its sixth as the latitude, padded to seven characters as
// 012.34E and 045.67N.
constexpr const char* kMeta = "2017-05-17 21:23:00.123 UTC;435.000;;x;12.34E;45.67N";

// Several read() calls on one Reader share one workspace, so a second file is loaded on top of
// what the first one left.
struct Reader {
    Workspace ws;
    RecordingPlatform platform{&ws};
    TempDir dir;

    // The file written here becomes the current file, so error messages name it. A test that reads
    // one file takes the default name.
    void read(const std::string& bytes, const std::string& name = "log.kss") {
        ws.CurrentFile = dir.write(name, bytes);
        ReadKissLog(ws, platform, ws.CurrentFile);
    }
    // Information fields of the lines handed to the decoder; the lines begin
    // with kPrefix as long as no frame sets a time.
    std::vector<std::string> infos() const {
        std::vector<std::string> out;
        for (const std::string& line : kavrell::test::RawLines(ws)) {
            // rfind from position 0 only matches at the start. A line that got a stamp or another
            // header fails here instead of being cut in the wrong place.
            EXPECT_EQ(line.rfind(kPrefix, 0), 0u) << line;
            out.push_back(line.substr(std::string(kPrefix).size()));
        }
        return out;
    }
    // The expected text is built from CurrentFile, so it must be called after read() or after
    // CurrentFile is set.
    std::string errorText(int number, const std::string& description) const {
        return "The following error with " + ws.CurrentFile + " occured: \r\nError # " + std::to_string(number) +
               "\r\n" + description;
    }
};

struct FramingCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> infos;
};

class FramingTest : public testing::TestWithParam<FramingCase> {};

// Each case must also show no message and exactly one refresh, even for an empty file or a file
// without frames.
TEST_P(FramingTest, EveryFendDelimitsFrames) {
    Reader r;
    r.read(GetParam().bytes);
    EXPECT_EQ(r.infos(), GetParam().infos);
    EXPECT_TRUE(r.platform.messages.empty());
    EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
}

// In SharedFends one FEND both closes a frame and opens the next. FrameShorterThanHeader still
// makes a frame, with an empty information field, whereas two FENDs in a row or a trailing FEND
// make none. BytesBeforeFirstFendDropped discards even an escape pair that comes before the first
// FEND.
INSTANTIATE_TEST_SUITE_P(
    Cases, FramingTest,
    testing::Values(FramingCase{"OwnFends", F + D("a") + F + F + D("b") + F, {"a", "b"}},
                    FramingCase{"SharedFends", F + D("a") + F + D("b") + F + D("c") + F, {"a", "b", "c"}},
                    FramingCase{"BytesBeforeFirstFendDropped", "xy\xDB\xBD" + D("z") + F + D("a") + F, {"a"}},
                    FramingCase{"EndOfFileClosesFrame", F + D("a") + F + D("b"), {"a", "b"}},
                    FramingCase{"TrailingFendMakesNoFrame", F + D("a") + F + F, {"a"}},
                    FramingCase{"OnlyFends", F + F + F, {}}, FramingCase{"NoFend", D("a"), {}},
                    FramingCase{"ZeroBytes", "", {}},
                    FramingCase{"FrameShorterThanHeader", F + std::string("\0ABC", 4) + F, {""}},
                    FramingCase{"FrameOfHeaderOnly", F + Header + F, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

struct EscapeCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> infos;
};

class EscapeTest : public testing::TestWithParam<EscapeCase> {};

// Escapes follow KISS: FESC then TFEND stands for FEND, and FESC then TFESC stands for FESC. TFEND
// or TFESC without a FESC before them are kept as they are.
TEST_P(EscapeTest, UndoesKissEscaping) {
    Reader r;
    r.read(GetParam().bytes);
    EXPECT_EQ(r.infos(), GetParam().infos);
    EXPECT_TRUE(r.platform.messages.empty());
}

// In FescFescDropsBothAndEndsEscape, a FESC FESC TFEND b: the first FESC meets a byte that is
// neither TFEND nor TFESC, so both FESCs go and the TFEND is an ordinary byte. In
// EscapedHeaderByteCountsOnce, 1+10+1+12 decoded bytes make the 24-byte header, so "info" is found
// only if lengths are counted after unescaping.
INSTANTIATE_TEST_SUITE_P(Cases, EscapeTest,
                         testing::Values(EscapeCase{"EscapedFend",
                                                    F +
                                                        D("a\xDB\xDC"
                                                          "b") +
                                                        F,
                                                    {"a\xC0"
                                                     "b"}},
                                         EscapeCase{"EscapedFesc",
                                                    F +
                                                        D("a\xDB\xDD"
                                                          "b") +
                                                        F,
                                                    {"a\xDB"
                                                     "b"}},
                                         EscapeCase{"BareTfendAndTfesc",
                                                    F +
                                                        D("a\xDC\xDD"
                                                          "b") +
                                                        F,
                                                    {"a\xDC\xDD"
                                                     "b"}},
                                         EscapeCase{"FescBeforeOtherByteDropsBoth", F + D("a\xDBxb") + F, {"ab"}},
                                         EscapeCase{"FescFescDropsBothAndEndsEscape",
                                                    F +
                                                        D("a\xDB\xDB\xDC"
                                                          "b") +
                                                        F,
                                                    {"a\xDC"
                                                     "b"}},
                                         EscapeCase{"FescAtEndOfFileDropped", F + D("ab\xDB"), {"ab"}},
                                         EscapeCase{"FendAfterFescClosesFrameAndEscapeEnds",
                                                    F + D("a\xDB") + F +
                                                        D("\xDC"
                                                          "b") +
                                                        F,
                                                    {"a",
                                                     "\xDC"
                                                     "b"}},
                                         EscapeCase{"EscapedHeaderByteCountsOnce",
                                                    F + std::string(1, '\0') + std::string(10, 'A') + "\xDB\xDC" +
                                                        std::string(12, 'A') + "info" + F,
                                                    {"info"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The stamp is the digits of CurrentTime, so 2017/05/17 21:23:01 UTC gives 20170517212301. The
// platform must also be pumped at least once during the load.
TEST(KissReader, BuildsLineWithStampFromCurrentTime) {
    Reader r;
    r.ws.CurrentTime = "2017/05/17 21:23:01 UTC";
    r.read(F + D("hello") + F);
    EXPECT_EQ(kavrell::test::RawLines(r.ws), std::vector<std::string>{"20170517212301,PSAT>APRSON,KISS:hello"});
    EXPECT_GE(r.platform.pumps, 1);
}

TEST(KissReader, StampFromAShortTimeTakesTheCharactersThereAre) {
    Reader r;
    // With only "2017/05/17 21" the stamp stops after the hour, giving 2017051721, rather than
    // being padded or refused.
    r.ws.CurrentTime = "2017/05/17 21";
    r.read(F + D("hello") + F);
    EXPECT_EQ(kavrell::test::RawLines(r.ws), std::vector<std::string>{"2017051721,PSAT>APRSON,KISS:hello"});
}

// A satellite position goes with every frame whose information field is a
// position report ("!" first), and with no other.
TEST(KissReader, SatellitePositionGoesWithEveryPositionReport) {
    // Only the first character of the field counts. The cases holding "KISS:!" or ":!" further in
    // show that the reader does not search the line for a separator followed by "!".
    const std::vector<std::pair<std::string, bool>> cases = {
        {"!4540.12N/01230.45E-x", true},
        {"!", true},
        {"x KISS:!y", false},
        {"x:!y KISS:!", false},
        {"x:!y", false},
        {"KISS:", false},
        {":", false},
        {"", false},
    };
    for (const auto& [info, expected] : cases) {
        // Each case gets a fresh Reader, so its count never includes the positions of another
        // case.
        Reader r;
        r.ws.CurrentTime = "2017/05/17 21:23:01 UTC";
        r.read(F + D(info) + F);
        EXPECT_EQ(r.ws.SatPositionList.count(), expected ? 1 : 0) << info;
    }
}

struct LengthCase {
    const char* name;
    std::string bytes;
    bool fails;
};

class FrameLengthTest : public testing::TestWithParam<LengthCase> {};

// A frame of more than 511 bytes is dropped up to the next FEND, as a TNC
// drops it; the frames after it are read, the load ends, and the message
// names the failure and how many frames were dropped.
TEST_P(FrameLengthTest, ContentAbove511BytesIsDroppedAndTheRestRead) {
    Reader r;
    // The case bytes begin with their own FEND, so the frame "first" is followed by FEND FEND,
    // which makes no frame, then the case frame, then "after".
    r.read(F + D("first") + F + GetParam().bytes + F + D("after") + F);
    if (GetParam().fails) {
        EXPECT_EQ(r.infos(), (std::vector<std::string>{"first", "after"}));
        ASSERT_EQ(r.platform.messages.size(), 1u);
        EXPECT_EQ(r.platform.messages[0].text,
                  r.errorText(1001,
                              "A frame holds more than 511 bytes. 1 frame was dropped and the rest of the file was "
                              "read."));
        EXPECT_EQ(r.platform.messages[0].title, "Open Error");
        EXPECT_EQ(r.platform.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
    } else {
        // Three lines, namely first, the frame at the limit and after, when the case frame is
        // within 511 bytes.
        EXPECT_EQ(r.ws.RawLineList.count(), 3);
        EXPECT_TRUE(r.platform.messages.empty());
        EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
    }
}

// Of511Bytes is 24+487 bytes and Of512Bytes is 24+488. Of511EscapedBytes takes 24+974 raw bytes
// but 511 after unescaping, which shows the limit applies to decoded content.
INSTANTIATE_TEST_SUITE_P(Cases, FrameLengthTest,
                         testing::Values(LengthCase{"Of511Bytes", F + D(std::string(487, 'x')), false},
                                         LengthCase{"Of512Bytes", F + D(std::string(488, 'x')), true},
                                         LengthCase{"Of511EscapedBytes",
                                                    F + Header +
                                                        [] {
                                                            std::string s;
                                                            for (int i = 0; i < 487; ++i) s += "\xDB\xDC";
                                                            return s;
                                                        }(),
                                                    false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KissReader, FileEndingInsideOverlongFrameDropsIt) {
    Reader r;
    // The last frame never sees a closing FEND. Its 624 bytes are still over the limit at the end
    // of the file, so it is dropped with the same message a closed frame gets.
    r.read(F + D("first") + F + F + D(std::string(600, 'x')));
    EXPECT_EQ(r.infos(), std::vector<std::string>{"first"});
    ASSERT_EQ(r.platform.messages.size(), 1u);
    EXPECT_EQ(r.platform.messages[0].text,
              r.errorText(1001,
                          "A frame holds more than 511 bytes. 1 frame was dropped and the rest of the file was "
                          "read."));
    EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
}

struct DropCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> infos;
    int number;           // of the first bad frame
    const char* dropped;  // the message after the failure's description
};

class DroppedFrameTest : public testing::TestWithParam<DropCase> {};

// One bad frame never ends a log: a block of zeros a crash left, a frame
// over 511 bytes or a metadata text with "UTC" and fewer than six pieces is
// dropped, and the reading goes on at the next FEND. The message names the
// file, the first failure and every frame dropped.
TEST_P(DroppedFrameTest, IsCountedAndTheFramesAfterItAreRead) {
    // Beyond the message, the test checks the fields of the frames that survive and that the load
    // still ends with one refresh.
    Reader r;
    r.read(GetParam().bytes);
    EXPECT_EQ(r.infos(), GetParam().infos);
    ASSERT_EQ(r.platform.messages.size(), 1u);
    EXPECT_EQ(r.platform.messages[0].text,
              r.errorText(GetParam().number, GetParam().dropped + std::string(" and the rest of the file was read.")));
    EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
}

// UTC and five pieces, one short of six, which the reader drops as number 1002.
const std::string kShortMeta = M("2017-05-17 21:23:00.123 UTC;a;b;c;12.34E");

// In ZerosInsideAFrame, frame b runs into 4096 zeros and is lost with them. In ZerosBetweenFrames
// the zeros sit between FENDs as a frame of their own, so b survives. ZerosToTheEnd is never
// closed by a FEND. In ManyOfBothKinds the number is that of the first frame dropped, 1002, while
// the counts cover all four frames, split by kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, DroppedFrameTest,
    testing::Values(
        DropCase{"ZerosInsideAFrame",
                 F + D("a") + F + F + D("b") + std::string(4096, '\0') + F + F + D("c") + F,
                 {"a", "c"},
                 1001,
                 "A frame holds more than 511 bytes. 1 frame was dropped"},
        DropCase{"ZerosBetweenFrames",
                 F + D("a") + F + std::string(4096, '\0') + F + D("b") + F + D("c") + F,
                 {"a", "b", "c"},
                 1001,
                 "A frame holds more than 511 bytes. 1 frame was dropped"},
        DropCase{"ZerosToTheEnd",
                 F + D("a") + F + std::string(100000, '\0'),
                 {"a"},
                 1001,
                 "A frame holds more than 511 bytes. 1 frame was dropped"},
        DropCase{"ShortMetadata",
                 F + kShortMeta + F + F + D("a") + F,
                 {"a"},
                 1002,
                 "A metadata frame holds fewer than six fields. 1 frame was dropped"},
        DropCase{"ManyOfBothKinds",
                 F + kShortMeta + F + F + D("a") + F + F + D(std::string(600, 'x')) + F + F + kShortMeta + F + F +
                     D(std::string(70000, 'y')) + F + F + D("b") + F,
                 {"a", "b"},
                 1002,
                 "A metadata frame holds fewer than six fields. 4 frames were dropped (2 of more than 511 bytes, 2 "
                 "metadata frames with fewer than six fields)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A real log hit by a power cut: the frame being written ends in a block of
// zeros, and the receiver appends again after it. The result is that of the
// log without that frame.
TEST(KissReader, LogWithABlockOfZerosGivesWhatItGivesWithoutTheFrameHit) {
    // The sample must hold more than sixty FENDs, since the frame replaced lies between the 41st
    // and the 42nd.
    const std::string sample = kavrell::test::ReadAll(KAVRELL_SAMPLES "/sample.kss");
    // The FENDs of a data frame in the middle (each frame has its own two).
    std::vector<std::size_t> fends;
    for (std::size_t at = sample.find(F); at != std::string::npos; at = sample.find(F, at + 1)) fends.push_back(at);
    ASSERT_GT(fends.size(), 60u);
    // Each frame has its own opening and closing FEND, so index 40 is an opening FEND and 41 is
    // the FEND that closes that frame.
    const std::size_t open = fends[40], close = fends[41];
    ASSERT_EQ(sample[open + 1], '\0');  // a data frame
    Reader whole, hit;
    // whole drops the frame from its opening FEND through its closing FEND, so no empty frame is
    // left in its place.
    whole.read(sample.substr(0, open) + sample.substr(close + 1));
    // hit keeps the opening FEND, the command byte and 10 more bytes, then 8192 zeros, then the
    // closing FEND. The damaged frame is far over 511 bytes and is dropped whole.
    hit.read(sample.substr(0, open + 12) + std::string(8192, '\0') + sample.substr(close));
    EXPECT_EQ(kavrell::test::RawLines(hit.ws), kavrell::test::RawLines(whole.ws));
    EXPECT_EQ(hit.ws.StatisticsLine(), whole.ws.StatisticsLine());
    EXPECT_EQ(hit.ws.SatPositionList.count(), whole.ws.SatPositionList.count());
    ASSERT_EQ(hit.platform.messages.size(), 1u);
    // Only the start of the message is compared; the count's wording comes after it.
    EXPECT_NE(hit.platform.messages[0].text.find("Error # 1001\r\nA frame holds more than 511 bytes. 1 frame was"),
              std::string::npos);
}

TEST(KissReader, UnterminatedFrameOf511BytesIsRead) {
    Reader r;
    // A frame of exactly 24+487 bytes that only the end of the file closes is still read; the
    // limit is not lowered for an unterminated frame.
    r.read(F + D(std::string(487, 'x')));
    EXPECT_EQ(r.infos(), std::vector<std::string>{std::string(487, 'x')});
    EXPECT_TRUE(r.platform.messages.empty());
}

TEST(Metadata, SetsTimeStateLineAndSatellitePosition) {
    Reader r;
    // The first report gets the metadata's own time text with milliseconds. The stamp
    // 20170517212300 drops the fraction.
    r.read(F + M(kMeta) + F + F + D("!4540.12N/01230.45E-x") + F + F + D("!4541.00N/01231.00E-y") + F);
    EXPECT_EQ(r.ws.StateLine, "2017-05-17 21:23:00.123 UTC");
    EXPECT_EQ(kavrell::test::RawLines(r.ws),
              (std::vector<std::string>{"20170517212300,PSAT>APRSON,KISS:!4540.12N/01230.45E-x",
                                        "20170517212300,PSAT>APRSON,KISS:!4541.00N/01231.00E-y"}));
    // Each report gets a satellite line. It joins the metadata's latitude and longitude, padded to
    // seven characters, with the whole degrees of the report's own position: 45 N from 4540.12N
    // and 012 E from 01230.45E.
    ASSERT_EQ(r.ws.SatPositionList.count(), 2);
    EXPECT_EQ(r.ws.SatPositionList.at(0),
              "2017-05-17 21:23:00.123 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
              "E");
    // The second frame follows without metadata: the decoder's time text.
    EXPECT_EQ(r.ws.SatPositionList.at(1),
              "2017/05/17 21:23:00 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
              "E");
    EXPECT_EQ(r.ws.PositionReportList.count(), 2);
    // CurrentTime takes the metadata's time in the decoder's form, with slashes and without
    // milliseconds.
    EXPECT_EQ(r.ws.CurrentTime, "2017/05/17 21:23:00 UTC");
    EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
}

// A failure that stops the file after frames were dropped: its own message
// says so, with the frames dropped before it, and no refresh follows.
TEST(KissReader, AReadErrorAfterDroppedFramesNamesBoth) {
    // An overlong frame, then a metadata frame cut to 30 characters. That frame still holds UTC
    // but only two pieces, so each kind of drop happens once.
    std::string bytes = F + D(std::string(600, 'x')) + F + M(std::string(kMeta).substr(0, 30)) + F;
    while (bytes.size() < (std::size_t{3} << 19)) bytes += F + D("p") + F;
    Reader r;
    // The hook is global. It makes the read at offset 1 << 20 fail with EIO and lets every other
    // offset through, and it is reset right after the load so that later tests read normally.
    BeforeBlockRead = [](std::uint64_t offset) { return offset == std::uint64_t{1} << 20 ? EIO : 0; };
    r.read(bytes);
    BeforeBlockRead = nullptr;
    ASSERT_EQ(r.platform.messages.size(), 1u);
    EXPECT_EQ(r.platform.messages[0].text,
              r.errorText(EIO,
                          "Input/output error. Before it, 2 frames were dropped (1 of more than 511 bytes, 1 "
                          "metadata frame with fewer than six fields)."));
    EXPECT_TRUE(r.platform.refreshedFiles.empty());
    // Roughly 38,800 of the 27-byte frames lie before 1 MiB, so the lines decoded before the
    // failure are kept even though no refresh follows.
    EXPECT_GT(r.ws.RawLineList.count(), 1000);
}

// The time of a metadata text keeps a fraction of any number of digits:
// "21:30:01.1" is 100 ms (truncated to the millisecond).
TEST(Metadata, FractionOfAnyNumberOfDigitsGivesTheMilliseconds) {
    // Missing digits count as zeros and digits after the third are cut: .12 is 120 ms and .123456
    // is 123 ms. No fraction, or a bare dot, gives 0.
    const std::pair<const char*, int> cases[] = {{"21:30:01.1", 100},      {"21:30:01.12", 120}, {"21:30:01.123", 123},
                                                 {"21:30:01.123456", 123}, {"21:30:01", 0},      {"21:30:01.", 0}};
    for (const auto& [time, ms] : cases) {
        Reader r;
        // This metadata writes the date with slashes and still counts as a time with UTC and six
        // pieces.
        r.read(F + M("2017/05/17 " + std::string(time) + " UTC;1;2;3;10.00E;40.00N") + F + F +
               D("T#123,745,032,156,170,121,00000000") + F);
        EXPECT_TRUE(r.platform.messages.empty()) << time;
        ASSERT_EQ(r.ws.HealthCount(), 1) << time;
        // The record's time is compared as a point in time, so the milliseconds must be right even
        // where a time text would show whole seconds.
        EXPECT_EQ(r.ws.HealthRecords.time(1), UtcOf(2017, 5, 17, 21, 30, 1, ms)) << time;
    }
}

TEST(Metadata, SatelliteTextsDoNotCarryToTheNextFile) {
    Reader r;
    r.read(F + M(kMeta) + F, "first.kss");
    r.ws.CurrentTime = "2017/05/17 21:23:01 UTC";
    // The second file has no metadata. Its satellite line shows the current time and seven zeros
    // for each coordinate, which is PadZeros of an empty text, not 45.67N and 12.34E from the
    // first file.
    r.read(F + D("!4540.12N/01230.45E-x") + F, "second.kss");
    ASSERT_EQ(r.ws.SatPositionList.count(), 1);
    EXPECT_EQ(r.ws.SatPositionList.at(0),
              "2017/05/17 21:23:01 UTC : SAT: 0000000 | 0000000 |  POS: 45\xB0N | 012\xB0"
              "E");
}

TEST(Metadata, TextWithoutUtcEmptiesTheTime) {
    Reader r;
    r.ws.CurrentTime = "2017/05/17 21:23:01 UTC";
    // The first metadata text has no UTC, so the time is emptied, which lets infos() require the
    // bare kPrefix although CurrentTime was set. The empty metadata frame has the same effect.
    r.read(F + M("no time") + F + F + D("T#123,745,032,156,170,121,00000000") + F + F + M("") + F + F +
           D("T#124,745,032,156,170,121,00000000\r") + F);
    EXPECT_EQ(r.infos(),
              (std::vector<std::string>{"T#123,745,032,156,170,121,00000000", "T#124,745,032,156,170,121,00000000\r"}));
    ASSERT_EQ(r.ws.HealthCount(), 1);  // the frame with a carriage return is 35 characters long
    EXPECT_EQ(r.ws.HealthRecords.timeText(1), "");
}

// A metadata text with "UTC" and five pieces is dropped whole: the frames
// after it keep the time and the predicted position of the one before.
TEST(Metadata, UtcTextWithFivePiecesIsDroppedAndChangesNothing) {
    Reader r;
    // StateLine starts as "before" and must end as kMeta's time, which shows the dropped text
    // changed nothing.
    r.ws.StateLine = "before";
    // The position report is the second data frame after kMeta, so its satellite line gets the
    // decoder's time text without milliseconds, yet still kMeta's coordinates.
    r.read(F + M(kMeta) + F + F + D("a") + F + F + M("2017-05-17 22:00:00.000 UTC;a;b;c;99.99E") + F + F +
           D("!4540.12N/01230.45E-x") + F);
    EXPECT_EQ(kavrell::test::RawLines(r.ws),
              (std::vector<std::string>{"20170517212300,PSAT>APRSON,KISS:a",
                                        "20170517212300,PSAT>APRSON,KISS:!4540.12N/01230.45E-x"}));
    ASSERT_EQ(r.ws.SatPositionList.count(), 1);
    EXPECT_EQ(r.ws.SatPositionList.at(0),
              "2017/05/17 21:23:00 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
              "E");
    ASSERT_EQ(r.platform.messages.size(), 1u);
    EXPECT_EQ(r.platform.messages[0].text,
              r.errorText(1002,
                          "A metadata frame holds fewer than six fields. 1 frame was dropped and the rest of "
                          "the file was read."));
    EXPECT_EQ(r.platform.messages[0].title, "Open Error");
    EXPECT_EQ(r.ws.StateLine, "2017-05-17 21:23:00.123 UTC");
    EXPECT_EQ(r.platform.refreshedFiles.size(), 1u);
}

TEST(KissReader, EmptyPathDoesNothing) {
    Workspace ws;
    RecordingPlatform platform(&ws);
    // With an empty path no file is opened, no message is shown and no refresh ends a load.
    ReadKissLog(ws, platform, "");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.refreshedFiles.empty());
}

struct OpenFailureCase {
    const char* name;
    std::string path;  // relative to a fresh folder
    int number;
    const char* description;
};

class OpenFailureTest : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, IsReportedWithTheSystemsErrorNumber) {
    Reader r;
    // dir.file only names a path in the folder and writes nothing, so the open itself fails.
    r.ws.CurrentFile = r.dir.file(GetParam().path);
    ReadKissLog(r.ws, r.platform, r.ws.CurrentFile);
    ASSERT_EQ(r.platform.messages.size(), 1u);
    EXPECT_EQ(r.platform.messages[0].text, r.errorText(GetParam().number, GetParam().description));
    EXPECT_EQ(r.platform.messages[0].title, "Open Error");
    EXPECT_TRUE(r.platform.refreshedFiles.empty());
}

// The numbers are the system's error numbers for these descriptions. An empty path relative to the
// folder names the folder itself.
INSTANTIATE_TEST_SUITE_P(Cases, OpenFailureTest,
                         testing::Values(OpenFailureCase{"MissingFile", "missing.kss", 2, "No such file or directory"},
                                         OpenFailureCase{"Folder", "", 21, "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PadCase {
    const char* text;
    std::size_t width;
    const char* padded;
};

class PadZerosTest : public testing::TestWithParam<PadCase> {};

// PadZeros fills on the left up to the width, and leaves a text that is already as long or longer,
// such as the eight characters of 12345.6W, unchanged. An empty text becomes all zeros.
TEST_P(PadZerosTest, PutsZerosInFront) { EXPECT_EQ(PadZeros(GetParam().text, GetParam().width), GetParam().padded); }

INSTANTIATE_TEST_SUITE_P(Cases, PadZerosTest,
                         testing::Values(PadCase{"", 7, "0000000"}, PadCase{"12.34E", 7, "012.34E"},
                                         PadCase{"1234.5N", 7, "1234.5N"}, PadCase{"12345.6W", 7, "12345.6W"}));

struct CaptureCase {
    const char* file;
    int frames;
};

class RealCaptureTest : public testing::TestWithParam<CaptureCase> {};

// Real captures (QB50 traffic) read to their end: the deframer finds every
// frame, and the reader reads them all without a message and ends the load.
TEST_P(RealCaptureTest, ReadsToTheEndWithEveryFrame) {
    const std::string path = std::string(KAVRELL_TEST_DATA) + "/" + GetParam().file;
    const std::string bytes = kavrell::test::ReadAll(path);
    std::vector<std::string> frames;
    // The deframer runs on its own first, so a wrong frame count can be told apart from a failure
    // of the reader.
    KissDeframer deframer;
    // Copies each frame's content into frames and returns true for every one.
    const auto collect = [&frames](std::string_view content) {
        frames.emplace_back(content);
        return true;
    };
    deframer.feed(bytes, collect);
    deframer.finish(collect);
    ASSERT_EQ(static_cast<int>(frames.size()), GetParam().frames);

    Workspace ws;
    RecordingPlatform platform(&ws);
    ws.CurrentFile = path;
    ReadKissLog(ws, platform, path);
    // The streamed text reads messages[0] only when the expectation fails, which is only when the
    // list is not empty.
    EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
    EXPECT_EQ(platform.refreshedFiles.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, RealCaptureTest,
                         testing::Values(CaptureCase{"japan-17052017_1329.kss", 9},
                                         CaptureCase{"tartu-22052017_2120.kss", 46},
                                         CaptureCase{"tartu-ES5TO_0_1495572045_595.kss", 1}));

// The information field follows the address field, however many digipeaters
// it names; the line carries the frame's own header.
TEST(DataFrame, InformationFieldIsWholeWithAnyNumberOfDigipeaters) {
    // Each path lists destination, source, then the digipeaters. The line shows source>destination
    // and then the digipeaters in order, up to eight of them.
    const std::vector<std::pair<std::vector<std::string>, std::string>> paths = {
        {{"APRSON", "PSAT"}, "PSAT>APRSON"},
        {{"APRSON", "PSAT", "ARISS"}, "PSAT>APRSON,ARISS"},
        {{"APRSON", "PSAT", "ARISS", "WIDE2-1*"}, "PSAT>APRSON,ARISS,WIDE2-1*"},
        {{"APRSON", "PSAT", "A", "B", "C", "D", "E", "F", "G", "H"}, "PSAT>APRSON,A,B,C,D,E,F,G,H"},
    };
    for (const auto& [path, header] : paths) {
        Reader r;
        r.ws.CurrentTime = "2017/05/17 21:23:01 UTC";
        // The command byte is added by hand in front of the bytes Ax25FrameBytes builds.
        r.read(F + std::string(1, '\0') + kavrell::test::Ax25FrameBytes(path, "T#123,745,032,156,170,121,00000000") +
               F);
        EXPECT_EQ(kavrell::test::RawLines(r.ws),
                  std::vector<std::string>{"20170517212301," + header + ":T#123,745,032,156,170,121,00000000"});
        EXPECT_EQ(r.ws.HealthCount(), 1);
        // The frame must give one health record and no entry in the IGate list.
        EXPECT_EQ(r.ws.IGateList.count(), 0);
    }
}

// Without a readable address field the information field stands where it
// does with one digipeater.
TEST(DataFrame, UnreadableAddressFieldTakesTheFieldFromByte24) {
    const std::string noEnd(30, 'B');  // no end-of-address bit at all
    std::string oneAddress = kavrell::test::Ax25AddressBytes("APRSON", true) + std::string(16, 'C');
    Reader r;
    // The first frame has 31 bytes with the command byte, so the field from byte 24 holds the last
    // 7. One address with its end bit, plus 16 bytes, also puts "info" at byte 24.
    r.read(F + std::string(1, '\0') + noEnd + F + F + std::string(1, '\0') + oneAddress + "info" + F);
    EXPECT_EQ(r.infos(), (std::vector<std::string>{std::string(7, 'B'), "info"}));
}

struct TimeFrameCase {
    const char* name;
    std::string content;    // after the command byte
    const char* stateLine;  // "before" when the frame is no time
};

class TimeFrameTest : public testing::TestWithParam<TimeFrameCase> {};

// gr-satellites writes the time of reception before each frame: 8 bytes of
// milliseconds since 1970, big-endian.
TEST_P(TimeFrameTest, EightByteTimeFrameSetsTheTime) {
    Reader r;
    r.ws.StateLine = "before";
    // M() adds the metadata command byte. Eight bytes of content are then a time, and any other
    // length is read as a metadata text.
    r.read(F + M(GetParam().content) + F + F + D("T#123,745,032,156,170,121,00000000") + F);
    EXPECT_EQ(r.ws.StateLine, GetParam().stateLine);
    ASSERT_EQ(r.ws.HealthCount(), 1);
    // Not a time: a metadata text without "UTC", which empties the time.
    if (std::string(GetParam().stateLine) == "before") {
        EXPECT_EQ(r.ws.HealthRecords.timeText(1), "");
    }
    EXPECT_TRUE(r.platform.messages.empty());
}

// SevenBytes drops a leading zero byte and NineBytes adds one to the ReceptionTime bytes. Only the
// length differs, so only exactly eight bytes are taken as a time.
INSTANTIATE_TEST_SUITE_P(Frames, TimeFrameTest,
                         testing::Values(
                             // 2017-04-01 04:17:58.123 UTC = 1491020278123 ms = 0x0000015B27BBE96B
                             TimeFrameCase{"ReceptionTime", std::string("\x00\x00\x01\x5B\x27\xBB\xE9\x6B", 8),
                                           "2017/04/01 04:17:58.123 UTC"},
                             // 2000-01-01 00:00:00.000 = 946684800000 ms = 0x000000DC6ACFAC00
                             TimeFrameCase{"FirstDayOf2000", std::string("\x00\x00\x00\xDC\x6A\xCF\xAC\x00", 8),
                                           "2000/01/01 00:00:00.000 UTC"},
                             // one millisecond before: outside 2000-2099, the time is emptied
                             TimeFrameCase{"Before2000", std::string("\x00\x00\x00\xDC\x6A\xCF\xAB\xFF", 8), "before"},
                             // 1970, a station without a clock
                             TimeFrameCase{"Zero", std::string(8, '\0'), "before"},
                             // 2100-01-01 00:00:00.000 = 4102444800000 ms = 0x000003BB2CC3D800
                             TimeFrameCase{"Year2100", std::string("\x00\x00\x03\xBB\x2C\xC3\xD8\x00", 8), "before"},
                             TimeFrameCase{"SevenBytes", std::string("\x00\x01\x5B\x27\xBB\xE9\x6B", 7), "before"},
                             TimeFrameCase{"NineBytes", std::string("\x00\x00\x00\x01\x5B\x27\xBB\xE9\x6B", 9),
                                           "before"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TimeFrame, SetsStateLineAndKeepsThePredictedPosition) {
    Reader r;
    // The time frame between kMeta and the report replaces the time but not the coordinates. The
    // satellite line joins the new time, with milliseconds, to 045.67N and 012.34E.
    r.read(F + M(kMeta) + F + F + M(std::string("\x00\x00\x01\x5B\x27\xBB\xE9\x6B", 8)) + F + F +
           D("!4540.12N/01230.45E-x") + F);
    EXPECT_EQ(r.ws.StateLine, "2017/04/01 04:17:58.123 UTC");
    ASSERT_EQ(r.ws.SatPositionList.count(), 1);
    EXPECT_EQ(r.ws.SatPositionList.at(0),
              "2017/04/01 04:17:58.123 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
              "E");
}

// Eight bytes are a time whatever they spell: 2017-04-10 00:47:17.312 holds
// "UTC", and the frames after it are read.
TEST(TimeFrame, EightBytesHoldingUtcAreATime) {
    Reader r;
    r.read(F + M(std::string("\x00\x00\x01\x5B\x55\x54\x43\x40", 8)) + F + F + D("T#123,745,032,156,170,121,00000000") +
           F);
    EXPECT_TRUE(r.platform.messages.empty());
    // The state line keeps the milliseconds, and the health record's time text below drops them.
    EXPECT_EQ(r.ws.StateLine, "2017/04/10 00:47:17.312 UTC");
    ASSERT_EQ(r.ws.HealthCount(), 1);
    EXPECT_EQ(r.ws.HealthRecords.timeText(1), "2017/04/10 00:47:17 UTC");
}

}  // namespace
