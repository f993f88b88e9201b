// SPDX-License-Identifier: GPL-3.0-or-later
// SatNOGS archives: both forms decode to the records of the text log of the
// same packets, entries that cannot be read are skipped and reported with
// their line, a JSON answer that breaks off is reported after its last
// entry read, and batches read files in the order given.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "core/read/kiss_reader.h"
#include "core/read/loaders.h"
#include "core/base/text.h"
#include "files/json_export.h"
#include "core/read/satnogs_reader.h"
#include "tests/test_support.h"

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

struct Loaded {
    Workspace ws;
    RecordingPlatform platform{&ws};
    TempDir dir;

    void read(const std::string& bytes, const std::string& name = "frames.txt") {
        RunSatnogsBatch(ws, platform, {dir.write(name, bytes)});
    }
};

// The records of a workspace with their times and values, as JSON.
Json Records(const Workspace& ws) {
    const Json j = Json::parse(WorkspaceJsonText(ws));
    return {{"health", j.at("health")}, {"cpu", j.at("cpu")}, {"psk", j.at("psk")}};
}

TEST(SatnogsArchive, EveryFormGivesTheRecordsOfTheTextLog) {
    Workspace text;
    RecordingPlatform textPlatform(&text);
    LoadTextLog(text, textPlatform, kSamples + "/archive.log");
    ASSERT_GT(text.HealthCount(), 20);
    ASSERT_GT(text.CpuCount(), 3);
    const std::vector<std::string> lines = kavrell::test::RawLines(text);

    for (const char* name : {"archive-satnogs.txt", "archive-satnogs.json"}) {
        Workspace ws;
        RecordingPlatform platform(&ws);
        RunSatnogsBatch(ws, platform, {kSamples + "/" + name});
        EXPECT_TRUE(platform.messages.empty()) << name;
        EXPECT_EQ(Records(ws), Records(text)) << name;
        // The lines themselves: time, the frame's own header, information field.
        EXPECT_EQ(kavrell::test::RawLines(ws), lines) << name;
        EXPECT_EQ(ws.TimeSpanText, "2017/04/01 -> 2017/04/01");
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
    l.read("2017-04-01 04:17:58|" + kRealFrame + "\n");
    EXPECT_EQ(kavrell::test::RawLines(l.ws),
              std::vector<std::string>{"20170401041758,PSAT>APRSON,ARISS:T#317,829,072,934,825,409,00011000"});
    ASSERT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2017/04/01 04:17:58 UTC");
    EXPECT_EQ(Records(l.ws)["health"][0]["values"]["frame number"], 317.0);
}

// UTC's leap seconds, as stations that keep UTC stamp them, in both forms.
TEST(SatnogsArchive, ALeapSecondIsATime) {
    Loaded l;
    l.read("2016-12-31 23:59:60|" + kRealFrame + "\n");
    Loaded api;
    api.read(R"([{"timestamp": "2015-06-30T23:59:60.250Z", "frame": ")" + kRealFrame + "\"}]", "frames.json");
    EXPECT_TRUE(l.platform.messages.empty());
    EXPECT_TRUE(api.platform.messages.empty());
    ASSERT_EQ(l.ws.HealthCount(), 1);
    ASSERT_EQ(api.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2016/12/31 23:59:60 UTC");
    EXPECT_EQ(api.ws.HealthRecords.timeText(1), "2015/06/30 23:59:60 UTC");
}

// A fraction of a second of any number of digits gives the milliseconds
// (truncated), in the export form as in the API's.
TEST(SatnogsArchive, FractionsOfASecondGiveTheMillisecondsInBothForms) {
    struct Case {
        const char* name;
        std::string bytes;
        int millisecond;
    };
    const Case cases[] = {
        {"frames.txt", "2017-04-01 04:17:58.123|" + kRealFrame + "\n", 123},
        {"frames.txt", "2017-04-01 04:17:58.1|" + kRealFrame + "\r\n", 100},
        {"frames.txt", "2017-04-01 04:17:58.987654|" + kRealFrame, 987},
        {"frames.json", R"([{"timestamp": "2017-04-01T04:17:58.4Z", "frame": ")" + kRealFrame + "\"}]", 400},
    };
    for (const Case& c : cases) {
        Loaded l;
        l.read(c.bytes, c.name);
        EXPECT_TRUE(l.platform.messages.empty()) << c.bytes;
        ASSERT_EQ(l.ws.HealthCount(), 1) << c.bytes;
        EXPECT_EQ(l.ws.HealthRecords.time(1), UtcOf(2017, 4, 1, 4, 17, 58, c.millisecond)) << c.bytes;
        EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2017/04/01 04:17:58 UTC");
    }
}

// Fed a byte at a time, both forms give what they give in one piece.
TEST(SatnogsArchive, BlocksOfAnySizeGiveTheSameEntries) {
    for (const char* name : {"archive-satnogs.txt", "archive-satnogs.json"}) {
        const std::string bytes = "\n \r\n" + kavrell::test::ReadAll(kSamples + "/" + name) + "\n";
        Workspace whole;
        bool given = false;
        const SatnogsResult a = DecodeSatnogs(whole, [&]() -> std::string_view {
            if (given) return {};
            given = true;
            return bytes;
        });
        Workspace bytewise;
        std::size_t at = 0;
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

struct SkipCase {
    const char* name;
    std::string content;
    std::uint64_t skipped;
    std::string first;  // "N: reason" of "line N: reason"
};

const std::string kOutsideText =
    "the time is outside 2000\xE2\x80\x93"
    "2099";
const std::string kNotALeapSecondText = "the time is at second 60 other than 23:59:60 on 30 June or 31 December";

class SkipTest : public testing::TestWithParam<SkipCase> {};

TEST_P(SkipTest, IsReportedOnceAndTheRestDecodes) {
    Loaded l;
    l.read(GetParam().content, GetParam().content[0] == '[' ? "frames.json" : "frames.txt");
    EXPECT_EQ(l.ws.HealthCount(), 1) << "the one good entry";
    ASSERT_EQ(l.platform.messages.size(), 1u);
    const std::string text = l.platform.messages[0].text;
    EXPECT_EQ(text.find(std::to_string(GetParam().skipped) + (GetParam().skipped == 1 ? " entry of " : " entries of ") +
                        l.ws.CurrentFile),
              0u)
        << text;
    EXPECT_NE(text.find("ine " + GetParam().first + "."), std::string::npos) << text;
    EXPECT_EQ(l.platform.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

const std::string kGood = "2017-04-01 04:17:58|" + kRealFrame;
const std::string kGoodObject = R"({"timestamp": "2017-04-01T04:17:58Z", "frame": ")" + kRealFrame + "\"}";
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
        SkipCase{
            "JsonYear2100",
            "[" + kGoodObject + ",\n" + R"({"timestamp": "2100-01-01T00:00:00Z", "frame": ")" + kRealFrame + "\"}]", 1,
            "2: " + kOutsideText},
        SkipCase{"EndsInAddressField",
                 kGood + "\n\n" + Line("2017-04-01 04:17:58", "82A0A4A69E9C60A0A6") +
                     Line("2017-04-01 04:17:58", std::string(200, 'A')),
                 2, "3: the frame ends inside its address field"},
        SkipCase{"NoEndOfAddressField", Line("2017-04-01 04:17:58", std::string(160, '8')) + kGood, 1,
                 "1: the address field has no end within 10 addresses"},
        SkipCase{
            "JsonWithoutFrame",
            "[" + kGoodObject + ",\n" + R"({"timestamp": "2017-04-01T04:17:58Z", "decoded": {"frame": "x"}})" + "]", 1,
            "2: the object has no \"frame\" text"},
        SkipCase{"JsonFrameNotText",
                 "[\n" + kGoodObject + ",\n{\"timestamp\": \"2017-04-01T04:17:58Z\", \"frame\": 12}]", 1,
                 "3: the object has no \"frame\" text"},
        // Second 60 is a leap second, at 23:59 on 30 June or 31 December only.
        SkipCase{"Second60", kGood + "\n" + Line("2017-04-01 04:17:60", kRealFrame), 1, "2: " + kNotALeapSecondText},
        SkipCase{
            "JsonSecond60OnTheDayBefore",
            "[" + kGoodObject + ",\n" + R"({"timestamp": "2016-12-30T23:59:60Z", "frame": ")" + kRealFrame + "\"}]", 1,
            "2: " + kNotALeapSecondText},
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
                 std::string(70000, ' ') + "\n" + kGood + "\n" + Line("2017-04-01 04:17:58", std::string(65517, 'A')),
                 1, "3: the line is longer than 64 KiB"}),
    [](const auto& info) { return std::string(info.param.name); });

// Hex digits are read in either case; any other character, wherever it
// stands in the frame, costs the entry.
TEST(SatnogsArchive, EveryCharacterOfTheFrameMustBeAHexDigit) {
    const auto decode = [](const std::string& hex) {
        const std::string text = "2017-04-01 04:17:58|" + hex + "\n";
        Workspace ws;
        bool given = false;
        const SatnogsResult r = DecodeSatnogs(ws, [&]() -> std::string_view {
            if (std::exchange(given, true)) return {};
            return text;
        });
        return std::make_pair(r, kavrell::test::RawLines(ws));
    };
    const auto [upper, lines] = decode(kRealFrame);
    ASSERT_EQ(upper.decoded, 1u);
    std::string mixed = kRealFrame;
    for (std::size_t i = 0; i < mixed.size(); i += 3) mixed[i] = static_cast<char>(std::tolower(mixed[i]));
    EXPECT_EQ(decode(mixed).second, lines);
    for (const char bad : {'/', ':', '@', 'G', '`', 'g', '\x80', '\xC6', '\xFF', '\0', ' '}) {
        for (const std::size_t at :
             {std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{47}, kRealFrame.size() - 2}) {
            std::string hex = kRealFrame;
            hex[at] = bad;
            const SatnogsResult r = decode(hex).first;
            EXPECT_EQ(r.decoded, 0u) << int(bad) << " at " << at;
            ASSERT_TRUE(r.firstSkip);
            EXPECT_EQ(r.firstSkip->reason, "the frame holds a character that is not a hex digit");
        }
    }
}

// An object of the API's answer, heard `second` seconds after 04:00:00,
// with `extra` members before its own.
std::string ApiObject(int second, const std::string& extra = "") {
    char time[48];
    std::snprintf(time, sizeof time, "2017-04-01T%02d:%02d:%02dZ", 4 + second / 3600, second / 60 % 60, second % 60);
    return "{" + extra + R"("timestamp": ")" + time + R"(", "frame": ")" + kRealFrame + "\"}";
}

// The API's answer with one element a line from line 2: `count` objects,
// the i-th replaced by replacements[i] where it has one; `end` closes it.
std::string Answer(int count, const std::map<int, std::string>& replacements = {}, const std::string& end = "\n]") {
    std::string text = "[";
    for (int i = 1; i <= count; ++i) {
        const auto replaced = replacements.find(i);
        text += (i == 1 ? "\n" : ",\n") + (replaced != replacements.end() ? replaced->second : ApiObject(i));
    }
    return text + end;
}

struct JsonCase {
    const char* name;
    std::string content;
    int decoded;
    std::string message;  // "FILE" stands for the path; empty: no message
};

const std::string kLatin1 =
    "M\xFC"
    "ller";  // "Müller" saved as Windows-1252
// 10,000 levels of objects and arrays.
std::string Deep() {
    std::string text;
    for (int i = 0; i < 5000; ++i) text += R"({"a": [)";
    text += "1";
    for (int i = 0; i < 5000; ++i) text += "]}";
    return text;
}

void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.name; }

class JsonEntryTest : public testing::TestWithParam<JsonCase> {};

// Members the decoder does not use are passed over whatever they hold; a bad
// "timestamp" or "frame" costs its entry alone; only an array that is broken
// or cut short ends the reading, and the message says where and why.
TEST_P(JsonEntryTest, OneBadEntryCostsThatEntryAlone) {
    Loaded l;
    l.read(GetParam().content, "answer.json");
    EXPECT_EQ(l.ws.HealthCount(), GetParam().decoded);
    if (GetParam().message.empty()) {
        EXPECT_TRUE(l.platform.messages.empty()) << l.platform.messages[0].text;
        return;
    }
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_EQ(l.platform.messages[0].text, ReplaceAll(GetParam().message, "FILE", l.ws.CurrentFile));
    EXPECT_EQ(l.platform.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, JsonEntryTest,
    testing::Values(
        JsonCase{"Latin1ByteInAnUnusedMember",
                 Answer(1000, {{11, ApiObject(11, "\"observer\": \"" + kLatin1 + "\", ")}}), 1000, ""},
        JsonCase{"NumberOutOfRangeInEveryEntry",
                 Answer(5, {{1, ApiObject(1, R"("x": 1e999, )")},
                            {2, ApiObject(2, R"("x": -1e999, )")},
                            {3, ApiObject(3, R"("x": 123456789012345678901234567890, )")},
                            {4, ApiObject(4, R"("x": [1e999, {"y": 1e-999}], )")},
                            {5, ApiObject(5, R"("x": 1e999, )")}}),
                 5, ""},
        JsonCase{"DeepNestingInAnUnusedMember", Answer(3, {{2, ApiObject(2, "\"decoded\": " + Deep() + ", ")}}), 3, ""},
        // Quotes, backslashes and brackets within texts are no structure.
        JsonCase{"BracketsAndEscapesInUnusedTexts",
                 Answer(2, {{1, ApiObject(1, R"("observer": "a \"]}\" \\", "tle": ["}", {"k": "]\\\"["}], )")}}), 2,
                 ""},
        // Names and texts are read with their escapes.
        JsonCase{"EscapedNameAndFrame",
                 Answer(2, {{2, R"({"time\u0073tamp": "2017-04-01T04:00:02Z", "frame": "\u0038)" +
                                    kRealFrame.substr(1) + "\"}"}}),
                 2, ""},
        JsonCase{"BadTimestampInOneEntry",
                 Answer(3, {{2, R"({"timestamp": "April 1st", "frame": ")" + kRealFrame + "\"}"}}), 2,
                 "1 entry of FILE could not be read and was skipped. Line 3: the time is not of the form "
                 "YYYY-MM-DD hh:mm:ss."},
        JsonCase{"BadFrameHexInOneEntry", Answer(3, {{3, R"({"timestamp": "2017-04-01T04:00:03Z", "frame": "82AG"})"}}),
                 2,
                 "1 entry of FILE could not be read and was skipped. Line 4: the frame holds a character that is not "
                 "a hex digit."},
        JsonCase{"InvalidBytesInTheFrame",
                 Answer(3, {{1, R"({"timestamp": "2017-04-01T04:00:01Z", "frame": "82A0)" + kLatin1 + "\"}"}}), 2,
                 "1 entry of FILE could not be read and was skipped. Line 2: the \"frame\" text holds a byte that is "
                 "not UTF-8."},
        JsonCase{"InvalidByteInTheTimestamp",
                 Answer(2, {{2, R"({"timestamp": "2017-04-01T04:00:02)"
                                "\xB0"
                                R"(Z", "frame": "82"})"}}),
                 1,
                 "1 entry of FILE could not be read and was skipped. Line 3: the \"timestamp\" text holds a byte that "
                 "is not UTF-8."},
        JsonCase{"BadEscapeInTheTimestamp",
                 Answer(2, {{2, R"({"frame": "82", "timestamp": "2017-04-01T04:00:02\Z"})"}}), 1,
                 "1 entry of FILE could not be read and was skipped. Line 3: the \"timestamp\" text holds an escape "
                 "that is not valid JSON."},
        JsonCase{"ControlCharacterInTheFrame",
                 Answer(2, {{1, "{\"timestamp\": \"2017-04-01T04:00:01Z\", \"frame\": \"" + kRealFrame + "\t\"}"}}), 1,
                 "1 entry of FILE could not be read and was skipped. Line 2: the \"frame\" text holds a control "
                 "character that is not escaped."},
        JsonCase{"MemberWithoutAName", Answer(2, {{1, R"({"timestamp": "2017-04-01T04:00:01Z", "frame": "82", 5})"}}),
                 1,
                 "1 entry of FILE could not be read and was skipped. Line 2: the object is not of the form "
                 "{\"name\": value, \xE2\x80\xA6}."},
        JsonCase{"NestedTooDeep",
                 Answer(3, {{2, ApiObject(2, "\"x\": " + std::string(70000, '[') + std::string(70000, ']') + ", ")}}),
                 2,
                 "1 entry of FILE could not be read and was skipped. Line 3: the object nests more than 65536 levels "
                 "deep."},
        JsonCase{"CutShortInsideAnEntry", Answer(3, {}, ",\n{\"timestamp\": \"2017"), 3,
                 "The rest of FILE after entry 3 could not be read. Line 5: the file ends inside entry 4."},
        JsonCase{"CutShortBetweenEntries", Answer(2, {}, ",\n"), 2,
                 "The rest of FILE after entry 2 could not be read. Line 4: the file ends before the array's closing "
                 "\"]\"."},
        JsonCase{"SkippedThenCutShort",
                 Answer(3, {{1, R"({"timestamp": "April 1st", "frame": "82"})"}}, ",\n" + ApiObject(4).substr(0, 30)),
                 2,
                 "1 entry of FILE could not be read and was skipped. Line 2: the time is not of the form YYYY-MM-DD "
                 "hh:mm:ss. The rest of the file after entry 3 could not be read. Line 5: the file ends inside entry "
                 "4."},
        // What a script writes for an object it meant to save as JSON.
        JsonCase{"NotJsonAtAll", "[object Object]", 0,
                 "No entry of FILE could be read. Line 1: the JSON text is not valid: \"o\" stands where an entry "
                 "begins."},
        JsonCase{"CommaMissingBetweenEntries", "[" + ApiObject(1) + "\n " + ApiObject(2) + "]", 1,
                 "The rest of FILE after entry 1 could not be read. Line 2: the JSON text is not valid: \"{\" stands "
                 "where \",\" or \"]\" belongs."},
        JsonCase{"BracketsOfTwoKinds", Answer(3, {{2, ApiObject(2, R"("x": [1}, )")}}), 1,
                 "The rest of FILE after entry 1 could not be read. Line 3: the JSON text is not valid: \"}\" closes "
                 "a \"[\"."},
        JsonCase{"ZerosAfterTheArray", Answer(2) + std::string(100, '\0') + "\n", 2, ""},
        // Two pages of the API's answer saved into one file.
        JsonCase{"TwoArrays", Answer(2) + Answer(2), 2,
                 "The rest of FILE after entry 2 could not be read. Line 4: the JSON text is not valid: \"[\" follows "
                 "the array's closing \"]\"."}),
    [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 byte-order mark, as editors on Windows save it, is passed over in
// both forms, also when it arrives a byte at a time.
TEST(SatnogsArchive, ByteOrderMarkIsPassedOver) {
    const std::string bom = "\xEF\xBB\xBF";
    for (const std::string& text : {kGood + "\n" + kGood + "\n", "[" + kGoodObject + ",\n" + kGoodObject + "]"}) {
        for (const std::size_t blockSize : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 20}) {
            const std::string bytes = bom + text;
            Workspace ws;
            std::size_t at = 0;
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
    const struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Whatever the file holds, the reader needs a few MB: 64 MB of line ends
// before an entry, of zeros without a line end (a sparse file, /dev/zero),
// of blanks without one, one long line before an entry, a JSON text of 64 MB
// in a used or an unused member, 64 MB of nesting. The blocks all come
// from one buffer, so what grows is the reader's own memory.
TEST(SatnogsArchive, MemoryStaysSmallWhateverTheFileHolds) {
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
        // Members the decoder does not use are passed over unstored.
        {"JsonLongUnusedText", "[" + kGoodObject + R"(, {"observer": ")", 'A', "\", " + kGoodObject.substr(1) + "]", 2,
         0, ""},
        {"JsonDeepNesting", "[" + kGoodObject + R"(, {"x": )", '[', "", 1, 0, ""},
    };
    for (const Case& c : cases) {
        const std::string block(kBlock, c.fill);
        Workspace ws;
        const std::size_t before = AllocatedBytes();
        std::size_t peak = before;
        std::size_t given = 0;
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
            EXPECT_EQ(r.firstSkip->reason, c.reason) << c.name;
        }
    }
}

TEST(SatnogsBatch, ResetsCountsOnceAndReadsFilesInTheOrderGiven) {
    Loaded l;
    l.ws.CurrentTime = "x";
    LoadPastedText(l.ws, l.platform, "20170517210007,PSAT>APRSON,ARISS:T#101,849,025,177,168,122,00010101");
    ASSERT_EQ(l.ws.HealthCount(), 1);
    const std::string b = l.dir.write("b.txt", "2017-04-01 04:17:59|" + kRealFrame + "\n");
    const std::string a = l.dir.write("a.txt", "2017-04-01 04:17:58|" + kRealFrame + "\n");
    const std::string missing = l.dir.file("missing.txt");
    l.platform.refreshedFiles.clear();
    l.platform.satnogsResult = {b, missing, a};
    LoadSatnogsBatch(l.ws, l.platform, l.platform);
    ASSERT_EQ(l.ws.HealthCount(), 2);
    EXPECT_EQ(l.ws.HealthRecords.timeText(1), "2017/04/01 04:17:59 UTC");
    EXPECT_EQ(l.ws.HealthRecords.timeText(2), "2017/04/01 04:17:58 UTC");
    EXPECT_EQ(l.platform.refreshedFiles, (std::vector<std::string>{b, a}));
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_EQ(l.platform.messages[0].title, "Open Error");
    EXPECT_EQ(l.ws.StatusLine, a);
    EXPECT_EQ(l.ws.CurrentFile, a);
}

TEST(SatnogsBatch, CancelledDialogChangesNothing) {
    Loaded l;
    l.read("2017-04-01 04:17:58|" + kRealFrame + "\n");
    const std::string file = l.ws.CurrentFile;
    l.platform.satnogsResult = {};
    LoadSatnogsBatch(l.ws, l.platform, l.platform);
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.CurrentFile, file);
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

}  // namespace
