// Settings file reader and snapshot names.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/settings.h"
#include "files/snapshot.h"

using namespace kavrell;

namespace {

// One line of settings text with the image path and button state it must give.
struct SettingsCase {
    const char* name;
    const char* text;
    const char* imagePath;
    bool buttonVisible;
};

class SettingsTable : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, ReadsImagePathAndButton) {
    const SettingsCase& c = GetParam();
    // The second argument is the program's folder; with no IMAGE_PATH line the path is that folder
    // plus a slash.
    const Settings s = ParseSettings(c.text, "/opt/kavrell");
    EXPECT_EQ(s.ImagePath, c.imagePath);
    EXPECT_EQ(s.SnapshotButtonVisible, c.buttonVisible);
}

// Keys match in any case while values keep theirs; a value is everything after the first equals
// sign, trimmed of blanks only. The button shows only for YES in any case, so an empty value or a
// trailing comment hides it, while a key that is not recognized, such as one holding a tab, leaves
// the default shown.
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

INSTANTIATE_TEST_SUITE_P(Lines, SettingsTable, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Settings, ReadsConfIniBesideTheProgramOrKeepsDefaults) {
    const auto dir = std::filesystem::temp_directory_path() / "kavrell_settings_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // With no conf.ini the path is the folder given plus a slash, and the button shows.
    Settings s = ReadSettings(dir.string());
    EXPECT_EQ(s.ImagePath, dir.string() + "/");
    EXPECT_TRUE(s.SnapshotButtonVisible);

    // An installed program whose folder cannot be written puts its pictures elsewhere.
    EXPECT_EQ(ReadSettings(dir.string(), "/home/u/.local/share/Kavrell/").ImagePath, "/home/u/.local/share/Kavrell/");

    // The temporary stream is flushed and closed at the end of this statement, before ReadSettings
    // opens the file.
    std::ofstream(dir / "conf.ini") << "# pictures\r\nIMAGE_PATH = /srv/Img/\r\nSCREENSHOT = no\r\n";
    s = ReadSettings(dir.string());
    EXPECT_EQ(s.ImagePath, "/srv/Img/");
    EXPECT_FALSE(s.SnapshotButtonVisible);
    // An IMAGE_PATH in the file wins over the fallback folder.
    EXPECT_EQ(ReadSettings(dir.string(), "/elsewhere/").ImagePath, "/srv/Img/");
    std::filesystem::remove_all(dir);
}

TEST(Snapshot, PathCarriesTheDateAsDayMonthYear) {
    // Day and month are padded to two digits, so 1 December 2026 gives 01122026; an empty folder
    // leaves the bare name.
    EXPECT_EQ(SnapshotPath("/img/", 17, 3, 2026), "/img/psat_17032026.bmp");
    EXPECT_EQ(SnapshotPath("", 1, 12, 2026), "psat_01122026.bmp");
}

TEST(Snapshot, StatusReplacesEveryLowerCaseBmp) {
    EXPECT_EQ(SavedStatus("/a/psat_01012026.bmp"), "/a/psat_01012026.bmp saved");
    // Each lower-case "bmp" becomes "png", the folder name included, while "BMP" stays.
    EXPECT_EQ(ConvertedStatus("/bmp/BMP/psat_01012026.bmp"), "/png/BMP/psat_01012026.png converted and saved");
}

TEST(Snapshot, ConverterGetsThePathAsOneArgument) {
    // Blanks, a semicolon and quotes must reach the converter unquoted, as one list element.
    const std::string path = "/home/my pics/a;b \"c\"/psat_01012026.bmp";
    const std::vector<std::string> expected = {"-out", "png", "-transpcolor", "240", "240", "240",
                                               "-colors", "256", "-quiet", "-D", path};
    EXPECT_EQ(ConverterArguments(path), expected);
}

}  // namespace
