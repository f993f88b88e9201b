// SPDX-License-Identifier: GPL-3.0-or-later
// Settings file reader and snapshot names.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>

#include "files/settings.h"
#include "files/snapshot.h"

using namespace kavrell;

namespace {

// One row of the parse table: its name becomes the test name, its text is fed to ParseSettings,
// and the last two fields are the image path and button state expected afterwards.
struct SettingsCase {
    const char* name;
    const char* text;
    const char* imagePath;
    bool buttonVisible;
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

// ParseSettings gets "/opt/kavrell" as the program folder. The cases show that the default image
// path is that folder with "/" added and that the button is shown by default.
TEST_P(SettingsTable, ReadsImagePathAndButton) {
    const SettingsCase& c = GetParam();
    const Settings s = ParseSettings(c.text, "/opt/kavrell");
    EXPECT_EQ(s.ImagePath, c.imagePath);
    EXPECT_EQ(s.SnapshotButtonVisible, c.buttonVisible);
}

// The table pins the rules of the line reader. Keys match in any case, and values keep theirs.
// Only the first "=" splits a line. Only "yes", in any case, shows the button; any other value,
// even an empty one, hides it. A later line overrides an earlier one. "#" is a comment only in the
// first column. Blanks are trimmed, but tabs are not, so a tab turns a key into one that matches
// nothing. CR, LF and CRLF each end a line.
const SettingsCase kSettingsCases[] = {
    {"EmptyFileKeepsDefaults", "", "/opt/kavrell/", true},
    {"PathKeepsItsCase", "image_path = /home/user/Pics/\n", "/home/user/Pics/", true},
    {"PathWithoutFinalSlashIsAPlainPrefix", "IMAGE_PATH = /home/user/pics", "/home/user/pics", true},
    {"EmptyValueGivesEmptyPath", "IMAGE_PATH =", "", true},
    {"OnlyTheFirstEqualsSeparates", "IMAGE_PATH = /a=b/", "/a=b/", true},
    {"YesInAnyCaseShowsTheButton", "screenshot = yes", "/opt/kavrell/", true},
    {"NoHidesTheButton", "SCREENSHOT = NO", "/opt/kavrell/", false},
    {"EmptyValueHidesTheButton", "SCREENSHOT =", "/opt/kavrell/", false},
    {"CommentAfterValueIsPartOfIt", "SCREENSHOT = YES # on", "/opt/kavrell/", false},
    {"LaterLineWins", "SCREENSHOT = YES\r\nSCREENSHOT = NO\r\n", "/opt/kavrell/", false},
    {"HashInFirstColumnIsAComment", "#SCREENSHOT = NO", "/opt/kavrell/", true},
    {"BlankBeforeHashIsNoComment", " #SCREENSHOT = NO", "/opt/kavrell/", true},
    {"LineWithoutEqualsChangesNothing", "SCREENSHOT = NO\nIMAGE_PATH\n", "/opt/kavrell/", false},
    {"TabStaysInTheKey", "SCREENSHOT\t= NO", "/opt/kavrell/", true},
    {"BlanksAreTrimmedButNotTabs", "IMAGE_PATH =  /p/\t ", "/p/\t", true},
    {"LinesEndAtCrAlone", "IMAGE_PATH = /x/\rSCREENSHOT = no", "/x/", false},
};

// Each case's name is used as the test name, so every name must stay a valid identifier with no
// blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(Lines, SettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, ReadsConfIniBesideTheProgramOrKeepsDefaults) {
    // The folder is removed first, so a conf.ini left behind by an earlier run cannot change the
    // defaults checked next.
    const auto dir = std::filesystem::temp_directory_path() / "kavrell_settings_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // With no conf.ini, the image path is the folder with "/" appended, and the button is shown.
    Settings s = ReadSettings(dir.string());
    EXPECT_EQ(s.ImagePath, dir.string() + "/");
    EXPECT_TRUE(s.SnapshotButtonVisible);

    // An installed program whose folder cannot be written puts its pictures elsewhere.
    EXPECT_EQ(ReadSettings(dir.string(), "/home/u/.local/share/Kavrell/").ImagePath, "/home/u/.local/share/Kavrell/");

    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before ReadSettings opens it. The lines end in CRLF and begin with a first-column comment.
    std::ofstream(dir / "conf.ini") << "# pictures\r\nIMAGE_PATH = /srv/Img/\r\nSCREENSHOT = no\r\n";
    s = ReadSettings(dir.string());
    EXPECT_EQ(s.ImagePath, "/srv/Img/");
    EXPECT_FALSE(s.SnapshotButtonVisible);
    // An IMAGE_PATH in the file wins over the fallback folder passed as the second argument.
    EXPECT_EQ(ReadSettings(dir.string(), "/elsewhere/").ImagePath, "/srv/Img/");
    std::filesystem::remove_all(dir);
}

// An installed program reads the file of the user's settings folder, by its
// path; without one, the defaults hold and the pictures go where asked.
TEST(Settings, ReadsTheSettingsFileItIsGiven) {
    // Only the folder is created here; the file itself is missing until it is written further
    // down.
    const auto dir = std::filesystem::temp_directory_path() / "kavrell_settings_file_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "kavrell");
    const std::string path = (dir / "kavrell" / "conf.ini").string();
    // For a missing file, ReadSettingsFile takes the given fallback as the image path and keeps
    // the button shown.
    Settings s = ReadSettingsFile(path, "/home/u/.local/share/kavrell/");
    EXPECT_EQ(s.ImagePath, "/home/u/.local/share/kavrell/");
    EXPECT_TRUE(s.SnapshotButtonVisible);
    std::ofstream(path) << "SCREENSHOT = no\n";
    s = ReadSettingsFile(path, "/home/u/.local/share/kavrell/");
    EXPECT_EQ(s.ImagePath, "/home/u/.local/share/kavrell/");
    EXPECT_FALSE(s.SnapshotButtonVisible);
    // Without a fallback, the default image path is the folder that holds the settings file, with
    // "/" appended.
    EXPECT_EQ(ReadSettingsFile(path).ImagePath, (dir / "kavrell").string() + "/");
    std::filesystem::remove_all(dir);
}

struct SettingsFileCase {
    const char* name;
    // Puts something in the place of conf.ini in the folder.
    std::function<void(const std::filesystem::path& dir)> place;
    // The text between the file's path and "; the settings keep their defaults" in the single
    // warning line.
    const char* warning;  // "" for none
    bool screenshot;      // SCREENSHOT as read
};

class SettingsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

// What is not a small regular file gives the defaults at once, as a missing
// file does, and one line on standard error; it never holds up the start.
TEST_P(SettingsFileTest, OnlyASmallRegularFileIsRead) {
    // The process id in the folder name keeps parallel runs of the suite from sharing one folder.
    const auto dir = std::filesystem::temp_directory_path() / ("kavrell_settings_file_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    GetParam().place(dir);
    std::ostringstream warnings;
    // The read runs on another thread so that a reader blocked on a FIFO or an endless device can
    // be caught by the timeout below.
    auto reading = std::async(std::launch::async, [&] { return ReadSettings(dir.string(), {}, &warnings); });
    if (reading.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "reading the settings does not end";
        // A future from std::async waits for its thread when it is destroyed, so returning
        // normally would hang. _Exit ends the process without running any destructors.
        std::_Exit(1);  // the reader cannot be stopped
    }
    const Settings s = reading.get();
    EXPECT_EQ(s.ImagePath, dir.string() + "/");
    EXPECT_EQ(s.SnapshotButtonVisible, GetParam().screenshot);
    // For example, a FIFO gives "<dir>/conf.ini is not a regular file; the settings keep their
    // defaults\n". An empty warning expects nothing at all on the stream.
    const std::string expected = *GetParam().warning ? (dir / "conf.ini").string() + " " + GetParam().warning +
                                                           "; the settings keep their defaults\n"
                                                     : "";
    EXPECT_EQ(warnings.str(), expected);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileTest,
    ::testing::Values(
        SettingsFileCase{"Fifo", [](const auto& d) { ::mkfifo((d / "conf.ini").c_str(), 0644); },
                         "is not a regular file", true},
        SettingsFileCase{"LinkToDevZero",
                         [](const auto& d) { std::filesystem::create_symlink("/dev/zero", d / "conf.ini"); },
                         "is not a regular file", true},
        SettingsFileCase{"LargerThan1MiB",
                         [](const auto& d) {
                             // The file is the 16-byte line plus kMaxSettingsBytes filler bytes,
                             // so it is over the limit even though its first line says NO. The
                             // button therefore stays at its default.
                             std::ofstream(d / "conf.ini") << "SCREENSHOT = NO\n"
                                                           << std::string(kMaxSettingsBytes, '#');
                         },
                         "is larger than 1 MiB", true},
        SettingsFileCase{"Of1MiB",
                         [](const auto& d) {
                             // The line plus the filler is exactly kMaxSettingsBytes long, so a
                             // file at the limit is still read and its NO takes effect.
                             const std::string line = "SCREENSHOT = NO\n";
                             std::ofstream(d / "conf.ini") << line << std::string(kMaxSettingsBytes - line.size(), '#');
                         },
                         "", false},
        SettingsFileCase{"Folder", [](const auto& d) { std::filesystem::create_directory(d / "conf.ini"); },
                         "is not a regular file", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Snapshot, PathCarriesTheDateAsDayMonthYear) {
    // The day and month are padded to two digits and written before the year, and the result is
    // appended to the prefix as it is. An empty prefix gives a bare file name.
    EXPECT_EQ(SnapshotPath("/img/", 17, 3, 2026), "/img/psat_17032026.bmp");
    EXPECT_EQ(SnapshotPath("", 1, 12, 2026), "psat_01122026.bmp");
}

TEST(Snapshot, StatusReplacesEveryLowerCaseBmp) {
    EXPECT_EQ(SavedStatus("/a/psat_01012026.bmp"), "/a/psat_01012026.bmp saved");
    // Every lowercase "bmp" becomes "png", including the "/bmp/" folder, while "BMP" is left
    // alone; " converted and saved" is then appended.
    EXPECT_EQ(ConvertedStatus("/bmp/BMP/psat_01012026.bmp"), "/png/BMP/psat_01012026.png converted and saved");
}

TEST(Snapshot, ConverterGetsThePathAsOneArgument) {
    // The blank, semicolon and quotes stay inside the single last element, unquoted, so no shell
    // ever splits the path.
    const std::string path = "/home/my pics/a;b \"c\"/psat_01012026.bmp";
    const std::vector<std::string> expected = {"-out",    "png", "-transpcolor", "240", "240", "240",
                                               "-colors", "256", "-quiet",       "-D",  path};
    EXPECT_EQ(ConverterArguments(path), expected);
}

}  // namespace
