// SPDX-License-Identifier: GPL-3.0-or-later
// The one output step of both programs: every file they write (JSON, CSV,
// recordings, exports, the snapshot, pictures) goes through it. A regular
// file is replaced atomically: the text goes to a temporary file in the
// target's folder, which is renamed over the old file only when everything
// was written and closed. What is not a regular file (a FIFO, a terminal,
// a device) is written in place, and a symbolic link stays: what it leads
// to is replaced or written. A replaced file keeps its permission bits
// (without set-user-ID and set-group-ID), its access control list and
// extended attributes, and its owner and group where the program may set
// them; a file the user may not write is not replaced. Paths that lead to
// a descriptor the program was started with (/dev/stdout, /dev/fd/N, ...)
// are written through it, in append mode where it has it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/failure.h"
#include "core/base/platform.h"

namespace kavrell {

// Temporary files are named ".kavrell-" and six letters or digits, short
// enough that the longest file name a folder allows can still be replaced.
inline constexpr std::string_view kTemporaryPrefix = ".kavrell-";

// One file being written, through a buffer. Errors are kept until finish().
// A file dropped before finish() leaves the target as it was and no
// temporary file behind.
class OutputFile {
public:
    OutputFile();
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Why `path` cannot be written, if so: a folder, a symbolic link to a
    // folder or to nothing, no permission ...
    std::optional<Failure> open(const std::string& path);
    // Standard output; never closed here.
    void openStandardOutput();

    void write(std::string_view bytes);
    // Writes out what is buffered, closes the file and puts it in place.
    // Gives the first failure, if any.
    std::optional<Failure> finish();

private:
    bool flushBuffer();
    void drop();

    std::string m_path;  // as given to open()
    int m_fd = -1;
    bool m_ownsFd = false;
    std::string m_temporary;  // empty when written directly
    std::string m_target;     // what the temporary file replaces
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    int m_error = 0;
};

// A file written piece by piece as the program goes (JSON lines): each
// piece is written out at once. A regular file is emptied first, not
// replaced; descriptor paths are written through their descriptor.
class StreamingOutput {
public:
    StreamingOutput() = default;
    ~StreamingOutput();
    StreamingOutput(const StreamingOutput&) = delete;
    StreamingOutput& operator=(const StreamingOutput&) = delete;

    // Why `path` cannot be written, if so.
    std::optional<Failure> open(const std::string& path);
    // Standard output; never closed here.
    void openStandardOutput();
    // False once a write has failed; nothing more is written then.
    bool write(std::string_view bytes);
    bool failed() const { return m_error != 0; }
    std::string reason() const;

private:
    int m_fd = -1;
    bool m_ownsFd = false;
    int m_error = 0;
    bool m_stopped = false;  // given up on a signal (see StopBlockedWrites)
};

// Writes the whole file as OutputFile does; the failure, if any.
std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view content);

// A file that could not be written: the "Write Error" box names the path and
// the reason, and the status line (when given) reads
// path + " could not be written".
void ReportWriteFailure(Platform& platform, const std::string& path, std::string_view reason,
                        std::string* statusLine = nullptr);

// Writes the file through `fill` with a failure reported as above; whether it was written.
bool WriteReported(Platform& platform, const std::string& path, const std::function<void(OutputFile&)>& fill,
                   std::string* statusLine = nullptr);
bool WriteFileReported(Platform& platform, const std::string& path, std::string_view content,
                       std::string* statusLine = nullptr);

// Removes the temporary files of our own that a run killed while it wrote
// left in `folder`: regular files named as above, untouched for an hour.
void RemoveStaleTemporaryFiles(const std::string& folder);

// Writes no longer kill the program when they reach the file size limit
// (SIGXFSZ) or a pipe without a reader (SIGPIPE): they fail, and the
// failure is reported like any other.
void LetWritesFailInsteadOfSignalling();

}  // namespace kavrell
