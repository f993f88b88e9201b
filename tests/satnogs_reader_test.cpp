// SatNOGS archives: both forms decode to the records of the text log of the
// same packets, entries that cannot be read are skipped and reported with
// their line, and batches read files in the order given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/kiss_reader.h"
#include "core/loaders.h"
#include "files/json_export.h"
#include "files/satnogs_reader.h"
#include "test_support.h"

using namespace kavrell;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;
using Json = nlohmann::json;

namespace {

const std::string kSamples = KAVRELL_SAMPLES;
// The SatNOGS database's own example of a PSAT frame: a health frame heard
// through the ARISS digipeater.
const std::string kRealFrame =
    "82A0A4A69E9C60A0A682A840406082A492A6A6406103F054233331372C3832392C3037322C3933342C3832352C3430392C303030"
    "3131303030";

// The override returns this class's own satnogsResult, which hides the base class's field of the
// same name, so tests that reach the platform through this type must set this member for
// LoadSatnogsBatch to see their list.
class SatnogsPlatform : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    std::vector<std::string> ChooseSatnogsFiles() override { return satnogsResult; }
    std::vector<std::string> satnogsResult;
};

// Declared in this order so that ws exists before the platform keeps its address, and the
// temporary folder lives as long as both.
struct Loaded {
    Workspace ws;
    SatnogsPlatform platform{&ws};
    TempDir dir;

    // Writes the bytes to a file of that name in the temporary folder and runs a batch of just
    // that file, so messages and ended loads land in platform.
    void read(const std::string& bytes, const std::string& name = "frames.txt") {
        RunSatnogsBatch(ws, platform, {dir.write(name, bytes)});
    }
};

// The records of a workspace with their times and values, as JSON.
Json Records(const Workspace& ws) {
    // Only the three record arrays are kept, so comparisons of different sources ignore whatever
    // else the export holds about the file that was read.
    const Json j = Json::parse(WorkspaceJsonText(ws));
    return {{"health", j.at("health")}, {"cpu", j.at("cpu")}, {"psk", j.at("psk")}};
}

// The text log is the reference: the line-per-entry and JSON SatNOGS forms, and then a KISS
// capture of the same packets, must give equal records.
TEST(SatnogsArchive, EveryFormGivesTheRecordsOfTheTextLog) {
    Workspace text;
    RecordingPlatform textPlatform(&text);
    LoadTextLog(text, textPlatform, kSamples + "/archive.log");
    // The lower bounds keep the comparisons below from passing on two empty workspaces.
    ASSERT_GT(text.HealthCount(), 20);
    ASSERT_GT(text.CpuCount(), 3);
    const std::vector<std::string> lines = kavrell::test::RawLines(text);

    for (const char* name : {"archive-satnogs.txt", "archive-satnogs.json"}) {
        Workspace ws;
        SatnogsPlatform platform(&ws);
        RunSatnogsBatch(ws, platform, {kSamples + "/" + name});
        EXPECT_TRUE(platform.messages.empty()) << name;
        EXPECT_EQ(Records(ws), Records(text)) << name;
        // The lines themselves: time, the frame's own header, information field.
        EXPECT_EQ(kavrell::test::RawLines(ws), lines) << name;
        EXPECT_EQ(ws.TimeSpanText, "2017/04/01 -> 2017/04/01");
        // LoadEnded runs once for the single file, and CurrentFile already names that file when it
        // does.
        EXPECT_EQ(platform.refreshedFiles, std::vector<std::string>{kSamples + "/" + name});
    }

    Workspace kiss;
    RecordingPlatform kissPlatform(&kiss);
    RunKissBatch(kiss, kissPlatform, {kSamples + "/archive-grsat.kss"});
    EXPECT_TRUE(kissPlatform.messages.empty());
    EXPECT_EQ(Records(kiss), Records(text));
}

TEST(SatnogsArchive, RealFrameIsPsatsHealthFrame) {
    Loaded l;
    // The line form is time, a bar, then the frame's hex digits; the stored raw line uses the
    // compact YYYYMMDDhhmmss stamp.
    l.read("2017-04-01 04:17:58|" + kRealFrame + "\n");
    EXPECT_EQ(kavrell::test::RawLines(l.ws),
              std::vector<std::string>{"20170401041758,PSAT>APRSON,ARISS:T#317,829,072,934,825,409,00011000"});
    ASSERT_EQ(l.ws.HealthCount(), 1);
    // Record indices start at 1, so timeText(1) is the only record here.
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2017/04/01 04:17:58 UTC");
    EXPECT_EQ(Records(l.ws)["health"][0]["values"]["frame number"], 317.0);
}

// UTC's leap seconds, as stations that keep UTC stamp them, in both forms.
TEST(SatnogsArchive, ALeapSecondIsATime) {
    Loaded l;
    l.read("2016-12-31 23:59:60|" + kRealFrame + "\n");
    Loaded api;
    // The JSON form's timestamp carries a fraction and a Z; the stored time keeps whole seconds
    // only, as the expected 23:59:60 shows.
    api.read(R"([{"timestamp": "2015-06-30T23:59:60.250Z", "frame": ")" + kRealFrame + "\"}]", "frames.json");
    EXPECT_TRUE(l.platform.messages.empty());
    EXPECT_TRUE(api.platform.messages.empty());
    ASSERT_EQ(l.ws.HealthCount(), 1);
    ASSERT_EQ(api.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2016/12/31 23:59:60 UTC");
    EXPECT_EQ(api.ws.HealthRecords.timeText(1), "2015/06/30 23:59:60 UTC");
}

// Fed a byte at a time, both forms give what they give in one piece.
TEST(SatnogsArchive, BlocksOfAnySizeGiveTheSameEntries) {
    for (const char* name : {"archive-satnogs.txt", "archive-satnogs.json"}) {
        // Leading blank, space-only and CRLF lines and a trailing line end are added; the test
        // requires that none of them counts as a skipped entry.
        const std::string bytes = "\n \r\n" + kavrell::test::ReadAll(kSamples + "/" + name) + "\n";
        Workspace whole;
        bool given = false;
        // The source callback hands out the next block on each call and an empty view to end; here
        // the first call gives everything.
        const SatnogsResult a = DecodeSatnogs(whole, [&]() -> std::string_view {
            if (given) return {};
            given = true;
            return bytes;
        });
        Workspace bytewise;
        std::size_t at = 0;
        // Each call gives one byte, so every line end, mark and JSON token is split across calls.
        const SatnogsResult b = DecodeSatnogs(bytewise, [&]() -> std::string_view {
            if (at == bytes.size()) return {};
            return std::string_view(bytes).substr(at++, 1);
        });
        EXPECT_EQ(a.skipped, 0u) << name;
        EXPECT_GT(a.decoded, 20u) << name;
        EXPECT_EQ(a.decoded, b.decoded) << name;
        EXPECT_EQ(kavrell::test::RawLines(whole), kavrell::test::RawLines(bytewise)) << name;
    }
}

// One parameter row: the input text, how many entries it should skip, and the line number and
// reason of the first one, which alone is named in the message.
struct SkipCase {
    const char* name;
    std::string content;
    std::uint64_t skipped;
    std::string first;  // "N: reason" of "line N: reason"
};

// The literal is split because a hex escape would otherwise swallow the following digits 2, 0, 9
// and 9 into one out-of-range character.
const std::string kOutsideText = "the time is outside 2000\xE2\x80\x93" "2099";
const std::string kNotALeapSecondText = "the time is at second 60 other than 23:59:60 on 30 June or 31 December";

class SkipTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, IsReportedOnceAndTheRestDecodes) {
    Loaded l;
    // The file is named .json exactly when the content opens with a bracket, so name and content
    // always agree.
    l.read(GetParam().content, GetParam().content[0] == '[' ? "frames.json" : "frames.txt");
    EXPECT_EQ(l.ws.HealthCount(), 1) << "the one good entry";
    ASSERT_EQ(l.platform.messages.size(), 1u);
    const std::string text = l.platform.messages[0].text;
    // The message must begin with the count and the file, with "entry" for one and "entries"
    // otherwise, e.g. "2 entries of /tmp/.../frames.txt".
    EXPECT_EQ(text.find(std::to_string(GetParam().skipped) + (GetParam().skipped == 1 ? " entry of " : " entries of ") +
                        l.ws.CurrentFile),
              0u)
        << text;
    // Searching for "ine " matches both "Line" and "line", so only the number, reason and closing
    // full stop are held fixed.
    EXPECT_NE(text.find("ine " + GetParam().first + "."), std::string::npos) << text;
    EXPECT_EQ(l.platform.messages[0].icon, MessageIcon::Error);
    // Skipping entries still ends the load once, so the good entry is shown.
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

const std::string kGood = "2017-04-01 04:17:58|" + kRealFrame;
const std::string kGoodObject = R"({"timestamp": "2017-04-01T04:17:58Z", "frame": ")" + kRealFrame + "\"}";
// Lines built here end in CR LF, while kGood carries no line end, so several cases also prove that
// a last line without one is read.
std::string Line(const std::string& time, const std::string& hex) { return time + "|" + hex + "\r\n"; }

INSTANTIATE_TEST_SUITE_P(
    Entries, SkipTest,
    testing::Values(
        SkipCase{"BadTime", kGood + "\n" + Line("2017-04-01 24:00:00", kRealFrame), 1,
                 "2: the time is not of the form YYYY-MM-DD hh:mm:ss"},
        SkipCase{"February30", kGood + "\n" + Line("2017-02-30 04:00:00", kRealFrame), 1,
                 "2: the time is not of the form YYYY-MM-DD hh:mm:ss"},
        SkipCase{"NoBar", "\n\n" + kGood + "\n" + kRealFrame + "\n", 1,
                 "4: the time is not of the form YYYY-MM-DD hh:mm:ss"},
        SkipCase{"OddDigits", Line("2017-04-01 04:17:58", "82A") + kGood, 1,
                 "1: the frame has an odd number of hex digits"},
        SkipCase{"NotHex", Line("2017-04-01 04:17:58", "82AG") + kGood, 1,
                 "1: the frame holds a character that is not a hex digit"},
        SkipCase{"EmptyFrame", Line("2017-04-01 04:17:58", "") + kGood, 1, "1: the frame is empty"},
        // Stations without a clock upload 1970; the decoder's stamps are of 2000 to 2099.
        SkipCase{"Year1970", Line("1970-01-01 00:00:05", kRealFrame) + kGood, 1, "1: " + kOutsideText},
        SkipCase{"Year1999", kGood + "\n" + Line("1999-12-31 23:59:59", kRealFrame), 1, "2: " + kOutsideText},
        SkipCase{"Year9999", Line("9999-01-01 00:00:00", kRealFrame) + kGood, 1, "1: " + kOutsideText},
        SkipCase{"JsonYear2100",
                 "[" + kGoodObject + ",\n" + R"({"timestamp": "2100-01-01T00:00:00Z", "frame": ")" + kRealFrame + "\"}]",
                 1, "2: " + kOutsideText},
        SkipCase{"EndsInAddressField", kGood + "\n\n" + Line("2017-04-01 04:17:58", "82A0A4A69E9C60A0A6") +
                                           Line("2017-04-01 04:17:58", std::string(200, 'A')),
                 2, "3: the frame ends inside its address field"},
        SkipCase{"NoEndOfAddressField", Line("2017-04-01 04:17:58", std::string(160, '8')) + kGood, 1,
                 "1: the address field has no end within 10 addresses"},
        SkipCase{"JsonWithoutFrame",
                 "[" + kGoodObject + ",\n" + R"({"timestamp": "2017-04-01T04:17:58Z", "decoded": {"frame": "x"}})" + "]",
                 1, "2: the object has no \"frame\" text"},
        SkipCase{"JsonFrameNotText",
                 "[\n" + kGoodObject + ",\n{\"timestamp\": \"2017-04-01T04:17:58Z\", \"frame\": 12}]", 1,
                 "3: the object has no \"frame\" text"},
        // Second 60 is a leap second, at 23:59 on 30 June or 31 December only.
        SkipCase{"Second60", kGood + "\n" + Line("2017-04-01 04:17:60", kRealFrame), 1, "2: " + kNotALeapSecondText},
        SkipCase{"JsonSecond60OnTheDayBefore",
                 "[" + kGoodObject + ",\n" + R"({"timestamp": "2016-12-30T23:59:60Z", "frame": ")" + kRealFrame +
                     "\"}]",
                 1, "2: " + kNotALeapSecondText},
        SkipCase{"Second61", Line("2016-12-31 23:59:61", kRealFrame) + kGood, 1,
                 "1: the time is not of the form YYYY-MM-DD hh:mm:ss"},
        SkipCase{"JsonBadTime",
                 "[" + kGoodObject + ",\n" + R"({"timestamp": "April 1st", "frame": ")" + kRealFrame + "\"}]", 1,
                 "2: the time is not of the form YYYY-MM-DD hh:mm:ss"},
        SkipCase{"JsonElementNotAnObject", "[" + kGoodObject + ",\n 5, [1]]", 2,
                 "2: the array element is not an object"},
        // A line of 64 KiB is read; one byte more cannot hold a frame and
        // is skipped unread, a blank one silently.
        SkipCase{"LineOf64KiB", kGood + "\n" + Line("2017-04-01 04:17:58", std::string(65516, 'A')), 1,
                 "2: the address field has no end within 10 addresses"},
        SkipCase{"LineLongerThan64KiB",
                 std::string(70000, ' ') + "\n" + kGood + "\n" + Line("2017-04-01 04:17:58", std::string(65517, 'A')), 1,
                 "3: the line is longer than 64 KiB"},
        SkipCase{"JsonCutShort", "[" + kGoodObject + ",\n{\"timestamp\": \"2017", 1,
                 "2: the JSON text is not valid: [json.exception.parse_error.101] parse error at line 2, column 20: "
                 "syntax error while parsing value - invalid string: missing closing quote; last read: '\"2017'"}),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 byte-order mark, as editors on Windows save it, is passed over in
// both forms, also when it arrives a byte at a time.
TEST(SatnogsArchive, ByteOrderMarkIsPassedOver) {
    // The three bytes of the UTF-8 byte-order mark.
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& text : {kGood + "\n" + kGood + "\n", "[" + kGoodObject + ",\n" + kGoodObject + "]"}) {
        // Blocks of 1 and 2 bytes split the mark across calls; 1 MiB gives it whole.
        for (const std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            const std::string bytes = bom + text;
            Workspace ws;
            std::size_t at = 0;
            // substr at the end yields an empty view, which is what ends the source.
            const SatnogsResult r = DecodeSatnogs(ws, [&]() -> std::string_view {
                const std::string_view block = std::string_view(bytes).substr(at, blockSize);
                at += block.size();
                return block;
            });
            EXPECT_EQ(r.decoded, 2u) << text.substr(0, 1) << blockSize;
            EXPECT_EQ(r.skipped, 0u) << text.substr(0, 1) << blockSize;
        }
    }
    // Bytes that only begin like the mark are an entry of their own.
    Loaded l;
    l.read("\xEF\xBB\n" + kGood + "\n");
    EXPECT_EQ(l.ws.HealthCount(), 1);
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_NE(l.platform.messages[0].text.find("Line 1: the time is not of the form"), std::string::npos);
}

// The API answers an error as a JSON object, e.g. for a wrong token; saved in
// the array's place it is named for what it is.
TEST(SatnogsArchive, JsonObjectInPlaceOfTheArrayIsNotAJsonArray) {
    Loaded l;
    l.read("\n  {\"detail\": \"Invalid token.\"}\n", "page.json");
    EXPECT_EQ(l.ws.HealthCount(), 0);
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_NE(l.platform.messages[0].text.find("1 entry of "), std::string::npos);
    EXPECT_NE(l.platform.messages[0].text.find("Line 2: not a JSON array."), std::string::npos)
        << l.platform.messages[0].text;
}

// Bytes that malloc has handed out now, its mmapped chunks included.
std::size_t AllocatedBytes() {
    // glibc's counters: uordblks is the bytes in use from the heap arenas, hblkhd the bytes in
    // chunks taken by mmap.
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Whatever the file holds, the reader needs a few MB: 64 MB of line ends
// before an entry, of zeros without a line end (a sparse file, /dev/zero),
// of blanks without one, one long line before an entry, a JSON text of 64 MB. The blocks all come
// from one buffer, so what grows is the reader's own memory.
TEST(SatnogsArchive, MemoryStaysSmallWhateverTheFileHolds) {
    // 64 blocks of 1 MiB make 64 MiB of input, while the reader may grow by less than 8 MiB.
    constexpr std::size_t kBlock = std::size_t{1} << 20;
    constexpr std::size_t kBlocks = 64;
    constexpr std::size_t kAllowed = std::size_t{8} << 20;
    struct Case {
        const char* name;
        std::string before;
        char fill;
        std::string after;
        std::uint64_t decoded;
        std::uint64_t skipped;
        const char* reason;
    };
    const char* const kLong = "the line is longer than 64 KiB";
    const Case cases[] = {
        {"LineEndsThenAnEntry", "", '\n', kGood + "\n", 1, 0, ""},
        {"ZerosWithoutALineEnd", "", '\0', "", 0, 1, kLong},
        {"BlanksWithoutALineEnd", "", ' ', "", 0, 0, ""},
        {"OneLongLineThenAnEntry", "", 'A', "\n" + kGood, 1, 1, kLong},
        {"JsonLongText", "[" + kGoodObject + R"(, {"frame": ")", 'A', "\"}]", 1, 1,
         "the JSON text holds a value longer than 64 KiB"},
    };
    for (const Case& c : cases) {
        const std::string block(kBlock, c.fill);
        Workspace ws;
        const std::size_t before = AllocatedBytes();
        std::size_t peak = before;
        std::size_t given = 0;
        // With a prefix, call 1 gives it and calls 2 to 65 give 64 blocks; without one, calls 1 to
        // 65 give 65 blocks. Call 66 gives the suffix, or ends at once when it is empty, and later
        // calls end. The peak is sampled on each call, between blocks.
        const SatnogsResult r = DecodeSatnogs(ws, [&]() -> std::string_view {
            peak = std::max(peak, AllocatedBytes());
            if (given++ == 0 && !c.before.empty()) return c.before;
            if (given <= kBlocks + 1) return block;
            return given == kBlocks + 2 ? std::string_view(c.after) : std::string_view();
        });
        EXPECT_LT(peak - before, kAllowed) << c.name;
        EXPECT_EQ(r.decoded, c.decoded) << c.name;
        EXPECT_EQ(r.skipped, c.skipped) << c.name;
        if (c.skipped) {
            // firstSkip is only dereferenced when something was skipped.
            EXPECT_EQ(r.firstSkip->reason, c.reason) << c.name;
        }
    }
}

// A pasted line gives one record first; the batch must clear it once, not per file, so only the
// two file records remain, b's first as given. The missing file yields the one Open Error message
// and no ended load, and status and current file end on the last file read.
TEST(SatnogsBatch, ResetsCountsOnceAndReadsFilesInTheOrderGiven) {
    Loaded l;
    l.ws.CurrentTime = "x";
    LoadPastedText(l.ws, l.platform, "20170517210007,PSAT>APRSON,ARISS:T#101,849,025,177,168,122,00010101");
    ASSERT_EQ(l.ws.HealthCount(), 1);
    const std::string b = l.dir.write("b.txt", "2017-04-01 04:17:59|" + kRealFrame + "\n");
    const std::string a = l.dir.write("a.txt", "2017-04-01 04:17:58|" + kRealFrame + "\n");
    const std::string missing = l.dir.file("missing.txt");
    // Drops the ended load of the paste so only the batch's are checked.
    l.platform.refreshedFiles.clear();
    l.platform.satnogsResult = {b, missing, a};
    LoadSatnogsBatch(l.ws, l.platform);
    ASSERT_EQ(l.ws.HealthCount(), 2);
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2017/04/01 04:17:59 UTC");
    EXPECT_EQ(l.ws.HealthRecords.timeText(2), "2017/04/01 04:17:58 UTC");
    EXPECT_EQ(l.platform.refreshedFiles, (std::vector<std::string>{b, a}));
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_EQ(l.platform.messages[0].title, "Open Error");
    EXPECT_EQ(l.ws.StatusLine, a);
    EXPECT_EQ(l.ws.CurrentFile, a);
}

// An empty selection returns before any reset: the earlier record, current file and single ended
// load stay.
TEST(SatnogsBatch, CancelledDialogChangesNothing) {
    Loaded l;
    l.read("2017-04-01 04:17:58|" + kRealFrame + "\n");
    const std::string file = l.ws.CurrentFile;
    l.platform.satnogsResult = {};
    LoadSatnogsBatch(l.ws, l.platform);
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.CurrentFile, file);
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

}  // namespace
