// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of "conf.ini". Lines end at LF, CR or CR LF; a line whose first
// character is "#" is a comment; key and value are split at the first "="
// and trimmed of blanks (not tabs). Keys and the SCREENSHOT value are read
// ignoring case; the IMAGE_PATH value keeps its case, since file names on
// this platform are case-sensitive. A later line for the same key wins.
#include "files/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ostream>

#include "core/read/file_reader.h"
#include "core/base/text.h"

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

void applyText(Settings& s, std::string_view text) {
    const auto apply = [&s](std::string_view line) { applyLine(s, line); };
    LineCutter cutter;
    cutter.feed(text, apply);
    cutter.finish(apply);
}

}  // namespace

Settings ParseSettings(std::string_view text, const std::string& programFolder) {
    Settings s = defaults(programFolder);
    applyText(s, text);
    return s;
}

Settings ReadSettings(const std::string& programFolder, const std::string& defaultImagePath, std::ostream* warnings) {
    return ReadSettingsFile(programFolder + "/" + kSettingsFileName, defaultImagePath, warnings);
}

Settings ReadSettingsFile(const std::string& path, const std::string& defaultImagePath, std::ostream* warnings) {
    const std::size_t slash = path.rfind('/');
    Settings s = defaults(slash == std::string::npos ? "." : path.substr(0, slash));
    if (!defaultImagePath.empty()) s.ImagePath = defaultImagePath;
    // Without waiting: a FIFO in its place must not hold up the start.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return s;
    const auto ignore = [&](const char* why) {
        ::close(fd);
        if (warnings) *warnings << path << " " << why << "; the settings keep their defaults\n";
        return s;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ignore("is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > kMaxSettingsBytes) return ignore("is larger than 1 MiB");
    // The file may grow while it is read: one byte more than allowed tells.
    std::string text(kMaxSettingsBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // a read error keeps what was read
        got += static_cast<std::size_t>(n);
    }
    if (got > kMaxSettingsBytes) return ignore("is larger than 1 MiB");
    ::close(fd);
    text.resize(got);
    applyText(s, text);
    return s;
}

}  // namespace kavrell
