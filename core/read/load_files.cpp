// SPDX-License-Identifier: GPL-3.0-or-later
// Files by kind: the reader each file goes to.
#include "core/read/load_files.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

#include "core/base/text.h"
#include "core/read/loaders.h"
#include "core/read/satnogs_reader.h"

namespace kavrell {

namespace {

bool endsWith(std::string_view path, std::string_view ending) {
    return path.size() >= ending.size() && CompareIgnoringCase(path.substr(path.size() - ending.size()), ending) == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Whether `head` begins like a SatNOGS archive: a JSON array, or the
// export's first line "2017-04-01 04:17:58|82A0A4…" (a fraction of a
// second may follow the seconds). A text log's line begins with its
// 14-digit stamp or its packet, never so.
bool looksLikeSatnogs(std::string_view head) {
    std::size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n')) ++i;
    head.remove_prefix(i);
    if (!head.empty() && head[0] == '[') return true;
    static constexpr std::string_view kShape = "0000-00-00 00:00:00";
    if (head.size() < kShape.size() + 2) return false;
    for (std::size_t k = 0; k < kShape.size(); ++k)
        if (kShape[k] == '0' ? !isDigit(head[k]) : head[k] != kShape[k]) return false;
    std::size_t k = kShape.size();
    if (head[k] == '.')
        for (++k; k < head.size() && isDigit(head[k]);) ++k;
    return k + 1 < head.size() && head[k] == '|' && isHexDigit(head[k + 1]);
}

// The first bytes of a regular file; empty for any other file (a FIFO or a
// device would give its bytes to this look instead of to its reader) and
// for one that cannot be read.
std::string headOf(const std::string& path) {
    constexpr std::size_t kHeadSize = 256;
    std::error_code e;
    if (!std::filesystem::is_regular_file(path, e)) return {};
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return {};
    std::string head(kHeadSize, '\0');
    head.resize(std::fread(head.data(), 1, head.size(), file.get()));
    return head;
}

}  // namespace

FileKind KindOfFile(const std::string& path) {
    if (endsWith(path, ".kss")) return FileKind::Kiss;
    if (endsWith(path, ".json")) return FileKind::Satnogs;
    return looksLikeSatnogs(headOf(path)) ? FileKind::Satnogs : FileKind::Text;
}

FilesByKind SortFilesByKind(const std::vector<std::string>& paths) {
    FilesByKind files;
    for (const std::string& path : paths) {
        switch (KindOfFile(path)) {
        case FileKind::Kiss: files.kiss.push_back(path); break;
        case FileKind::Satnogs: files.satnogs.push_back(path); break;
        case FileKind::Text: files.text.push_back(path); break;
        }
    }
    return files;
}

LoadOutcome LoadFiles(Workspace& ws, Platform& platform, const FilesByKind& files,
                      const std::function<void(const std::string& path, int rawLinesBefore)>& eachTextLog) {
    if (!files.kiss.empty() && RunKissBatch(ws, platform, files.kiss) == LoadOutcome::Stopped)
        return LoadOutcome::Stopped;
    if (!files.satnogs.empty() && RunSatnogsBatch(ws, platform, files.satnogs) == LoadOutcome::Stopped)
        return LoadOutcome::Stopped;
    for (const std::string& path : files.text) {
        const int rawLinesBefore = ws.RawLineList.count();
        const LoadOutcome outcome = LoadTextLog(ws, platform, path);
        if (eachTextLog) eachTextLog(path, rawLinesBefore);
        if (outcome == LoadOutcome::Stopped) return LoadOutcome::Stopped;
    }
    return LoadOutcome::Finished;
}

}  // namespace kavrell
