// Descriptor paths and opening a file for writing through them.
#include "open_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace kavrell {

namespace {

std::optional<int> numberAfter(std::string_view path, std::string_view prefix) {
    if (!path.starts_with(prefix)) return std::nullopt;
    const std::string_view digits = path.substr(prefix.size());
    int n = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0) return std::nullopt;
    return n;
}

}  // namespace

std::optional<int> DescriptorNamedBy(std::string_view path) {
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    if (const auto n = numberAfter(path, "/dev/fd/")) return n;
    if (const auto n = numberAfter(path, "/proc/self/fd/")) return n;
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
    return numberAfter(path, own);
}

int OpenForWriting(const std::string& path, bool truncate, std::string& reason) {
    int fd = -1;
    if (const std::optional<int> open = DescriptorNamedBy(path)) {
        fd = ::fcntl(*open, F_DUPFD_CLOEXEC, 3);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(fd);
            errno = EISDIR;
            fd = -1;
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0666);
    }
    if (fd < 0) reason = std::strerror(errno ? errno : EIO);
    return fd;
}

}  // namespace kavrell
