// Atomic replace of a file through a temporary file beside it.
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kavrell {

namespace {

std::string reason(int e) { return std::strerror(e ? e : EIO); }

bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, std::string_view content) {
    std::vector<char> tmpl(path.begin(), path.end());
    const char suffix[] = ".XXXXXX";
    tmpl.insert(tmpl.end(), suffix, suffix + sizeof suffix);  // includes the NUL
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) return reason(errno);
    const std::string tmp(tmpl.data());

    // Keep the permissions an ordinary new file would get.
    ::fchmod(fd, 0666 & ~currentUmask());
    int error = 0;
    if (!writeAll(fd, content)) error = errno;
    if (!error && ::fsync(fd) != 0 && errno != EINVAL) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(tmp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(tmp.c_str());
        return reason(error);
    }
    return {};
}

void ReportWriteFailure(Platform& platform, const std::string& path, std::string_view reason,
                        std::string* statusLine) {
    std::string text = path + " could not be written: ";
    text.append(reason);
    platform.ShowMessage(text, "Write Error", MessageIcon::Error);
    if (statusLine) *statusLine = path + " could not be written";
}

bool WriteFileReported(Platform& platform, const std::string& path, std::string_view content,
                       std::string* statusLine) {
    const std::string failure = WriteFileAtomically(path, content);
    if (failure.empty()) return true;
    ReportWriteFailure(platform, path, failure, statusLine);
    return false;
}

}  // namespace kavrell
