// SPDX-License-Identifier: GPL-3.0-or-later
// Reading input files in large blocks, and the one line cutter of text logs,
// settings and SatNOGS exports (BasicLineCutter, with a bound on the kept
// line length where the input may hold anything).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/byte_search.h"
#include "core/base/failure.h"
#include "core/base/platform.h"

namespace kavrell {

// A regular file that ended before the size it had when it was opened.
inline constexpr int kErrorCutShort = 1003;

// Reads a file block by block. open() already reads the first block, so a
// file that opens but cannot be read (a folder, say) fails before the
// caller has changed anything. Regular files are read by position, so that
// a second reader of the same open file (openSame) can read another part of
// it at the same time: a load reads one version of a file even when the
// path is given to another file while it runs. A regular file that ends
// before the size it had when it was opened fails with kErrorCutShort once
// its last bytes have been handed on; one that grows is read on.
class BlockFile {
public:
    explicit BlockFile(std::size_t blockSize = 1 << 20);
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Opens at byte `offset` of the file.
    bool open(const std::string& path, std::uint64_t offset = 0);
    // Opens the file that `other` has open (not the path, which may name
    // another file by now) at byte `offset`.
    bool openSame(const BlockFile& other, std::uint64_t offset);
    // Ends the file at byte `end` for this reader, the current block included.
    void limit(std::uint64_t end);
    // The current block; empty at the end of the file or after an error.
    std::string_view block() const { return {m_buffer.data(), m_size}; }
    // Reads the next block; false at the end of the file or on an error.
    bool next();
    // Why the file cannot be opened or read: the system's error number and
    // reason, or one of the readers' own numbers (from 1001 on).
    const Failure& error() const { return m_error; }
    bool failed() const { return m_error.code != 0; }
    // Whether the open file is a regular file, and its size when opened.
    bool isRegular() const { return m_regular; }
    std::uint64_t sizeWhenOpened() const { return m_sizeWhenOpened; }

private:
    bool start(int fd, std::uint64_t offset, std::optional<std::uint64_t> sizeWhenOpened = std::nullopt);
    bool fill();
    void fail(int e);
    void fail(std::uint64_t endedAt, std::uint64_t sizeWhenOpened);
    int m_fd = -1;
    bool m_regular = false;
    std::uint64_t m_sizeWhenOpened = 0;
    std::vector<char> m_buffer;
    std::size_t m_size = 0;
    std::uint64_t m_blockStart = 0;  // file offset of the current block
    std::uint64_t m_end = UINT64_MAX;
    Failure m_error;
};

// Test seam: when set, called with the path right after a file was opened
// for reading, before anything is read from it.
extern std::function<void(const std::string& path)> AfterFileOpened;
// Test seam: when set, called with the file offset of every block before it
// is read, on the thread that reads it; a result other than 0 fails that
// read with this error number.
extern std::function<int(std::uint64_t offset)> BeforeBlockRead;

// Cuts text that arrives in pieces into lines. A line ends at LF, CR or
// CR LF; a line end at the very end adds no empty line. Text logs, settings
// and the SatNOGS export all cut their lines here.
//
// A line longer than `Longest` bytes is cut there, so memory stays small
// whatever the text holds (a file without line ends, a sparse file of
// zeros): its first `Longest` bytes are kept, the rest is skipped unstored,
// and `onLongLine(head, blank)` stands for it, `blank` when the whole line
// held only spaces and tabs. Without a bound every line is handed on whole.
template <std::size_t Longest = SIZE_MAX>
class BasicLineCutter {
public:
    using Sink = std::function<void(std::string_view)>;
    // `onLine` is called with each line: any callable taking a string_view;
    // `onLongLine` with each line over the bound: any callable taking a
    // string_view (its first `Longest` bytes) and a bool.
    template <class OnLine, class OnLongLine>
    void feed(std::string_view chunk, OnLine&& onLine, OnLongLine&& onLongLine);
    template <class OnLine>
    void feed(std::string_view chunk, OnLine&& onLine) {
        static_assert(!kBounded, "a bounded cutter needs onLongLine");
        feed(chunk, onLine, [](std::string_view, bool) {});
    }
    // Hands on a last line without a line end.
    template <class OnLine, class OnLongLine>
    void finish(OnLine&& onLine, OnLongLine&& onLongLine) {
        if (!m_pending.empty() || m_tooLong) lineEnd(onLine, onLongLine);
        m_skipLf = false;
    }
    template <class OnLine>
    void finish(OnLine&& onLine) {
        static_assert(!kBounded, "a bounded cutter needs onLongLine");
        finish(onLine, [](std::string_view, bool) {});
    }

private:
    static constexpr bool kBounded = Longest != SIZE_MAX;
    static bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }
    // Keeps a piece of the current line; beyond the bound only whether the
    // rest is blank is kept.
    void keep(std::string_view part) {
        if constexpr (kBounded) {
            if (m_tooLong) {
                m_blank = m_blank && blank(part);
                return;
            }
            if (part.size() > Longest - m_pending.size()) {
                const std::size_t room = Longest - m_pending.size();
                m_pending.append(part.substr(0, room));
                m_blank = blank(part.substr(room));
                m_tooLong = true;
                return;
            }
        }
        m_pending.append(part);
    }
    template <class OnLine, class OnLongLine>
    void lineEnd(OnLine& onLine, OnLongLine& onLongLine) {
        if (kBounded && m_tooLong) onLongLine(std::string_view(m_pending), m_blank && blank(m_pending));
        else onLine(std::string_view(m_pending));
        m_pending.clear();
        m_tooLong = false;
        m_blank = true;
    }

    std::string m_pending;
    bool m_skipLf = false;   // the last chunk ended with a CR
    bool m_tooLong = false;  // the current line is over the bound
    bool m_blank = true;     // of the skipped rest of a line over the bound
};

using LineCutter = BasicLineCutter<>;

enum class LinesOutcome { Read, ReadFailed, Stopped };

// ForEachLine that asks `goOn` before each block of the file whether to go
// on: a load that is asked to stop ends within a block (1 MiB). Lines over
// `Longest` bytes are cut there and go to `onLongLine` (see BasicLineCutter).
template <std::size_t Longest, class OnLine, class OnLongLine, class GoOn>
LinesOutcome ForEachLineWhile(BlockFile& file, OnLine&& onLine, OnLongLine&& onLongLine, GoOn&& goOn) {
    BasicLineCutter<Longest> cutter;
    for (std::string_view block = file.block(); !block.empty();
         block = file.next() ? file.block() : std::string_view{}) {
        if (!goOn()) return LinesOutcome::Stopped;
        cutter.feed(block, onLine, onLongLine);
    }
    if (file.failed()) return LinesOutcome::ReadFailed;
    if (!goOn()) return LinesOutcome::Stopped;
    cutter.finish(onLine, onLongLine);
    return LinesOutcome::Read;
}

template <class OnLine, class GoOn>
LinesOutcome ForEachLineWhile(BlockFile& file, OnLine&& onLine, GoOn&& goOn) {
    return ForEachLineWhile<SIZE_MAX>(
        file, onLine, [](std::string_view, bool) {}, goOn);
}

// Calls `onLine` for every line of an open file. A line ends at LF, CR or
// CR LF; a line end at the very end adds no empty line. Returns false when a
// read failed (the lines before it have been handed on).
template <class OnLine>
bool ForEachLine(BlockFile& file, OnLine&& onLine) {
    return ForEachLineWhile(file, onLine, [] { return true; }) == LinesOutcome::Read;
}

// The "Open Error" box of the loaders.
void ReportOpenError(Platform& platform, std::string_view path, int number, std::string_view description);

// A load that ran out of memory (std::bad_alloc, caught where the load was
// started): it stopped where it stood, and what it decoded before stays.
// `path` is the file being read, or empty.
void ReportOutOfMemory(Platform& platform, std::string_view path);

// Memory ran out while the file at `path` was read. The loaders throw it in
// place of the std::bad_alloc, so that whoever started the load can name
// the file in its report.
class OutOfMemoryWhileReading : public std::bad_alloc {
public:
    explicit OutOfMemoryWhileReading(std::string path) : m_path(std::move(path)) {}
    const char* what() const noexcept override { return "out of memory while reading a file"; }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Runs `read` on the file at `path`; an allocation that fails in it becomes
// OutOfMemoryWhileReading(path).
template <class Read>
decltype(auto) WhileReading(const std::string& path, Read&& read) {
    try {
        return read();
    } catch (const OutOfMemoryWhileReading&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw OutOfMemoryWhileReading(path);
    }
}

template <std::size_t Longest>
template <class OnLine, class OnLongLine>
void BasicLineCutter<Longest>::feed(std::string_view chunk, OnLine&& onLine, OnLongLine&& onLongLine) {
    const char* p = chunk.data();
    const char* const end = p + chunk.size();
    if (m_skipLf && p < end) {
        if (*p == '\n') ++p;
        m_skipLf = false;
    }
    while (p < end) {
        const char* eol = FindEitherByte(p, end, '\n', '\r');
        const std::string_view part(p, static_cast<std::size_t>(eol - p));
        if (eol == end) {
            keep(part);
            return;
        }
        if (m_pending.empty() && !(kBounded && m_tooLong) && part.size() <= Longest) {
            onLine(part);  // a whole line in the chunk: no copy
        } else {
            keep(part);
            lineEnd(onLine, onLongLine);
        }
        p = eol + 1;
        if (*eol == '\r') {
            if (p < end && *p == '\n') ++p;
            else if (p == end) m_skipLf = true;
        }
    }
}

}  // namespace kavrell
