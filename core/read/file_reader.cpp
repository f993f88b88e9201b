// SPDX-License-Identifier: GPL-3.0-or-later
// Block reading of input files; the line cutter is a template in file_reader.h.
#include "core/read/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace kavrell {

std::function<void(const std::string& path)> AfterFileOpened;
std::function<int(std::uint64_t offset)> BeforeBlockRead;

BlockFile::BlockFile(std::size_t blockSize) : m_buffer(blockSize) {}

BlockFile::~BlockFile() {
    if (m_fd >= 0) ::close(m_fd);
}

void BlockFile::fail(int e) {
    e = e ? e : EIO;
    m_error = {e, std::strerror(e), {}};
}

void BlockFile::fail(std::uint64_t endedAt, std::uint64_t sizeWhenOpened) {
    m_error = {kErrorCutShort,
               "The file ended after " + std::to_string(endedAt) + " of the " + std::to_string(sizeWhenOpened) +
                   " bytes it had when it was opened: it was cut short while it was read",
               {}};
}

bool BlockFile::open(const std::string& path, std::uint64_t offset) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        fail(errno);
        return false;
    }
    if (AfterFileOpened) AfterFileOpened(path);
    return start(fd, offset);
}

bool BlockFile::openSame(const BlockFile& other, std::uint64_t offset) {
    const int fd = other.m_fd < 0 ? -1 : ::fcntl(other.m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        fail(other.m_fd < 0 ? EBADF : errno);
        return false;
    }
    // The size the file had when `other` opened it: a part read later is cut
    // short by the same measure.
    return start(fd, offset, other.m_sizeWhenOpened);
}

bool BlockFile::start(int fd, std::uint64_t offset, std::optional<std::uint64_t> sizeWhenOpened) {
    m_fd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fail(errno);
        return false;
    }
    m_regular = S_ISREG(st.st_mode);
    m_sizeWhenOpened = !m_regular ? 0 : sizeWhenOpened ? *sizeWhenOpened : static_cast<std::uint64_t>(st.st_size);
    // Other files (a FIFO, a terminal) are read as they come.
    if (!m_regular && offset != 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) {
        fail(errno);
        return false;
    }
    m_blockStart = offset;
    m_size = 0;
    fill();
    return !failed();
}

void BlockFile::limit(std::uint64_t end) {
    m_end = end;
    if (m_blockStart >= end) m_size = 0;
    else m_size = static_cast<std::size_t>(std::min<std::uint64_t>(m_size, end - m_blockStart));
}

bool BlockFile::fill() {
    if (m_fd < 0) return false;
    m_blockStart += m_size;
    m_size = 0;
    if (m_blockStart >= m_end) return false;
    if (BeforeBlockRead) {
        if (const int e = BeforeBlockRead(m_blockStart)) {
            fail(e);
            return false;
        }
    }
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_end - m_blockStart));
    // A whole block, unless the file ends first: short reads are read on.
    while (m_size < want) {
        const ssize_t n = m_regular ? ::pread(m_fd, m_buffer.data() + m_size, want - m_size,
                                              static_cast<off_t>(m_blockStart + m_size))
                                    : ::read(m_fd, m_buffer.data() + m_size, want - m_size);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (m_size == 0) {
                fail(errno);
                return false;
            }
            break;  // the error comes again with the next block
        }
        if (n == 0) break;
        m_size += static_cast<std::size_t>(n);
        if (!m_regular) break;  // a pipe hands on what it has
    }
    // A regular file that ends before the size it had when it was opened
    // was cut short while it was read (logrotate's copytruncate, a receiver
    // that starts its log again): what was read is handed on, and the next
    // read fails, so that the load says so instead of ending quietly.
    if (m_regular && m_size == 0 && m_blockStart < std::min(m_end, m_sizeWhenOpened)) {
        fail(m_blockStart, m_sizeWhenOpened);
        return false;
    }
    return m_size > 0;
}

bool BlockFile::next() { return fill(); }

void ReportOpenError(Platform& platform, std::string_view path, int number, std::string_view description) {
    std::string text = "The following error with ";
    text.append(path).append(" occured: \r\nError # ").append(std::to_string(number)).append("\r\n");
    text.append(description);
    platform.ShowMessage(text, "Open Error", MessageIcon::Error);
}

void ReportOutOfMemory(Platform& platform, std::string_view path) {
    std::string text = "Out of memory";
    if (!path.empty()) text.append(" while reading ").append(path);
    text.append(": the load stopped there; what was read before it stays.");
    platform.ShowMessage(text, "Out of Memory", MessageIcon::Error);
}

}  // namespace kavrell
