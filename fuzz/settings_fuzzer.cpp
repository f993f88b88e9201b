// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file through ParseSettings and ReadSettings, and its lines
// through the LineCutter fed in three pieces.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/read/file_reader.h"
#include "files/settings.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

namespace {

const std::string kProgramFolder = "/opt/kavrell-fuzz";

// Lines end at LF, CR or CR LF; a line end at the very end adds no line.
std::vector<std::string_view> modelLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(from, i - from));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        from = i + 1;
    }
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

// A folder of this process for the settings file, removed at exit.
struct ScratchFolder {
    ScratchFolder() {
        const char* dir = std::getenv("TMPDIR");
        path = (dir && *dir) ? dir : "/tmp";
        path += "/kavrell-fuzz-settings-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const Settings s = ParseSettings(text, kProgramFolder);
    FUZZ_CHECK(s.ImagePath == kProgramFolder + "/" || text.find(s.ImagePath) != std::string_view::npos);
    FUZZ_CHECK(s.ImagePath.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(s.ImagePath.empty() || (s.ImagePath.front() != ' ' && s.ImagePath.back() != ' '));

    // The file gives the same settings as its text.
    const std::string path = scratchFolder() + "/" + kSettingsFileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(text.data(), 1, text.size(), f) == text.size());
    FUZZ_CHECK(std::fclose(f) == 0);
    const Settings r = ReadSettings(scratchFolder());
    const Settings t = ParseSettings(text, scratchFolder());
    FUZZ_CHECK(r.ImagePath == t.ImagePath);
    FUZZ_CHECK(r.SnapshotButtonVisible == t.SnapshotButtonVisible);

    // Cutting does not depend on where the text was split into chunks (a CR
    // at the end of one chunk and an LF at the start of the next are one
    // line end).
    const std::vector<std::string_view> expected = modelLines(text);
    const std::size_t a = size == 0 ? 0 : data[0] % (size + 1);
    const std::size_t b = size == 0 ? 0 : a + data[size - 1] % (size - a + 1);
    std::vector<std::string> lines;
    const LineCutter::Sink collect = [&lines](std::string_view line) { lines.emplace_back(line); };
    LineCutter cutter;
    cutter.feed(text.substr(0, a), collect);
    cutter.feed(text.substr(a, b - a), collect);
    cutter.feed(text.substr(b), collect);
    cutter.finish(collect);
    FUZZ_CHECK(lines.size() == expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) FUZZ_CHECK(lines[i] == expected[i]);
    return 0;
}
