// SPDX-License-Identifier: GPL-3.0-or-later
// Loads in two parts at once give what one pass gives: every record, list,
// text and message, for cuts falling on every kind of line and frame, with
// failures before and after the cut; text logs, KISS logs and SatNOGS
// exports alike.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/read/kiss_reader.h"
#include "core/read/loaders.h"
#include "files/json_export.h"
#include "core/read/satnogs_reader.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::RawLines;
using kavrell::test::ReadAll;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;

namespace {

constexpr std::uint64_t kOnePass = UINT64_MAX;
constexpr std::uint64_t kAlwaysTwo = 1;

struct Outcome {
    std::string json;
    std::string currentTime;
    std::vector<std::string> messages;
    int loadEnded = 0;
    // Each record as RecordStored reported it, in that order (as --jsonl
    // writes them): group and number.
    std::vector<std::pair<ChannelGroup, int>> stored;
};

// Notes each record RecordStored reports.
void NoteStored(Workspace& ws, Outcome& o) {
    ws.RecordStored = [&o](ChannelGroup group, int n) { o.stored.emplace_back(group, n); };
}

std::string Json(const Workspace& ws) {
    std::ostringstream out;
    WriteWorkspaceJson(ws, out);
    return out.str();
}

Outcome Load(const std::string& path, bool kiss, std::uint64_t twoPartSize) {
    Workspace ws;
    RecordingPlatform platform(&ws);
    Outcome o;
    NoteStored(ws, o);
    if (kiss) {
        ws.CurrentFile = path;
        ReadKissLog(ws, platform, path, twoPartSize);
    } else {
        LoadTextLog(ws, platform, path, twoPartSize);
    }
    o.json = Json(ws);
    o.currentTime = ws.CurrentTime;
    o.loadEnded = platform.loadsEnded();
    for (const auto& m : platform.messages) o.messages.push_back(m.text);
    return o;
}

void ExpectSame(const Outcome& one, const Outcome& two) {
    EXPECT_EQ(one.json, two.json);
    EXPECT_EQ(one.currentTime, two.currentTime);
    EXPECT_EQ(one.messages, two.messages);
    EXPECT_EQ(one.loadEnded, two.loadEnded);
    EXPECT_EQ(one.stored, two.stored);
}

const std::string kSamples = KAVRELL_TEST_DATA "/../../samples/";

// Lines whose "last one wins" texts and sorted lists show a wrong merge:
// bulletins, OLO messages and IGates that differ only in case.
const std::string kTextTail =
    "20170517220000,PSAT>APRSON,ARISS,qAR,db0xyz:BLN0PSAT first bulletin\n"
    "20170517220001,PSAT>APRSON,ARISS,qAR,DB0XYZ:BLN1PSAT\n"
    "20170517220002,XX1XX>APRS,qAR,new OLO second half\r\n"
    "20170517220003,PSAT>APRSON,ARISS,qAR,Db0Xyz:T#200,812,048,160,185,125,00100100\r"
    "no stamp at all\n";

}  // namespace

TEST(TwoPartLoad, TextCutFollowsTheFirstLfFromTheMiddle) {
    TempDir dir;
    struct Case {
        std::string bytes;
        std::optional<std::uint64_t> cut;
    };
    const std::vector<Case> cases = {
        {"aaaa\nbbbb\ncccc\n", 10},    // middle 7: LF at 9
        {"aaaa\nbbbb", 5},             // the middle is the LF
        {"aaa\nbbb\n", {}},            // the first LF from the middle ends the file
        {"aaaa\r\nbbbb\r\ncccc", 12},  // CR LF: after its LF
        {"aaaa\rbbbb\rcccc\r", {}},    // CR only: no LF, one pass
        {"abcdefgh\n", {}},            // the only LF ends the file
        {"x", {}},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write("cut.log", c.bytes);
        EXPECT_EQ(TextLogCut(path, kAlwaysTwo), c.cut) << c.bytes;
        EXPECT_EQ(TextLogCut(path, c.bytes.size() + 1), std::nullopt);
    }
    EXPECT_EQ(TextLogCut(dir.path(), kAlwaysTwo), std::nullopt);  // a folder
}

TEST(TwoPartLoad, TextLogGivesWhatOnePassGivesWhereverTheCutFalls) {
    TempDir dir;
    const std::string sample = ReadAll(kSamples + "sample.log");
    ASSERT_FALSE(sample.empty());
    int cuts = 0;
    // A growing first line moves the middle across the lines of the sample.
    for (std::size_t pad = 0; pad < 400; pad += 13) {
        const std::string bytes = "20170517200000,X>Y:" + std::string(pad, 'p') + "\n" + sample + kTextTail;
        const std::string path = dir.write("log.txt", bytes);
        if (TextLogCut(path, kAlwaysTwo)) ++cuts;
        SCOPED_TRACE(pad);
        ExpectSame(Load(path, false, kOnePass), Load(path, false, kAlwaysTwo));
    }
    EXPECT_GT(cuts, 25);
    // The tail first: its bulletins and IGates end up in the first part.
    const std::string path = dir.write("log.txt", kTextTail + sample);
    ExpectSame(Load(path, false, kOnePass), Load(path, false, kAlwaysTwo));
}

TEST(TwoPartLoad, KissCutOpensOnlyFullMetadataFrames) {
    TempDir dir;
    const std::string F = "\xC0";
    const std::string kMeta =
        "\x09"
        "2017/05/17 21:30:00.000 UTC;1;2;3;10.00E;40.00N";
    const std::string pad(600, 'x');  // bytes before the first FEND: the middle lies in them
    struct Case {
        std::string afterMiddle;
        bool cut;
    };
    const std::vector<Case> cases = {
        {F + kMeta + F, true},
        {F +
             "\x09"
             "2017/05/17 21:30:00.000;1;2;3;10.00E;40.00N" +
             F,
         false},  // no "UTC"
        {F +
             "\x09"
             "2017/05/17 21:30:00.000 UTC;1;2;3;10.00E" +
             F,
         false},                                                      // five fields
        {F + kMeta, false},                                           // not closed
        {F + kMeta + "\xDB" + F, true},                               // FESC FEND closes
        {F + "\x09" + std::string(520, 'U') + "TC;;;;;" + F, false},  // longer than 511
        {F + std::string(1, '\0') + "data" + F + kMeta + F, true},
    };
    for (const Case& c : cases) {
        const std::string bytes = pad + pad + c.afterMiddle;
        const auto cut = KissLogCut(dir.write("cut.kss", bytes), kAlwaysTwo);
        EXPECT_EQ(cut.has_value(), c.cut) << c.afterMiddle;
        if (cut) {
            EXPECT_EQ(bytes.substr(*cut, 2), "\xC0\x09");
        }
    }
}

TEST(TwoPartLoad, KissLogGivesWhatOnePassGivesWithFailuresOnEitherSide) {
    TempDir dir;
    const std::string sample = ReadAll(kSamples + "sample.kss");
    ASSERT_FALSE(sample.empty());
    const std::string tooLong = "\xC0" + std::string(600, 'L') + "\xC0";
    const std::string shortMeta = std::string("\xC0\x09") + "2017/05/17 21:30:00.000 UTC;1;2\xC0";
    int cuts = 0;
    for (const std::string& around : {std::string(), tooLong, shortMeta}) {
        for (std::size_t pad = 0; pad < 3000; pad += 97) {
            // A bad frame before the middle, after it, or on both sides (the
            // frames each part dropped are counted together).
            for (const int where : {0, 1, 2}) {
                // Stray bytes before the first FEND move the middle across the frames.
                std::string bytes = std::string(pad, 'z') + (where != 0 ? around : "") + sample + sample;
                if (where != 1) bytes += (where == 2 ? tooLong + shortMeta : around) + sample;
                const std::string path = dir.write("log.kss", bytes);
                if (KissLogCut(path, kAlwaysTwo)) ++cuts;
                SCOPED_TRACE(pad);
                ExpectSame(Load(path, true, kOnePass), Load(path, true, kAlwaysTwo));
            }
        }
    }
    EXPECT_GT(cuts, 100);
}

// The window stops a load when the program is to end: its pump says so. The
// load returns at once, in one part or two, with no message and no refresh,
// and nothing of a later part is appended.
TEST(TwoPartLoad, APumpThatSaysStopEndsTheLoadWhereItStands) {
    struct StoppingPlatform : RecordingPlatform {
        explicit StoppingPlatform(const Workspace* ws) : RecordingPlatform(ws) {}
        bool TextProgress(std::string_view, int) override { return PumpEvents(); }
    };
    TempDir dir;
    const std::string sample = ReadAll(kSamples + "sample.kss");
    std::string kiss, text;
    for (int i = 0; i < 20; ++i) kiss += sample;
    for (int i = 0; i < 20000; ++i)
        text += "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,000,170,121,00000000\n";
    const std::string kissPath = dir.write("log.kss", kiss), textPath = dir.write("log.txt", text);
    ASSERT_TRUE(KissLogCut(kissPath, kAlwaysTwo));
    ASSERT_TRUE(TextLogCut(textPath, kAlwaysTwo));
    struct Case {
        const char* name;
        std::function<LoadOutcome(Workspace&, Platform&)> load;
        int (*records)(const Workspace&);
    };
    const Case cases[] = {
        {"KissInTwoParts", [&](Workspace& ws, Platform& p) { return ReadKissLog(ws, p, kissPath, kAlwaysTwo); },
         [](const Workspace& ws) { return ws.RawLineList.count(); }},
        {"KissBatch",
         [&](Workspace& ws, Platform& p) {
             return RunKissBatch(ws, p, {kissPath, kissPath});
         },
         [](const Workspace& ws) { return ws.RawLineList.count(); }},
        {"TextInTwoParts", [&](Workspace& ws, Platform& p) { return LoadTextLog(ws, p, textPath, kAlwaysTwo); },
         [](const Workspace& ws) { return ws.HealthCount(); }},
        {"TextInOnePass", [&](Workspace& ws, Platform& p) { return LoadTextLog(ws, p, textPath, kOnePass); },
         [](const Workspace& ws) { return ws.HealthCount(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace whole;
        RecordingPlatform quiet(&whole);
        ASSERT_EQ(c.load(whole, quiet), LoadOutcome::Finished);
        Workspace ws;
        StoppingPlatform platform(&ws);
        platform.stopAtPump = 2;
        EXPECT_EQ(c.load(ws, platform), LoadOutcome::Stopped);
        EXPECT_LT(c.records(ws), c.records(whole));
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.refreshedFiles.empty());
        EXPECT_EQ(platform.pumps, 2);  // not asked again once it said to stop
    }
}

// A file replaced under its path while it loads (log rotation, an editor's
// atomic save, a receiver rewriting its log): the load reads the file it
// opened, in both parts, and gives what one pass over that file gives.
struct ReplacedCase {
    const char* name;
    bool kiss;
    // The bytes put in the path's place right after the load opened it;
    // none: the path is deleted.
    std::function<std::optional<std::string>(const std::string& opened)> replacement;
};

class ReplacedWhileLoadingTest : public testing::TestWithParam<ReplacedCase> {};

TEST_P(ReplacedWhileLoadingTest, LoadReadsTheFileItOpened) {
    const ReplacedCase& c = GetParam();
    TempDir dir;
    const std::string kiss = ReadAll(kSamples + "sample.kss"), text = ReadAll(kSamples + "sample.log");
    const std::string opened = c.kiss ? kiss + kiss + kiss : text + text + kTextTail;
    const std::string path = dir.write(c.kiss ? "log.kss" : "log.txt", opened);
    ASSERT_TRUE(c.kiss ? KissLogCut(path, kAlwaysTwo) : TextLogCut(path, kAlwaysTwo));
    const Outcome onePass = Load(path, c.kiss, kOnePass);

    bool replaced = false;
    AfterFileOpened = [&](const std::string& p) {
        if (replaced || p != path) return;
        replaced = true;
        if (const std::optional<std::string> bytes = c.replacement(opened)) {
            dir.write("new", *bytes);
            std::filesystem::rename(dir.file("new"), path);
        } else {
            std::filesystem::remove(path);
        }
    };
    const Outcome twoParts = Load(path, c.kiss, kAlwaysTwo);
    AfterFileOpened = nullptr;
    ASSERT_TRUE(replaced);
    ExpectSame(onePass, twoParts);
}

const auto kAnotherLog = [](const std::string& opened) -> std::optional<std::string> {
    std::string other = ReadAll(KAVRELL_TEST_DATA "/japan-17052017_1329.kss");
    while (other.size() < opened.size()) other += other;
    return other;
};
const auto kAnotherTextLog = [](const std::string& opened) -> std::optional<std::string> {
    std::string other;
    while (other.size() < opened.size()) other += kTextTail;
    return other;
};
const auto kEmpty = [](const std::string&) -> std::optional<std::string> { return std::string(); };
const auto kShorter = [](const std::string& opened) -> std::optional<std::string> {
    return opened.substr(0, opened.size() / 3);
};
const auto kDeleted = [](const std::string&) -> std::optional<std::string> { return std::nullopt; };

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplacedWhileLoadingTest,
    testing::Values(ReplacedCase{"TextByAnotherLog", false, kAnotherTextLog},
                    ReplacedCase{"TextByEmptyFile", false, kEmpty}, ReplacedCase{"TextByShorterFile", false, kShorter},
                    ReplacedCase{"TextDeleted", false, kDeleted}, ReplacedCase{"KissByAnotherLog", true, kAnotherLog},
                    ReplacedCase{"KissByEmptyFile", true, kEmpty}, ReplacedCase{"KissByShorterFile", true, kShorter},
                    ReplacedCase{"KissDeleted", true, kDeleted}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

Outcome LoadSatnogs(const std::string& path, std::uint64_t twoPartSize) {
    Workspace ws;
    RecordingPlatform platform(&ws);
    Outcome o;
    NoteStored(ws, o);
    RunSatnogsBatch(ws, platform, {path}, twoPartSize);
    o.json = Json(ws);
    o.currentTime = ws.CurrentTime;
    o.loadEnded = platform.loadsEnded();
    for (const auto& m : platform.messages) o.messages.push_back(m.text);
    return o;
}

// The entries of the SatNOGS sample, one a line without its line end.
std::vector<std::string> SatnogsEntries() {
    std::vector<std::string> lines;
    const std::string sample = ReadAll(kSamples + "archive-satnogs.txt");
    for (std::size_t from = 0, lf; (lf = sample.find('\n', from)) != std::string::npos; from = lf + 1)
        lines.push_back(sample.substr(from, lf - from));
    return lines;
}

// An export of `count` lines (less than 1 MiB), good entries with line ends
// of every kind, and from line `badFrom` on every fifth line one that is
// skipped or blank. Line 4 and line 2 from `badFrom` on are longer than
// 64 KiB; only the latter is skipped.
std::string SatnogsExport(int count, int badFrom) {
    const std::vector<std::string> good = SatnogsEntries();
    const std::string hex = good[0].substr(good[0].find('|') + 1);
    const std::vector<std::string> bad = {"2017-04-01 24:00:00|" + hex, "2017-04-01 04:17:58|82A", hex,
                                          "1970-01-01 00:00:05|" + hex, " \t "};
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i == badFrom + 1) text += std::string(70000, 'A');
        else if (i == 3) text += std::string(70000, ' ');  // blank: not skipped
        else if (i >= badFrom && i % 5 == 0) text += bad[static_cast<std::size_t>(i / 5) % bad.size()];
        else text += good[static_cast<std::size_t>(i) % good.size()];
        text += ends[i % 3];
    }
    return text;
}

}  // namespace

// The export is cut at a line end as a text log is; the later part's skips
// are counted on top of the first part's and named by their line in the
// whole file. The JSON form is never cut.
TEST(TwoPartLoad, SatnogsGivesWhatOnePassGivesWhereverTheCutFalls) {
    TempDir dir;
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        const char* name;
        std::string bytes;  // after a byte-order mark, blank lines and a line of spaces
        bool cut;
    };
    const Case cases[] = {
        {"SkipsEverywhere", SatnogsExport(900, 0), true},
        {"SkipsOnlyInTheLastTenth", SatnogsExport(900, 810), true},
        {"Json", ReadAll(kSamples + "archive-satnogs.json"), false},
    };
    for (const Case& c : cases) {
        int cuts = 0;
        // A growing line of spaces moves the middle across the lines.
        for (std::size_t pad = 0; pad < 6000; pad += 151) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(pad));
            const std::string path = dir.write("frames.txt", bom + "\n \r\n" + std::string(pad, ' ') + "\n" + c.bytes);
            if (TextLogCut(path, kAlwaysTwo)) ++cuts;
            const Outcome one = LoadSatnogs(path, kOnePass);
            EXPECT_EQ(one.messages.size(), c.cut ? 1u : 0u);
            ExpectSame(one, LoadSatnogs(path, kAlwaysTwo));
        }
        if (c.cut) {
            EXPECT_EQ(cuts, 40) << c.name;
        }
    }
}

// Reads of the export held or failed where the test says, by their offset.
class SatnogsReadsTest : public testing::Test {
protected:
    void SetUp() override {
        bytes = SatnogsExport(900, 0);
        ASSERT_LT(bytes.size(), std::size_t{1} << 20);  // one block a part
        path = dir.write("frames.txt", bytes);
        cut = *TextLogCut(path, kAlwaysTwo);
        // What the first part alone gives.
        first = dir.write("first.txt", bytes.substr(0, cut));
        Workspace ws;
        RecordingPlatform platform(&ws);
        RunSatnogsBatch(ws, platform, {first}, kOnePass);
        firstLines = RawLines(ws);
        ASSERT_FALSE(firstLines.empty());
    }
    void TearDown() override { BeforeBlockRead = nullptr; }

    TempDir dir;
    std::string bytes, path, first;
    std::uint64_t cut = 0;
    std::vector<std::string> firstLines;
};

// A read error stops the file where it happened: in the first part nothing
// of the later part is appended; in the later part all of the first part
// stays. Either way the error is reported and the load does not end.
TEST_F(SatnogsReadsTest, AReadErrorStopsTheFileWhereItHappened) {
    struct Case {
        const char* name;
        bool inFirstPart;
    };
    for (const Case c : {Case{"InTheFirstPart", true}, Case{"InTheLaterPart", false}}) {
        SCOPED_TRACE(c.name);
        const std::uint64_t at = c.inFirstPart ? 0 : cut;
        BeforeBlockRead = [at](std::uint64_t offset) { return offset == at ? EIO : 0; };
        Workspace ws;
        RecordingPlatform platform(&ws);
        // The first part's error comes with the first block, when the file
        // opens: the later part is never started.
        EXPECT_EQ(RunSatnogsBatch(ws, platform, {path}, kAlwaysTwo), LoadOutcome::Finished);
        EXPECT_EQ(RawLines(ws), c.inFirstPart ? std::vector<std::string>{} : firstLines);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "Open Error");
        EXPECT_NE(platform.messages[0].text.find("Error # " + std::to_string(EIO)), std::string::npos);
        EXPECT_TRUE(platform.refreshedFiles.empty());
    }
}

// The window says to stop while the first part waits for the later one:
// the load returns at once and only the first part's records stay.
TEST_F(SatnogsReadsTest, AStopWhileTheLaterPartRunsDropsIt) {
    std::atomic<bool> released = false;
    // The later part waits at its first block until the load stops.
    BeforeBlockRead = [&](std::uint64_t offset) {
        if (offset == cut) released.wait(false);
        return 0;
    };
    struct StopAtThirdPump : RecordingPlatform {
        using RecordingPlatform::RecordingPlatform;
        bool PumpEvents() override {
            // The batch's pump, the first part's after its one block, then
            // the first while waiting.
            if (++pumps < 3) return true;
            released->store(true);
            released->notify_all();
            return false;
        }
        std::atomic<bool>* released = nullptr;
    };
    Workspace ws;
    StopAtThirdPump platform(&ws);
    platform.released = &released;
    EXPECT_EQ(RunSatnogsBatch(ws, platform, {path}, kAlwaysTwo), LoadOutcome::Stopped);
    EXPECT_TRUE(released);
    EXPECT_EQ(platform.pumps, 3);
    EXPECT_EQ(RawLines(ws), firstLines);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.refreshedFiles.empty());
}
