// SPDX-License-Identifier: GPL-3.0-or-later
// Bad input as it reaches the program: files that cannot be read or vanish,
// giant lines, binary junk, damaged and absurd KISS captures, and exports that
// cannot be written. Every case shows what the user gets and that what was
// decoded before the fault is still there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/read/file_reader.h"
#include "core/read/kiss_reader.h"
#include "core/read/loaders.h"
#include "files/exports.h"
#include "core/read/satnogs_reader.h"
#include "tests/test_support.h"

using namespace kavrell;
using namespace std::string_literals;
using kavrell::test::RawLines;
using kavrell::test::ReadAll;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;

namespace {

const std::string F = "\xC0";  // FEND
std::string KissFrame(const std::string& info) { return F + std::string(1, '\0') + std::string(23, 'A') + info + F; }

constexpr const char* kHealth = "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000";
constexpr const char* kCpu = "20170601080000,PSAT>APRSON,ARISS,qAR,DB0XYZ:S#012345,10110,AbZ!";
constexpr const char* kPsk = "20170601080100 W3ADO-5 beacon B 007 8 44 785 247 +25";
constexpr const char* kHealthInfo = "T#123,745,032,156,170,121,00000000";
constexpr std::size_t kMb = std::size_t{1} << 20;

// Takes the right to read and write any file (CAP_DAC_OVERRIDE,
// CAP_DAC_READ_SEARCH) from this thread for its lifetime, so that file
// permissions stop the tests as they stop a user even when they run as root.
// An ordinary user has no such right to lose.
class WithoutFileOverride {
public:
    WithoutFileOverride() {
        if (::geteuid() != 0) return;
        if (::syscall(SYS_capget, &m_header, m_saved) != 0) return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
        m_failed = !m_active;
    }
    ~WithoutFileOverride() {
        if (m_active) ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileOverride(const WithoutFileOverride&) = delete;
    WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;
    bool failed() const { return m_failed; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
    bool m_active = false;
    bool m_failed = false;
};

// The dialogs answer as set and can run something after the choice, before
// the loader reads: a file the user chose can be gone by then.
class ChoosingPlatform : public RecordingPlatform {
public:
    using RecordingPlatform::RecordingPlatform;
    KissDialogResult ChooseKissFiles() override {
        if (afterChoice) afterChoice();
        return kissResult;
    }
    std::string ChooseTextFile() override {
        if (afterChoice) afterChoice();
        return textResult;
    }
    std::function<void()> afterChoice;
};

// Peak memory of the process so far, in bytes.
std::size_t PeakRss() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::size_t>(usage.ru_maxrss) * 1024;
}

std::string SparseZeros(const std::string& path, off_t size, const std::string& head = "") {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    EXPECT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    return path;
}

// ---- Loads of bad input ----

enum class Via { TextLog, Kiss, Paste };

// The bad input: a file chosen in the dialog, or the text of the paste box.
struct Input {
    std::string path;
    std::string paste;
    std::function<void()> afterChoice;
    bool withoutFileOverride = false;
};

Input FileInput(std::string path) {
    Input in;
    in.path = std::move(path);
    return in;
}

Input PasteInput(std::string text) {
    Input in;
    in.paste = std::move(text);
    return in;
}

struct BadInputCase {
    const char* name;
    Via via;
    std::function<Input(const TempDir&)> make;
    const char* message;  // "" for none; the error's number and reason after "Error # "
    const char* statistics;
    int refreshes;
    int newRawLines;              // raw lines the bad input adds
    std::string lastRawLine;      // its last raw line begins with this ...
    std::size_t lastRawLineSize;  // ... and has this length (0: not checked)
    // The message box's title; a text file's cut lines are not an "Open
    // Error": their message is "1 line of PATH" + `message`.
    const char* title = "Open Error";
};

// Before the bad input the workspace holds one frame of each kind from the
// paste box. A text log holds a good health line before its bad part, a
// KISS batch reads a good file before the bad one, and the paste box holds a
// good health line before the bad text.
class BadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, UserGetsRecordsAndMessagesAndKeepsWhatCameBefore) {
    const BadInputCase& c = GetParam();
    TempDir dir;
    Workspace ws;
    ChoosingPlatform platform(&ws);
    LoadPastedText(ws, platform, std::string(kHealth) + "\r\n" + kCpu + "\r\n" + kPsk);
    ASSERT_EQ(ws.StatisticsLine(), "T: 1 | S: 1 | PSK: 1");
    platform.refreshedFiles.clear();
    const int rawBefore = ws.RawLineList.count();

    Input in = c.make(dir);
    platform.afterChoice = in.afterChoice;
    std::optional<WithoutFileOverride> guard;
    if (in.withoutFileOverride) {
        guard.emplace();
        if (guard->failed()) GTEST_SKIP() << "cannot take the right to read any file from root here";
    }
    int rawOfGoodPart = 0;
    const std::size_t peakBefore = PeakRss();
    switch (c.via) {
    case Via::TextLog:
        platform.textResult = in.path;
        OpenTextFile(ws, platform, platform);
        break;
    case Via::Kiss:
        dir.write("a-good.kss", KissFrame(kHealthInfo));
        rawOfGoodPart = 1;
        platform.kissResult.names =
            dir.path() + '\0' + "a-good.kss" + '\0' + std::filesystem::path(in.path).filename().string();
        LoadKissBatch(ws, platform, platform);
        break;
    case Via::Paste:
        rawOfGoodPart = 1;
        LoadPastedText(ws, platform, std::string(kHealth) + "\r\n" + in.paste);
        break;
    }
    const std::size_t peakGrowth = PeakRss() - peakBefore;
    guard.reset();

    if (*c.message) {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text,
                  std::string(c.title) == "Open Error"
                      ? "The following error with " + in.path + " occured: \r\nError # " + c.message
                      : "1 line of " + in.path + c.message);
        EXPECT_EQ(platform.messages[0].title, c.title);
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
    } else {
        EXPECT_TRUE(platform.messages.empty()) << platform.messages[0].text;
    }
    EXPECT_EQ(ws.StatisticsLine(), c.statistics);
    EXPECT_EQ(static_cast<int>(platform.refreshedFiles.size()), c.refreshes);
    // What was decoded before the fault: the earlier lines stay, and the
    // health record of the good part (or of the earlier load) is there.
    // A new text of the paste box takes the place of its earlier text.
    const std::vector<std::string> raw = RawLines(ws);
    ASSERT_EQ(static_cast<int>(raw.size()), (c.via == Via::Paste ? 0 : rawBefore) + rawOfGoodPart + c.newRawLines);
    EXPECT_EQ(raw[0], kHealth);
    EXPECT_EQ(ws.HealthRecords.value(1, Channel::HealthFrame), 123);
    if (c.newRawLines > 0) {
        EXPECT_EQ(raw.back().substr(0, c.lastRawLine.size()), c.lastRawLine);
        if (c.lastRawLineSize) {
            EXPECT_EQ(raw.back().size(), c.lastRawLineSize);
        }
    }
    // The reader streams its files: a gigabyte file never comes into memory.
    EXPECT_LT(peakGrowth, 512 * kMb);
}

const char* const kCutLineText =
    " was longer than 1 MiB, more than any packet: it was cut there and the rest of it skipped.";

// The stamp of the frames of a file without metadata: the time the earlier load left.
const std::string kLastStamp = "20170601080100";
const std::string kLongLineStart = "20170517212302,PSAT>APRSON,KISS:";
const std::string kJunkLine = "20170517212302,PSAT>APRSON,\0\x80\xFF,qAR,DB0XYZ:T#124,745,032,156,170,121,00000000"s;
const std::string kHighBytes = [] {
    std::string s = "20170517212303,PSAT>APRSON,KISS:>";
    for (int b = 0x80; b <= 0xFF; ++b) s.push_back(static_cast<char>(b));
    return s + "\0end"s;
}();

Input Unreadable(const TempDir& dir, const char* name, const std::string& bytes) {
    Input in = FileInput(dir.write(name, bytes));
    ::chmod(in.path.c_str(), 0);
    in.withoutFileOverride = true;
    return in;
}

Input DeletedAfterChoice(const TempDir& dir, const char* name, const std::string& bytes) {
    Input in = FileInput(dir.write(name, bytes));
    in.afterChoice = [path = in.path] { std::filesystem::remove(path); };
    return in;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    testing::Values(
        BadInputCase{"UnreadableTextLog", Via::TextLog,
                     [](const TempDir& d) { return Unreadable(d, "log.txt", std::string(kHealth) + "\r\n"); },
                     "13\r\nPermission denied", "T: 1 | S: 1 | PSK: 1", 0, 0, "", 0},
        BadInputCase{"UnreadableKissFile", Via::Kiss,
                     [](const TempDir& d) { return Unreadable(d, "b-bad.kss", KissFrame(kHealthInfo)); },
                     "13\r\nPermission denied", "T: 1 | S: 0 | PSK: 0", 1, 0, "", 0},
        BadInputCase{"TextLogDeletedAfterChoice", Via::TextLog,
                     [](const TempDir& d) { return DeletedAfterChoice(d, "log.txt", std::string(kHealth) + "\r\n"); },
                     "2\r\nNo such file or directory", "T: 1 | S: 1 | PSK: 1", 0, 0, "", 0},
        BadInputCase{"KissFileDeletedAfterChoice", Via::Kiss,
                     [](const TempDir& d) { return DeletedAfterChoice(d, "b-bad.kss", KissFrame(kHealthInfo)); },
                     "2\r\nNo such file or directory", "T: 1 | S: 0 | PSK: 0", 1, 0, "", 0},
        // A text log's line is cut at 1 MiB: its head is decoded, the rest
        // skipped, and the message says how many lines were cut.
        BadInputCase{"TextLineOf50MbWithoutLineEnd", Via::TextLog,
                     [](const TempDir& d) {
                         return FileInput(d.write(
                             "log.txt", std::string(kHealth) + "\r\n" + kLongLineStart + std::string(50 * kMb, 'x')));
                     },
                     kCutLineText, "T: 1 | S: 0 | PSK: 0", 1, 2, kLongLineStart, kMb, "Text File"},
        BadInputCase{"SparseTextLogWithoutLineEnds", Via::TextLog,
                     [](const TempDir& d) {
                         return FileInput(SparseZeros(d.file("log.txt"), off_t{1} << 30, std::string(kHealth) + "\n"));
                     },
                     kCutLineText, "T: 1 | S: 0 | PSK: 0", 1, 1, kHealth, 0, "Text File"},
        BadInputCase{"PastedLineOf50MbWithoutLineEnd", Via::Paste,
                     [](const TempDir&) { return PasteInput(kLongLineStart + std::string(50 * kMb, 'x')); }, "",
                     "T: 1 | S: 0 | PSK: 0", 1, 1, kLongLineStart, kLongLineStart.size() + 50 * kMb},
        // The health frame after the junk is still decoded; the bytes stay as they came.
        BadInputCase{"NulAndHighBytesInTextLog", Via::TextLog,
                     [](const TempDir& d) {
                         return FileInput(
                             d.write("log.txt", std::string(kHealth) + "\r\n" + kJunkLine + "\r\n" + kHighBytes));
                     },
                     "", "T: 2 | S: 0 | PSK: 0", 1, 3, kHighBytes, kHighBytes.size()},
        BadInputCase{"NulAndHighBytesPasted", Via::Paste,
                     [](const TempDir&) { return PasteInput(kJunkLine + "\r\n" + kHighBytes); }, "",
                     "T: 2 | S: 0 | PSK: 0", 1, 2, kHighBytes, kHighBytes.size()},
        BadInputCase{"ThousandsOfFendsInARow", Via::Kiss,
                     [](const TempDir& d) {
                         const std::string fends(5000, '\xC0');
                         return FileInput(
                             d.write("b-bad.kss", fends + KissFrame("a") + fends + KissFrame("b") + fends));
                     },
                     "", "T: 1 | S: 0 | PSK: 0", 2, 2, kLastStamp + ",PSAT>APRSON,KISS:b", 0},
        BadInputCase{"SparseGigabyteOfZeros", Via::Kiss,
                     [](const TempDir& d) { return FileInput(SparseZeros(d.file("b-bad.kss"), off_t{1} << 30)); }, "",
                     "T: 1 | S: 0 | PSK: 0", 2, 0, "", 0},
        // Dropped as one frame; the file is read to its end and refreshed.
        BadInputCase{"FendThenGigabyteOfZeros", Via::Kiss,
                     [](const TempDir& d) { return FileInput(SparseZeros(d.file("b-bad.kss"), off_t{1} << 30, F)); },
                     "1001\r\nA frame holds more than 511 bytes. 1 frame was dropped and the rest of the file was "
                     "read.",
                     "T: 1 | S: 0 | PSK: 0", 2, 0, "", 0},
        BadInputCase{"GigabyteOfZerosBetweenFrames", Via::Kiss,
                     [](const TempDir& d) {
                         const std::string path = SparseZeros(d.file("b-bad.kss"), off_t{1} << 30, KissFrame("a"));
                         const std::string after = KissFrame(kHealthInfo);
                         const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
                         EXPECT_EQ(::write(fd, after.data(), after.size()), static_cast<ssize_t>(after.size()));
                         ::close(fd);
                         return FileInput(path);
                     },
                     "1001\r\nA frame holds more than 511 bytes. 1 frame was dropped and the rest of the file was "
                     "read.",
                     "T: 2 | S: 0 | PSK: 0", 2, 2, kLastStamp + ",PSAT>APRSON,KISS:" + kHealthInfo, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A KISS capture cut short ----

struct CutCase {
    const char* name;
    std::function<std::size_t(const std::string&)> cutAt;  // bytes kept of the whole capture
    std::string lastInfoEnd;                               // how the information field of the cut frame ends
};

class CutCaptureTest : public testing::TestWithParam<CutCase> {};

// A receiver stopped while it wrote: the frames before the cut are read as
// in the whole file, the cut frame is read up to the cut, and the load ends
// normally.
TEST_P(CutCaptureTest, FramesBeforeTheCutAreKept) {
    const std::string whole = ReadAll(KAVRELL_TEST_DATA "/../../samples/sample.kss");
    const std::size_t keep = GetParam().cutAt(whole);
    ASSERT_LT(keep, whole.size());
    TempDir dir;
    Workspace full;
    RecordingPlatform fullPlatform(&full);
    full.CurrentFile = dir.write("whole.kss", whole);
    ReadKissLog(full, fullPlatform, full.CurrentFile);

    Workspace cut;
    RecordingPlatform platform(&cut);
    cut.CurrentFile = dir.write("cut.kss", whole.substr(0, keep));
    ReadKissLog(cut, platform, cut.CurrentFile);

    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.refreshedFiles.size(), 1u);
    const std::vector<std::string> all = RawLines(full);
    const std::vector<std::string> kept = RawLines(cut);
    ASSERT_FALSE(kept.empty());
    ASSERT_LE(kept.size(), all.size());
    const std::size_t last = kept.size() - 1;
    EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.end() - 1),
              std::vector<std::string>(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(last)));
    EXPECT_EQ(kept[last], all[last].substr(0, kept[last].size()));
    EXPECT_EQ(kept[last].substr(kept[last].size() - GetParam().lastInfoEnd.size()), GetParam().lastInfoEnd);
    for (const Channel k : ChannelsOf(ChannelGroup::Health))
        for (int n = 1; n < cut.HealthCount(); ++n)
            EXPECT_EQ(cut.HealthRecords.value(n, k), full.HealthRecords.value(n, k));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CutCaptureTest,
    testing::Values(
        // 20 bytes into the information field of the last frame, a health
        // frame "T#216<FESC>A,872,026,648,…" whose stray FESC drops itself and the "A".
        CutCase{"InsideAFrame",
                [](const std::string& s) { return s.rfind('\xC0', s.find_last_not_of('\xC0')) + 1 + 24 + 20; },
                ":T#216,872,026,648,"},
        // Right after the FESC of the escaped FEND in the bulletin "BLN0     :<FEND>…":
        // the FESC is dropped.
        CutCase{"InsideAnEscape", [](const std::string& s) { return s.find('\xDB') + 1; }, ":BLN0     :"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A file cut short while it is read ----

enum class Kind { TextLog, Kiss, Satnogs };

struct CutShortCase {
    const char* name;
    Kind kind;
    bool twoParts;  // the load in two parts, cut short in its later part
};

class CutShortTest : public testing::TestWithParam<CutShortCase> {
protected:
    void TearDown() override { BeforeBlockRead = nullptr; }
};

// logrotate's copytruncate empties a log while it is read: the read ends
// before the size the file had when it was opened. The load says so in the
// "Open Error" box with where the file ended (the command-line tool exits
// with status 1) and does not end as if the file had been read; what was
// decoded before stays.
TEST_P(CutShortTest, IsReportedWhereTheFileEnded) {
    const CutShortCase& c = GetParam();
    TempDir dir;
    std::string bytes;
    const std::string sample = ReadAll(KAVRELL_SAMPLES "/sample.kss");
    while (bytes.size() < 3 * kMb) {
        switch (c.kind) {
        case Kind::TextLog: bytes += std::string(kHealth) + "\r\n"; break;
        case Kind::Kiss: bytes += sample; break;
        case Kind::Satnogs: bytes += ReadAll(KAVRELL_SAMPLES "/archive-satnogs.txt"); break;
        }
    }
    const std::string path = dir.write(c.kind == Kind::Kiss ? "log.kss" : "log.txt", bytes);
    const std::uint64_t twoPartSize = c.twoParts ? 1 : UINT64_MAX;
    std::optional<std::uint64_t> cut = c.kind == Kind::Kiss ? KissLogCut(path, 1) : TextLogCut(path, 1);
    ASSERT_TRUE(cut.has_value());
    // One pass is cut short while it reads its second block; a later part
    // as it starts, 1000 bytes after its start.
    const std::uint64_t when = c.twoParts ? *cut : kMb, endsAt = c.twoParts ? *cut + 1000 : kMb + kMb / 2;
    std::atomic<bool> done = false;
    BeforeBlockRead = [&](std::uint64_t offset) {
        if (offset == when && !done.exchange(true)) {
            EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(endsAt)), 0);
        }
        return 0;
    };
    Workspace ws;
    RecordingPlatform platform(&ws);
    ws.CurrentFile = path;
    switch (c.kind) {
    case Kind::TextLog: LoadTextLog(ws, platform, path, twoPartSize); break;
    case Kind::Kiss: ReadKissLog(ws, platform, path, twoPartSize); break;
    case Kind::Satnogs: RunSatnogsBatch(ws, platform, {path}, twoPartSize); break;
    }
    ASSERT_TRUE(done);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "The following error with " + path + " occured: \r\nError # 1003\r\n" +
                                             "The file ended after " + std::to_string(endsAt) + " of the " +
                                             std::to_string(bytes.size()) +
                                             " bytes it had when it was opened: it was cut short while it was read");
    EXPECT_EQ(platform.messages[0].title, "Open Error");
    EXPECT_TRUE(platform.refreshedFiles.empty());
    // What was read before the end stays: a good part of the file's frames.
    EXPECT_GT(ws.RawLineList.count(), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutShortTest,
                         testing::Values(CutShortCase{"TextLog", Kind::TextLog, false},
                                         CutShortCase{"TextLogInTwoParts", Kind::TextLog, true},
                                         CutShortCase{"KissLog", Kind::Kiss, false},
                                         CutShortCase{"KissLogInTwoParts", Kind::Kiss, true},
                                         CutShortCase{"SatnogsExport", Kind::Satnogs, false},
                                         CutShortCase{"SatnogsExportInTwoParts", Kind::Satnogs, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file that grows while it is read (a receiver still writing its log) is
// no fault: what was there is read.
TEST(CutShort, AFileThatGrowsWhileItIsReadIsReadWithoutAMessage) {
    TempDir dir;
    std::string bytes;
    while (bytes.size() < 2 * kMb) bytes += std::string(kHealth) + "\n";
    const std::string path = dir.write("log.txt", bytes);
    BeforeBlockRead = [&](std::uint64_t offset) {
        if (offset == kMb) {
            const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
            EXPECT_EQ(::write(fd, kHealth, std::strlen(kHealth)), static_cast<ssize_t>(std::strlen(kHealth)));
            ::close(fd);
        }
        return 0;
    };
    Workspace ws;
    RecordingPlatform platform(&ws);
    LoadTextLog(ws, platform, path);
    BeforeBlockRead = nullptr;
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(platform.refreshedFiles.size(), 1u);
}

// ---- Exports that cannot be written ----

struct ExportFailureCase {
    const char* name;
    // Prepares the failure in the folder that holds the earlier file; the
    // result undoes what must not outlast the export.
    std::function<std::function<void()>(const TempDir&)> prepare;
    const char* reason;
};

class ExportFailureTest : public testing::TestWithParam<ExportFailureCase> {};

// The earlier file stays as it was, no temporary file is left, and the
// message names the path and the system's reason.
TEST_P(ExportFailureTest, KeepsTheEarlierFileAndNamesPathAndReason) {
    TempDir dir;
    Workspace ws;
    RecordingPlatform platform;
    for (int i = 0; i < 200; ++i) ws.SatPositionList.append("2017/05/17 21:23:01 UTC : SAT: 045.67N | 012.34E");
    const std::string path = dir.file(ExportFileName(ExportKind::SatPosition));
    dir.write(ExportFileName(ExportKind::SatPosition), "earlier\r\n");
    const std::function<void()> undo = GetParam().prepare(dir);
    const bool written = RunExport(ws, platform, ExportKind::SatPosition, dir.path());
    if (undo) undo();

    EXPECT_FALSE(written);
    EXPECT_EQ(ReadAll(path), "earlier\r\n");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{ExportFileName(ExportKind::SatPosition)});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, path + " could not be written: " + GetParam().reason);
    EXPECT_EQ(platform.messages[0].title, "Write Error");
    EXPECT_EQ(ws.StatusLine, path + " could not be written");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFailureTest,
                         testing::Values(
                             // The disk fills up part-way: writes beyond 1000 bytes fail.
                             ExportFailureCase{"WriteFailsPartWay",
                                               [](const TempDir&) -> std::function<void()> {
                                                   rlimit old{};
                                                   ::getrlimit(RLIMIT_FSIZE, &old);
                                                   rlimit small = old;
                                                   small.rlim_cur = 1000;
                                                   const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
                                                   ::setrlimit(RLIMIT_FSIZE, &small);
                                                   return [old, oldHandler] {
                                                       ::setrlimit(RLIMIT_FSIZE, &old);
                                                       std::signal(SIGXFSZ, oldHandler);
                                                   };
                                               },
                                               "File too large"},
                             ExportFailureCase{"ReadOnlyFolder",
                                               [](const TempDir& d) -> std::function<void()> {
                                                   ::chmod(d.path().c_str(), 0555);
                                                   auto guard = std::make_shared<WithoutFileOverride>();
                                                   return [guard, path = d.path()]() mutable {
                                                       guard.reset();
                                                       ::chmod(path.c_str(), 0755);
                                                   };
                                               },
                                               "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder of the export's name, with a file in it, stands where the file
// should go: the rename fails and the folder keeps its file.
TEST(ExportFailure, FolderInTheFilesPlaceKeepsItsContent) {
    TempDir dir;
    Workspace ws;
    RecordingPlatform platform;
    const std::string path = dir.file(ExportFileName(ExportKind::IGate));
    std::filesystem::create_directory(path);
    dir.write(std::string(ExportFileName(ExportKind::IGate)) + "/keep", "kept");
    EXPECT_FALSE(RunExport(ws, platform, ExportKind::IGate, dir.path()));
    EXPECT_EQ(ReadAll(path + "/keep"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, path + " could not be written: Is a directory");
}

}  // namespace
