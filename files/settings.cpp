// Reader of "conf.ini". Lines end at LF, CR or CR LF; a line whose first
// character is "#" is a comment; key and value are split at the first "="
// and trimmed of blanks (not tabs). Keys and the SCREENSHOT value are read
// ignoring case; the IMAGE_PATH value keeps its case, since file names on
// this platform are case-sensitive. A later line for the same key wins.
#include "settings.h"

#include "core/file_reader.h"
#include "core/text.h"

namespace kavrell {

namespace {

Settings defaults(const std::string& programFolder) {
    Settings s;
    s.ImagePath = programFolder + "/";
    return s;
}

void applyLine(Settings& s, std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return;
    const std::string key = UpperText(TrimText(line.substr(0, eq)));
    const std::string_view value = TrimText(line.substr(eq + 1));
    if (key == "IMAGE_PATH") s.ImagePath = value;
    else if (key == "SCREENSHOT") s.SnapshotButtonVisible = UpperText(value) == "YES";
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& programFolder) {
    Settings s = defaults(programFolder);
    const auto apply = [&s](std::string_view line) { applyLine(s, line); };
    LineCutter cutter;
    cutter.feed(text, apply);
    cutter.finish(apply);
    return s;
}

Settings ReadSettings(const std::string& programFolder, const std::string& defaultImagePath) {
    Settings s = defaults(programFolder);
    if (!defaultImagePath.empty()) s.ImagePath = defaultImagePath;
    BlockFile file;
    if (!file.open(programFolder + "/" + kSettingsFileName)) return s;
    ForEachLine(file, [&s](std::string_view line) { applyLine(s, line); });  // a read error keeps what was read
    return s;
}

}  // namespace kavrell
