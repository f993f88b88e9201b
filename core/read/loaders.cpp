// SPDX-License-Identifier: GPL-3.0-or-later
// Loaders: KISS batches, text logs and the paste box. A text log takes the
// road of every file load (two_part.h) as a TextLogReader; the KISS reader
// is in kiss_reader.cpp, the SatNOGS reader in files/satnogs_reader.cpp.
#include "core/read/loaders.h"

#include <algorithm>
#include <optional>
#include <stop_token>
#include <string_view>

#include "core/decode/decoder.h"
#include "core/read/file_reader.h"
#include "core/read/kiss_reader.h"
#include "core/base/text.h"

namespace kavrell {

std::vector<std::string> KissDialogPaths(std::string_view names) {
    if (names.find('\0') == std::string_view::npos) return {std::string(names)};
    const auto pieces = SplitText(names, std::string_view("\0", 1));
    std::vector<std::string> paths;
    std::string folder(pieces[0]);
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;  // the double NUL that ends the list
        paths.push_back(folder + std::string(pieces[i]));
    }
    return paths;
}

LoadOutcome LoadKissBatch(Workspace& ws, FileDialogs& dialogs, Platform& platform) {
    const KissDialogResult result = dialogs.ChooseKissFiles();
    if (result.tooManyFiles) {
        platform.ShowMessage(kTooManyFilesText, "", MessageIcon::None);
        return LoadOutcome::Finished;
    }
    // A cancelled dialog changes nothing, as for "Open Text File": emptying
    // the file list and the counts would leave the window showing records
    // that the exports no longer write.
    if (result.names.empty()) return LoadOutcome::Finished;
    return RunKissBatch(ws, platform, KissDialogPaths(result.names));
}

LoadOutcome RunBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths,
                     const std::function<LoadOutcome(const std::string& path)>& read) {
    const int count = static_cast<int>(paths.size());
    for (int i = 0; i < count; ++i) {
        const std::string& path = paths[static_cast<std::size_t>(i)];
        ws.CurrentFile = path;
        ws.NoteLoadedFile(path);
        ws.StatusLine = path;
        platform.BatchProgress(i + 1, count);
        if (!platform.PumpEvents() || WhileReading(path, [&] { return read(path); }) == LoadOutcome::Stopped)
            return LoadOutcome::Stopped;
    }
    return LoadOutcome::Finished;
}

LoadOutcome RunKissBatch(Workspace& ws, Platform& platform, const std::vector<std::string>& paths) {
    ws.KissFileList.assignSorted(paths);
    ws.ClearRecords();
    const LoadOutcome outcome =
        RunBatch(ws, platform, ws.KissFileList.items(), [&ws, &platform](const std::string& path) {
            const LoadOutcome read = ReadKissLog(ws, platform, path);
            // Every file read composes the time span, whatever it held.
            if (read == LoadOutcome::Finished) UpdateTimeSpan(ws);
            return read;
        });
    ws.ShareRepeatedLoad();
    return outcome;
}

LoadOutcome OpenTextFile(Workspace& ws, FileDialogs& dialogs, Platform& platform) {
    const std::string path = dialogs.ChooseTextFile();
    if (path.empty()) return LoadOutcome::Finished;
    return LoadTextLog(ws, platform, path);
}

std::optional<std::uint64_t> TextLogCut(const BlockFile& file, std::uint64_t twoPartSize) {
    return FindCut(file, twoPartSize, CutAfterLineEnd);
}

std::optional<std::uint64_t> TextLogCut(const std::string& path, std::uint64_t twoPartSize) {
    return FindCut(path, twoPartSize, CutAfterLineEnd);
}

namespace {

// The progress of the part read on the calling thread, reported every few
// thousand lines: often enough for the window to stay painted, rarely
// enough to cost little. Line ends count as one byte each.
class TextLoadProgress {
public:
    TextLoadProgress(Platform& platform, const std::string& path, std::uint64_t partSize)
        : m_platform(platform), m_path(path), m_partSize(partSize) {
        m_stopped = !m_platform.TextProgress(m_path, 0);
    }
    void line(std::size_t size) {
        m_bytes += size + 1;
        if (++m_lines % kLinesPerReport == 0) report();
    }
    // Reports the progress; false once the platform said to stop.
    bool report() {
        if (m_stopped) return false;
        const std::uint64_t percent = m_partSize == 0 ? 100 : std::min<std::uint64_t>(100, m_bytes * 100 / m_partSize);
        if (!m_platform.TextProgress(m_path, static_cast<int>(percent))) m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }

private:
    static constexpr unsigned kLinesPerReport = 4096;
    Platform& m_platform;
    const std::string& m_path;
    std::uint64_t m_partSize;
    std::uint64_t m_bytes = 0;
    unsigned m_lines = 0;
    bool m_stopped = false;
};

// A text log on the road of every load: every line through DecodeLine, a
// line over kLongestTextLine cut there (its head decoded, its rest skipped)
// and counted. The cut of a load in two parts follows an LF, so no line
// spans both parts and the counts of the parts add up.
class TextLogReader : public PartReader {
public:
    TextLogReader(Platform& platform, const std::string& path) : m_platform(platform), m_path(path) {}

    std::optional<std::size_t> cutIn(std::string_view block) const override { return CutAfterLineEnd(block); }

    ReadEnd readFirst(Workspace& ws, BlockFile& file, std::uint64_t partSize) override {
        TextLoadProgress& progress = m_progress.emplace(m_platform, m_path, partSize);
        const auto onLine = [&ws, &progress](std::string_view line) {
            DecodeLine(ws, line);
            progress.line(line.size());
        };
        const LinesOutcome read = ForEachLineWhile<kLongestTextLine>(
            file, onLine,
            [this, &onLine](std::string_view head, bool) {
                ++m_firstCutLines;
                onLine(head);
            },
            [&progress] { return !progress.stopped(); });
        return outcome(read, file);
    }

    bool whileWaiting() override { return m_progress->report(); }

    std::optional<Failure> readLater(Workspace& ws, BlockFile& file, std::stop_token stop) override {
        const LinesOutcome read = ForEachLineWhile<kLongestTextLine>(
            file, [&ws](std::string_view line) { DecodeLine(ws, line); },
            [this, &ws](std::string_view head, bool) {
                ++m_laterCutLines;
                DecodeLine(ws, head);
            },
            [&stop] { return !stop.stop_requested(); });
        return outcome(read, file).failure;
    }

    // A text log's load starts its records afresh and names the file.
    void opened(Workspace& ws) override {
        ws.CurrentFile = m_path;
        ws.NoteLoadedFile(m_path);
        ws.StatusLine = m_path;
        ws.ClearRecords();
    }

    void decoded(Workspace& ws) override { ws.ShareRepeatedLoad(); }

    // After a load read to its end: the time span, and the lines cut in the
    // whole file (the later part's thread has ended by then).
    void ended(Workspace& ws, Platform& platform, const std::string& path) override {
        UpdateTimeSpan(ws);
        if (const std::uint64_t cut = m_firstCutLines + m_laterCutLines; cut != 0)
            platform.ShowMessage(CutLinesMessage(path, cut), "Text File", MessageIcon::Error);
    }

private:
    static ReadEnd outcome(LinesOutcome read, const BlockFile& file) {
        if (read == LinesOutcome::Stopped) return {.stopped = true, .failure = {}};
        if (read == LinesOutcome::ReadFailed) return {.stopped = false, .failure = file.error()};
        return {};
    }

    Platform& m_platform;
    const std::string& m_path;
    std::optional<TextLoadProgress> m_progress;  // of the part read on the calling thread
    std::uint64_t m_firstCutLines = 0;           // of the whole file, or of its first part
    std::uint64_t m_laterCutLines = 0;
};

}  // namespace

LoadOutcome LoadTextLog(Workspace& ws, Platform& platform, const std::string& path, std::uint64_t twoPartSize) {
    if (path.empty()) return LoadOutcome::Finished;
    TextLogReader reader(platform, path);
    return ReadFileInTwoParts(ws, platform, path, twoPartSize, reader);
}

static_assert(kLongestTextLine == std::size_t{1} << 20, "the message says 1 MiB");

std::string CutLinesMessage(std::string_view path, std::uint64_t cutLines) {
    std::string text = std::to_string(cutLines);
    text.append(cutLines == 1 ? " line of " : " lines of ").append(path);
    text.append(cutLines == 1 ? " was" : " were").append(" longer than 1 MiB, more than any packet: ");
    text.append(cutLines == 1 ? "it was" : "each was").append(" cut there and the rest of it skipped.");
    return text;
}

void LoadPastedText(Workspace& ws, Platform& platform, std::string_view text) {
    ws.ClearRecords();
    ws.BeginPastedText();
    for (const std::string_view line : SplitText(text, "\r\n")) {
        DecodeLine(ws, line);
    }
    ws.EndPastedText();
    platform.LoadEnded();
    UpdateTimeSpan(ws);
}

void UpdateTimeSpan(Workspace& ws) {
    const Workspace::StampRange& stamps = ws.ScanRawLineStamps();
    std::string& t = ws.TimeSpanText;
    t.clear();
    const auto date = [&t](std::string_view stamp) {
        t.append(*SubText(stamp, 1, 4))
            .append("/")
            .append(*SubText(stamp, 5, 2))
            .append("/")
            .append(*SubText(stamp, 7, 2));
    };
    date(stamps.earliest);
    t.append(" -> ");
    date(stamps.latest);
}

}  // namespace kavrell
