// Reading input files in large blocks, and cutting text files into lines.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform.h"

namespace kavrell {

// A failure to open or read a file: the system's error number and reason.
struct FileError {
    int number = 0;
    std::string description;
};

// Reads a file block by block. open() already reads the first block, so a
// file that opens but cannot be read (a folder, say) fails before the
// caller has changed anything.
class BlockFile {
public:
    explicit BlockFile(std::size_t blockSize = 1 << 20);
    ~BlockFile();
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;

    // Opens at byte `offset` of the file.
    bool open(const std::string& path, std::uint64_t offset = 0);
    // Ends the file at byte `end` for this reader, the current block included.
    void limit(std::uint64_t end);
    // The current block; empty at the end of the file or after an error.
    std::string_view block() const { return {m_buffer.data(), m_size}; }
    // Reads the next block; false at the end of the file or on an error.
    bool next();
    const FileError& error() const { return m_error; }
    bool failed() const { return m_error.number != 0; }

private:
    bool fill();
    std::FILE* m_file = nullptr;
    std::vector<char> m_buffer;
    std::size_t m_size = 0;
    std::uint64_t m_blockStart = 0;  // file offset of the current block
    std::uint64_t m_end = UINT64_MAX;
    FileError m_error;
};

// Cuts text that arrives in pieces into lines. A line ends at LF, CR or
// CR LF; a line end at the very end adds no empty line.
class LineCutter {
public:
    using Sink = std::function<void(std::string_view)>;
    void feed(std::string_view chunk, const Sink& onLine);
    void finish(const Sink& onLine);  // hands on a last line without a line end

private:
    std::string m_pending;
    bool m_skipLf = false;  // the last chunk ended with a CR
};

// Calls `onLine` for every line of an open file. A line ends at LF, CR or
// CR LF; a line end at the very end adds no empty line. Returns false when a
// read failed (the lines before it have been handed on).
bool ForEachLine(BlockFile& file, const std::function<void(std::string_view)>& onLine);

// The "Open Error" box of the loaders.
void ReportOpenError(Platform& platform, std::string_view path, int number, std::string_view description);

}  // namespace kavrell
