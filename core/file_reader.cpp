// Block reading of input files and the line cutter of text files.
#include "file_reader.h"

#include <cerrno>
#include <cstring>

namespace kavrell {

BlockFile::BlockFile(std::size_t blockSize) : m_buffer(blockSize) {}

BlockFile::~BlockFile() {
    if (m_file) std::fclose(m_file);
}

bool BlockFile::open(const std::string& path) {
    errno = 0;
    m_file = std::fopen(path.c_str(), "rb");
    if (!m_file) {
        const int e = errno ? errno : EIO;
        m_error = {e, std::strerror(e)};
        return false;
    }
    fill();
    return !failed();
}

bool BlockFile::fill() {
    if (!m_file) return false;
    errno = 0;
    m_size = std::fread(m_buffer.data(), 1, m_buffer.size(), m_file);
    if (m_size == 0 && std::ferror(m_file)) {
        const int e = errno ? errno : EIO;
        m_error = {e, std::strerror(e)};
        return false;
    }
    return m_size > 0;
}

bool BlockFile::next() { return fill(); }

bool ForEachLine(BlockFile& file, const std::function<void(std::string_view)>& onLine) {
    std::string pending;
    bool skipLf = false;  // the block ended with a CR: a following LF belongs to it
    for (std::string_view block = file.block(); !block.empty(); block = file.next() ? file.block() : std::string_view{}) {
        const char* p = block.data();
        const char* const end = p + block.size();
        if (skipLf && *p == '\n') ++p;
        skipLf = false;
        while (p < end) {
            const char* eol = p;
            while (eol < end && *eol != '\n' && *eol != '\r') ++eol;
            if (eol == end) {
                pending.append(p, end);
                break;
            }
            if (pending.empty()) {
                onLine(std::string_view(p, static_cast<std::size_t>(eol - p)));
            } else {
                pending.append(p, eol);
                onLine(pending);
                pending.clear();
            }
            p = eol + 1;
            if (*eol == '\r') {
                if (p < end && *p == '\n') ++p;
                else if (p == end) skipLf = true;
            }
        }
    }
    if (file.failed()) return false;
    if (!pending.empty()) onLine(pending);
    return true;
}

void ReportOpenError(Platform& platform, std::string_view path, int number, std::string_view description) {
    std::string text = "The following error with ";
    text.append(path).append(" occured: \r\nError # ").append(std::to_string(number)).append("\r\n");
    text.append(description);
    platform.ShowMessage(text, "Open Error", MessageIcon::Error);
}

}  // namespace kavrell
