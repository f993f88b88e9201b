// Block reading of input files and the line cutter of text files.
#include "file_reader.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace kavrell {

BlockFile::BlockFile(std::size_t blockSize) : m_buffer(blockSize) {}

BlockFile::~BlockFile() {
    if (m_file) std::fclose(m_file);
}

bool BlockFile::open(const std::string& path, std::uint64_t offset) {
    errno = 0;
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        const int e = errno ? errno : EIO;
        m_error = {e, std::strerror(e)};
        return false;
    }
    if (offset != 0 && fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) {
        const int e = errno ? errno : EIO;
        m_error = {e, std::strerror(e)};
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
    if (!m_file) return false;
    m_blockStart += m_size;
    m_size = 0;
    if (m_blockStart >= m_end) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(m_buffer.size(), m_end - m_blockStart));
    errno = 0;
    m_size = std::fread(m_buffer.data(), 1, want, m_file);
    if (m_size == 0 && std::ferror(m_file)) {
        const int e = errno ? errno : EIO;
        m_error = {e, std::strerror(e)};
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

}  // namespace kavrell
