// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs as files for the loaders (see fuzz_files.h).
#include "fuzz/fuzz_files.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/read/kiss_reader.h"
#include "core/read/loaders.h"
#include "core/read/satnogs_reader.h"
#include "fuzz/fuzz_checks.h"

namespace kavrell::fuzz {

namespace {

// The scratch file of this process, removed at exit.
struct ScratchFile {
    ScratchFile() {
        const char* dir = std::getenv("TMPDIR");
        path = (dir && *dir) ? dir : "/tmp";
        path += "/kavrell-fuzz-" + std::to_string(::getpid()) + ".input";
    }
    ~ScratchFile() { std::remove(path.c_str()); }
    std::string path;
};

}  // namespace

const std::string& WriteScratchFile(std::string_view bytes) {
    static const ScratchFile file;
    std::FILE* f = std::fopen(file.path.c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    FUZZ_CHECK(std::fclose(f) == 0);
    return file.path;
}

LogInput SplitLogInput(std::string_view input) {
    if (input.empty()) return {};
    const LogKind kind = input[0] == 'k' ? LogKind::Kiss : input[0] == 's' ? LogKind::Satnogs : LogKind::Text;
    return {kind, input.substr(1)};
}

void LoadLog(Workspace& ws, Platform& platform, LogKind kind, const std::string& path, std::uint64_t twoPartSize) {
    switch (kind) {
    case LogKind::Text: LoadTextLog(ws, platform, path, twoPartSize); break;
    case LogKind::Kiss:
        // As a batch of one file: the batch names the file before reading it.
        ws.CurrentFile = path;
        ReadKissLog(ws, platform, path, twoPartSize);
        break;
    case LogKind::Satnogs: RunSatnogsBatch(ws, platform, {path}, twoPartSize); break;
    }
}

}  // namespace kavrell::fuzz
