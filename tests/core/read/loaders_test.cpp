// SPDX-License-Identifier: GPL-3.0-or-later
// Loaders: KISS batches, "Open Text File", text logs, the paste box, the
// line cutter of text files and the time span.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/decode/decoder.h"
#include "core/read/file_reader.h"
#include "core/read/loaders.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::RawLines;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;

namespace {

// F is the byte that opens and closes each test frame; KissBatch expects one raw line per file
// built from it.
const std::string F = "\xC0";
// A test frame is F, a zero byte, 23 'A' bytes, then the info and a closing F; the KissBatch tests
// expect the loaded raw line to end in "KISS:" followed by exactly that info.
std::string KissFrame(const std::string& info) { return F + std::string(1, '\0') + std::string(23, 'A') + info + F; }

// The three sample lines feed one count each (T, S and PSK in StatisticsLine); kHealth carries the
// earliest stamp, 2017-05-17, and the time span tests rely on it.
constexpr const char* kHealth = "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000";
// Stamped 2017-06-01, so after loadEarlier the latest stamp among the raw lines is in June.
constexpr const char* kCpu = "20170601080000,PSAT>APRSON,ARISS,qAR,DB0XYZ:S#012345,10110,AbZ!";
// Unlike the other two, no comma follows this line's stamp, yet it still counts as PSK.
constexpr const char* kPsk = "20170601080100 W3ADO-5 beacon B 007 8 44 785 247 +25";

// The platform must be declared after ws because it is built from &ws, and members are initialised
// in declaration order.
struct Loader {
    Workspace ws;
    RecordingPlatform platform{&ws};
    TempDir dir;

    // One frame of each kind, so that a later load shows which counts it reset.
    void loadEarlier() {
        // The paste box cuts only at CRLF, so the three lines are joined with CRLF to become three
        // pieces.
        LoadPastedText(ws, platform, std::string(kHealth) + "\r\n" + kCpu + "\r\n" + kPsk);
        // An ASSERT inside a void helper returns only from loadEarlier, not from the test; the
        // calling test carries on after a failure here.
        ASSERT_EQ(ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 1");
        // Cleared so that later checks of refreshedFiles see only the load under test, not this
        // paste.
        platform.refreshedFiles.clear();
    }
};

// ---- KISS batch ----

struct DialogCase {
    // The dialog's result as it hands it over: one full path, or a folder followed by
    // NUL-separated names.
    std::string names;
    // The full paths KissDialogPaths must return, in the order the names were given.
    std::vector<std::string> paths;
};

class KissDialogPathsTest : public testing::TestWithParam<DialogCase> {};

TEST_P(KissDialogPathsTest, JoinsFolderAndNames) { EXPECT_EQ(KissDialogPaths(GetParam().names), GetParam().paths); }

using namespace std::string_literals;
// The ""s literals keep the embedded NULs, which a plain const char* would end at. Empty input
// gives one empty path; a folder followed by names joins each name with '/' and keeps their order;
// a trailing double NUL ends the list; the root folder "/" gets no second slash.
INSTANTIATE_TEST_SUITE_P(
    Cases, KissDialogPathsTest,
    testing::Values(DialogCase{"", {""}}, DialogCase{"/logs/a.kss", {"/logs/a.kss"}},
                    DialogCase{"/logs\0c.kss\0a.kss\0B.kss"s, {"/logs/c.kss", "/logs/a.kss", "/logs/B.kss"}},
                    DialogCase{"/logs\0a.kss\0\0"s, {"/logs/a.kss"}}, DialogCase{"/\0a.kss"s, {"/a.kss"}}));

// Names arrive as c, a, B and load as a, B, c: sorted without regard to case. The list, the
// refresh order and the status line (the last file loaded) all follow that order.
TEST(KissBatch, ReadsFilesInAlphabeticalOrderIgnoringCase) {
    Loader l;
    l.loadEarlier();
    l.dir.write("c.kss", KissFrame("c"));
    l.dir.write("a.kss", KissFrame("a"));
    l.dir.write("B.kss", KissFrame("b"));
    l.platform.kissResult.names = l.dir.path() + "\0c.kss\0a.kss\0B.kss"s;
    // Saved so the test can show that a KISS batch leaves the time span alone.
    const std::string timeSpan = l.ws.TimeSpanText;
    LoadKissBatch(l.ws, l.platform, l.platform);
    const std::vector<std::string> expected{l.dir.file("a.kss"), l.dir.file("B.kss"), l.dir.file("c.kss")};
    EXPECT_EQ(l.ws.KissFileList.items(), expected);
    EXPECT_EQ(l.platform.refreshedFiles, expected);
    EXPECT_EQ(l.ws.StatusLine, l.dir.file("c.kss"));
    // Frames with infos a, b and c add nothing to T, S or PSK, so a sum of 0 shows the batch reset
    // the earlier load's counts.
    EXPECT_EQ(l.ws.HealthCount() + l.ws.CpuCount() + l.ws.PskCount(), 0);
    EXPECT_EQ(l.ws.TimeSpanText, timeSpan);
    const auto raw = RawLines(l.ws);
    // The earlier load's raw lines stay in front, so only the last three lines are compared.
    EXPECT_EQ(std::vector<std::string>(raw.end() - 3, raw.end()),
              (std::vector<std::string>{"20170601080100,PSAT>APRSON,KISS:a", "20170601080100,PSAT>APRSON,KISS:b",
                                        "20170601080100,PSAT>APRSON,KISS:c"}));
}

// b.kss is never written, so opening it fails. The batch reports it with error number 2 and the
// system's text, then still loads a and c.
TEST(KissBatch, FailingFileIsReportedAndTheBatchGoesOn) {
    Loader l;
    l.dir.write("a.kss", KissFrame("a"));
    l.dir.write("c.kss", KissFrame("c"));
    l.platform.kissResult.names = l.dir.path() + "\0c.kss\0b.kss\0a.kss"s;
    LoadKissBatch(l.ws, l.platform, l.platform);
    ASSERT_EQ(l.platform.messages.size(), 1u);
    EXPECT_EQ(l.platform.messages[0].text, "The following error with " + l.dir.file("b.kss") +
                                               " occured: \r\nError # 2\r\nNo such file or directory");
    // The failed file is left out of the refresh; the others keep their sorted order.
    EXPECT_EQ(l.platform.refreshedFiles, (std::vector<std::string>{l.dir.file("a.kss"), l.dir.file("c.kss")}));
    // One raw line for each file that was read.
    EXPECT_EQ(l.ws.RawLineList.count(), 2);
}

// With kissResult left at its default, the dialog acts as cancelled.
TEST(KissBatch, CancelledDialogChangesNothing) {
    Loader l;
    l.loadEarlier();
    l.ws.KissFileList.insertSorted("/logs/old.kss");
    l.ws.StatusLine = "earlier";
    LoadKissBatch(l.ws, l.platform, l.platform);
    EXPECT_EQ(l.ws.KissFileList.items(), std::vector<std::string>{"/logs/old.kss"});
    // The earlier counts, list and status line all survive the cancel.
    EXPECT_EQ(l.ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 1");
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.StatusLine, "earlier");
    EXPECT_TRUE(l.platform.refreshedFiles.empty());
    EXPECT_TRUE(l.platform.messages.empty());
}

// The dialog reports that too many files were chosen.
TEST(KissBatch, TooManyFilesChangesNothing) {
    Loader l;
    l.loadEarlier();
    l.ws.KissFileList.insertSorted("/logs/old.kss");
    l.ws.StatusLine = "earlier";
    l.platform.kissResult.tooManyFiles = true;
    LoadKissBatch(l.ws, l.platform, l.platform);
    ASSERT_EQ(l.platform.messages.size(), 1u);
    // The exact message is expected, shown with an empty title. Nothing else is loaded or reset.
    EXPECT_EQ(l.platform.messages[0].text, "Es wurden zu viele Dateien ausgew\xC3\xA4hlt!");
    EXPECT_EQ(l.platform.messages[0].title, "");
    EXPECT_EQ(l.ws.KissFileList.items(), std::vector<std::string>{"/logs/old.kss"});
    EXPECT_EQ(l.ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 1");
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.StatusLine, "earlier");
}

// ---- Open Text File ----

TEST(OpenTextFile, CancelledDialogChangesNothing) {
    // textResult is left unset, which stands for a cancelled dialog.
    Loader l;
    l.loadEarlier();
    l.ws.CurrentFile = "earlier.txt";
    l.ws.StatusLine = "earlier";
    OpenTextFile(l.ws, l.platform, l.platform);
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.CpuCount(), 1);
    EXPECT_EQ(l.ws.PskCount(), 1);
    EXPECT_EQ(l.ws.CurrentFile, "earlier.txt");
    EXPECT_EQ(l.ws.StatusLine, "earlier");
    EXPECT_TRUE(l.platform.refreshedFiles.empty());
}

// Two kHealth lines give HealthCount 2, and CPU and PSK drop to 0. The earlier paste's raw lines
// remain, so the span ends in June from kCpu and kPsk.
TEST(OpenTextFile, ChosenFileResetsAllCountsAndComposesTimeSpan) {
    Loader l;
    l.loadEarlier();
    l.platform.textResult = l.dir.write("log.txt", std::string(kHealth) + "\n" + kHealth + "\n");
    OpenTextFile(l.ws, l.platform, l.platform);
    EXPECT_EQ(l.ws.HealthCount(), 2);
    EXPECT_EQ(l.ws.CpuCount(), 0);
    EXPECT_EQ(l.ws.PskCount(), 0);
    EXPECT_EQ(l.ws.CurrentFile, l.platform.textResult);
    EXPECT_EQ(l.ws.StatusLine, l.platform.textResult);
    EXPECT_EQ(l.platform.refreshedFiles, std::vector<std::string>{l.platform.textResult});
    // Earliest and latest stamp of all raw lines: the earlier load's too.
    EXPECT_EQ(l.ws.TimeSpanText, "2017/05/17 -> 2017/06/01");
}

// A missing file and a directory both fail to open as text.
TEST(OpenTextFile, UnreadableFileIsReportedAndChangesNothingElse) {
    Loader l;
    l.loadEarlier();
    // The span is composed before the failing loads, so keeping it proves they did not touch it.
    UpdateTimeSpan(l.ws);
    const std::string timeSpan = l.ws.TimeSpanText;
    l.ws.CurrentFile = "earlier.txt";
    l.ws.StatusLine = "earlier";
    for (const std::string& path : {l.dir.file("missing.txt"), l.dir.path()}) {
        l.platform.messages.clear();
        l.platform.textResult = path;
        OpenTextFile(l.ws, l.platform, l.platform);
        ASSERT_EQ(l.platform.messages.size(), 1u) << path;
        // The error number differs by path and system, so only the start of the message is
        // checked; rfind(prefix, 0) == 0 tests "starts with".
        EXPECT_EQ(l.platform.messages[0].text.rfind("The following error with " + path + " occured: \r\nError # ", 0),
                  0u);
        EXPECT_EQ(l.platform.messages[0].title, "Open Error");
        EXPECT_EQ(l.ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 1");
        EXPECT_EQ(l.ws.HealthCount() + l.ws.CpuCount() + l.ws.PskCount(), 3);
        EXPECT_EQ(l.ws.TimeSpanText, timeSpan);
        EXPECT_EQ(l.ws.CurrentFile, "earlier.txt");
        EXPECT_EQ(l.ws.StatusLine, "earlier");
        EXPECT_TRUE(l.platform.refreshedFiles.empty());
    }
}

// Even a file with no lines resets all counts and refreshes exactly once.
TEST(LoadTextLog, EmptyFileResetsCountsAndRefreshes) {
    Loader l;
    l.loadEarlier();
    LoadTextLog(l.ws, l.platform, l.dir.write("empty.txt", ""));
    EXPECT_EQ(l.ws.HealthCount() + l.ws.CpuCount() + l.ws.PskCount(), 0);
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
}

// Lines end at LF, CRLF or a lone CR, and a last piece with no line end is still a line.
TEST(LoadTextLog, DecodesLinesEndingAtLf) {
    Loader l;
    LoadTextLog(l.ws, l.platform, l.dir.write("log.txt", "a APRSON 1\nb APRSON 2\r\nc APRSON 3\rd APRSON 4"));
    EXPECT_EQ(RawLines(l.ws), (std::vector<std::string>{"a APRSON 1", "b APRSON 2", "c APRSON 3", "d APRSON 4"}));
}

// A text log reports how far it is read, from 0 on and never backwards, in
// one pass and in two parts alike; the records are those of a quiet load.
TEST(LoadTextLog, ReportsProgressWhileReading) {
    // Records the percent and path of each progress report, returning true every time.
    struct ProgressPlatform : RecordingPlatform {
        std::vector<int> percents;
        std::vector<std::string> paths;
        bool TextProgress(std::string_view path, int percent) override {
            percents.push_back(percent);
            paths.emplace_back(path);
            return true;
        }
    };
    TempDir dir;
    std::string text;
    // 20000 lines of about 80 bytes each: roughly 1.6 MB.
    for (int i = 0; i < 20000; ++i) text += std::string(kHealth) + "\r\n";
    const std::string path = dir.write("big.log", text);
    // 2^40 bytes is far above the file's size and 1000 bytes far below it; the comment above the
    // test ties the first to one pass and the second to two parts.
    for (const std::uint64_t twoPartSize : {std::uint64_t{1} << 40, std::uint64_t{1000}}) {
        SCOPED_TRACE(twoPartSize);
        Workspace ws;
        ProgressPlatform platform;
        LoadTextLog(ws, platform, path, twoPartSize);
        EXPECT_EQ(ws.HealthCount(), 20000);
        // At the start and every 4096 lines (in two parts, of the first part:
        // the reports while waiting for the second depend on the machine).
        ASSERT_GE(platform.percents.size(), twoPartSize == 1000 ? 3u : 5u);
        EXPECT_EQ(platform.percents.front(), 0);
        // Percents must never go backwards, even across the two parts.
        EXPECT_TRUE(std::is_sorted(platform.percents.begin(), platform.percents.end()));
        EXPECT_LE(platform.percents.back(), 100);
        EXPECT_GE(platform.percents.back(), 75);  // 16384 of 20000 lines, or 8192 of the first part's ~10000
        // Every report names the file being loaded.
        EXPECT_EQ(platform.paths, std::vector<std::string>(platform.paths.size(), path));
    }
}

// ---- Lines of text files ----

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

// Each line case is paired with a BlockFile block size.
class ForEachLineTest : public testing::TestWithParam<std::tuple<LinesCase, std::size_t>> {};

// Block sizes of 1 to 3 bytes put a CR and its LF in different blocks, so a CRLF split across
// blocks must still count as one line end.
TEST_P(ForEachLineTest, LinesEndAtLfCrOrCrLf) {
    const auto& [c, blockSize] = GetParam();
    TempDir dir;
    BlockFile file(blockSize);
    ASSERT_TRUE(file.open(dir.write("t.txt", c.text)));
    std::vector<std::string> lines;
    EXPECT_TRUE(ForEachLine(file, [&](std::string_view line) { lines.emplace_back(line); }));
    EXPECT_EQ(lines, c.lines);
}

// CRLF is one line end, LF CR is two, and a final line end adds no empty line. In "\r\r\n" the
// lone CR and then the CRLF give "L3" and "". Bytes pass through without any charset change. A
// block of 1 MiB holds each text whole.
INSTANTIATE_TEST_SUITE_P(Cases, ForEachLineTest,
                         testing::Combine(testing::Values(LinesCase{"CrLfAtEnd", "L1\r\nL2\r\n", {"L1", "L2"}},
                                                          LinesCase{"NoLineEndAtEnd", "L1\r\nL2", {"L1", "L2"}},
                                                          LinesCase{"Lf", "L1\nL2\n", {"L1", "L2"}},
                                                          LinesCase{"LoneCr", "L1\rL2", {"L1", "L2"}},
                                                          LinesCase{"LfCrIsTwoLineEnds", "L1\n\rL2", {"L1", "", "L2"}},
                                                          LinesCase{"EmptyLines", "\r\n\nL3\r\r\n", {"", "", "L3", ""}},
                                                          LinesCase{"Empty", "", {}},
                                                          LinesCase{"Windows1252", "\xD8\xB0\r\n", {"\xD8\xB0"}}),
                                          testing::Values(std::size_t{1}, std::size_t{2}, std::size_t{3},
                                                          std::size_t{1} << 20)),
                         [](const auto& info) {
                             // Names each case by its text and block size, such as "Lf_Block3".
                             return std::string(std::get<0>(info.param).name) + "_Block" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A bounded cutter keeps the first bytes of a line over its bound and hands
// them on with whether the whole line was blank, whatever the chunks.
TEST(BoundedLineCutter, KeepsTheHeadOfALongLineAndSkipsTheRest) {
    // With a bound of 4: "abcd" fits exactly and is a normal line; "abcde" is long with head
    // "abcd"; six blanks give the blank head "  \t "; "  x  " is long but not blank; the last
    // line, which has no end, is long with head "abcd".
    const std::string text = "abcd\nabcde\r\n  \t   \rab\n  x  \nabcdefghij";
    const std::vector<std::string> expected = {"abcd", "long:abcd", "long blank:  \t ", "ab", "long:  x ", "long:abcd"};
    // Chunks of 1 to 3 bytes split lines and the CRLF across feed calls; the last size feeds the
    // whole text at once.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{3}, text.size()}) {
        BasicLineCutter<4> cutter;
        std::vector<std::string> lines;
        const auto onLine = [&lines](std::string_view line) { lines.emplace_back(line); };
        const auto onLongLine = [&lines](std::string_view head, bool blank) {
            lines.push_back((blank ? "long blank:" : "long:") + std::string(head));
        };
        for (std::size_t at = 0; at < text.size(); at += chunk)
            cutter.feed(std::string_view(text).substr(at, chunk), onLine, onLongLine);
        // finish hands on the unended last line; without it "abcdefghij" would be lost.
        cutter.finish(onLine, onLongLine);
        EXPECT_EQ(lines, expected) << chunk;
    }
}

// A text log's line over 1 MiB (a file without line ends) is cut there: its
// first MiB is decoded as the line, the rest skipped, and the lines after it
// are read. After the refresh one message says how many lines were cut; a
// line of exactly 1 MiB is whole. The same in one pass and in two parts.
TEST(LoadTextLog, LinesOverOneMibAreCutAndCounted) {
    const std::string longStart = "20170517212302,PSAT>APRSON,X:";
    // exact is exactly kLongestTextLine bytes and stays whole.
    const std::string exact = longStart + std::string(kLongestTextLine - longStart.size(), 'e');
    // over is the same length, but in the file a "+" or 5000 'z' bytes follow it, so those lines
    // run past the bound and are cut back to over.
    const std::string over = longStart + std::string(kLongestTextLine - longStart.size(), 'o');
    std::string filler;  // short lines in the middle, where a load in two parts is cut
    // 150000 lines of 7 bytes make 1,050,000 bytes, where the two-part load is cut; none of them
    // appears among the expected raw lines.
    for (int i = 0; i < 150000; ++i) filler += "filler\n";
    // Three lines are over the bound: over+"+", the NUL run of kLongestTextLine+5 bytes, and the
    // unended over with 'z's. kCpu ends at a lone CR.
    const std::string text = std::string(kHealth) + "\n" + exact + "\r\n" + over + "+\n" + filler + kCpu + "\r" +
                             std::string(kLongestTextLine + 5, '\0') + "\n" + over + std::string(5000, 'z');
    for (const std::uint64_t twoPartSize : {kTwoPartSize, std::uint64_t{1}}) {
        SCOPED_TRACE(twoPartSize);
        Loader l;
        const std::string path = l.dir.write("long.log", text);
        // Asserts first that TextLogCut gives a value for this file at size 1.
        ASSERT_TRUE(TextLogCut(path, 1).has_value());
        LoadTextLog(l.ws, l.platform, path, twoPartSize);
        // The cut NUL line yields no raw line; over appears once for each of its two cut lines.
        EXPECT_EQ(RawLines(l.ws), (std::vector<std::string>{kHealth, exact, over, kCpu, over}));
        EXPECT_EQ(l.ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 0");
        EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
        // A single message counts all three cut lines: title "Text File", error icon.
        ASSERT_EQ(l.platform.messages.size(), 1u);
        EXPECT_EQ(l.platform.messages[0].text,
                  "3 lines of " + path +
                      " were longer than 1 MiB, more than any packet: each was cut there and the rest of it skipped.");
        EXPECT_EQ(l.platform.messages[0].title, "Text File");
        EXPECT_EQ(l.platform.messages[0].icon, MessageIcon::Error);
    }
}

// ---- Paste box ----

TEST(LoadPastedText, CutsAtCrLfOnlyAndDecodesEmptyLastPiece) {
    // The lone LF and CR stay inside the second piece, and the final CRLF leaves an empty last
    // piece.
    Loader l;
    l.loadEarlier();
    LoadPastedText(l.ws, l.platform, std::string(kHealth) + "\r\nx APRSON\ny APRSON\rz\r\n");
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.CpuCount(), 0);
    EXPECT_EQ(l.ws.PskCount(), 0);
    const auto raw = RawLines(l.ws);
    EXPECT_EQ(raw.back(), "x APRSON\ny APRSON\rz");
    // Decoding the empty last piece leaves CurrentTime empty.
    EXPECT_EQ(l.ws.CurrentTime, "");  // the empty last piece was decoded
    EXPECT_EQ(l.platform.refreshedFiles.size(), 1u);
    // The earlier paste's lines are gone, and the unstamped piece is skipped, so the span is
    // kHealth's day alone.
    EXPECT_EQ(l.ws.TimeSpanText, "2017/05/17 -> 2017/05/17");  // the line without a stamp passed over
}

// Pasting the same text twice leaves one raw line, because each call replaces the box's earlier
// entries.
TEST(LoadPastedText, EveryChangeDecodesTheWholeBoxAgain) {
    Loader l;
    LoadPastedText(l.ws, l.platform, kHealth);
    LoadPastedText(l.ws, l.platform, kHealth);
    EXPECT_EQ(l.ws.HealthCount(), 1);
    EXPECT_EQ(l.ws.RawLineList.count(), 1);  // the box's text once
    // Emptying the box removes all it gave; each of the three calls refreshes once.
    LoadPastedText(l.ws, l.platform, "");    // the double click empties the box
    EXPECT_EQ(l.ws.HealthCount(), 0);
    EXPECT_EQ(l.ws.RawLineList.count(), 0);
    EXPECT_EQ(l.ws.StatisticsLine(), "T: 0 | S: 0 | PSK: 0");
    EXPECT_EQ(l.platform.refreshedFiles.size(), 3u);
    // With no stamped line left, the span has empty dates.
    EXPECT_EQ(l.ws.TimeSpanText, "// -> //");
}

// What loads give stays in the lists; what the box gives is there once, for
// its current text, wherever loads put their entries meanwhile.
TEST(LoadPastedText, ListsHoldTheLoadsAndTheBoxsCurrentTextOnce) {
    Loader l;
    const std::string fileLine = "20170517210000,PSAT>APRSON,ARISS,qAR,FILE1:!4035.58N/01426.87E- s#471104";
    const std::string boxLine = "20170518210000,PSAT>APRSON,ARISS,qAR,BOX1::new OLO 12:34 up";
    const std::string bothLine = "20170519210000,PSAT>APRSON,ARISS,qAR,BOTH:!4035.58N/01426.87E- s#471105";
    // Typed key by key: every prefix of the box line is a change.
    for (std::size_t n = 1; n <= boxLine.size(); ++n) LoadPastedText(l.ws, l.platform, boxLine.substr(0, n));
    l.platform.textResult = l.dir.write("a.log", fileLine + "\n" + bothLine + "\n");
    OpenTextFile(l.ws, l.platform, l.platform);
    LoadPastedText(l.ws, l.platform, boxLine + "\r\n" + bothLine);

    // The file's lines come first, and the box's entries follow them even though they were typed
    // earlier.
    EXPECT_EQ(RawLines(l.ws), (std::vector<std::string>{fileLine, bothLine, boxLine, bothLine}));
    // Three position reports: fileLine and bothLine from the file, and bothLine again from the
    // box.
    EXPECT_EQ(l.ws.PositionReportList.count(), 3);
    EXPECT_EQ(l.ws.OloLog, "2017/05/18 21:00:00 UTC  |  new OLO 12:34 up\r\n");
    // IGate names are sorted and kept once, though BOTH came from both sources.
    EXPECT_EQ(l.ws.IGateList.items(), (std::vector<std::string>{"BOTH", "BOX1", "FILE1"}));
    // The file load reset the counts, and none of these lines adds to T.
    EXPECT_EQ(l.ws.HealthCount(), 0);

    LoadPastedText(l.ws, l.platform, "");
    // Emptying the box removes only its own entries; the file's stay.
    EXPECT_EQ(RawLines(l.ws), (std::vector<std::string>{fileLine, bothLine}));
    EXPECT_EQ(l.ws.PositionReportList.count(), 2);
    EXPECT_EQ(l.ws.OloLog, "");
    // BOTH came from the file too: it stays.
    EXPECT_EQ(l.ws.IGateList.items(), (std::vector<std::string>{"BOTH", "FILE1"}));
    // The span now covers only the file's stamps.
    EXPECT_EQ(l.ws.TimeSpanText, "2017/05/17 -> 2017/05/19");
}

// ---- Time span ----

struct SpanCase {
    const char* name;
    std::vector<std::string> rawLines;
    const char* span;
};

class TimeSpanTest : public testing::TestWithParam<SpanCase> {};

// Lines are appended straight to the list, with no decoding, before the span is composed.
TEST_P(TimeSpanTest, RunsFromTheEarliestToTheLatestStamp) {
    Workspace ws;
    for (const std::string& line : GetParam().rawLines) ws.RawLineList.append(line);
    UpdateTimeSpan(ws);
    EXPECT_EQ(ws.TimeSpanText, GetParam().span);
}

// Each skipped line lacks fourteen digits or the comma after them: no stamp, 13 digits, a letter
// O, or a space after the stamp. Out-of-order lines still give earliest to latest.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSpanTest,
                         testing::Values(SpanCase{"None", {}, "// -> //"},
                                         SpanCase{"InOrder",
                                                  {"20170517212301,PSAT>APRSON:a", "20170601080000,PSAT>APRSON:b"},
                                                  "2017/05/17 -> 2017/06/01"},
                                         SpanCase{"EarlierArchiveLoadedSecond",
                                                  {"20170517212301,PSAT>APRSON:a", "20170401080000,PSAT>APRSON:b"},
                                                  "2017/04/01 -> 2017/05/17"},
                                         SpanCase{"LinesWithoutAStampPassedOver",
                                                  {"PSAT>APRSON:a", "2017051721230,PSAT>APRSON:short",
                                                   "2017O517212301,x APRSON", "20170517212301,PSAT>APRSON:b",
                                                   "19990101000000 APRSON"},
                                                  "2017/05/17 -> 2017/05/17"},
                                         SpanCase{"NoLineWithAStamp", {"PSAT>APRSON:a"}, "// -> //"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Raw lines added after a time span was composed are looked at too.
TEST(UpdateTimeSpan, FollowsLinesAddedLater) {
    Workspace ws;
    ws.RawLineList.append("20170517212301,PSAT>APRSON:a");
    UpdateTimeSpan(ws);
    // An earlier stamp appended after composing lowers the start once UpdateTimeSpan runs again.
    ws.RawLineList.append("20160101000000,PSAT>APRSON:b");
    UpdateTimeSpan(ws);
    EXPECT_EQ(ws.TimeSpanText, "2016/01/01 -> 2017/05/17");
}

}  // namespace
