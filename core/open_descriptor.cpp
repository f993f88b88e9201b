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

std::optional<int> DescriptorReachedBy(const std::string& path) {
    std::string at = path;
    // As many links as the system follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        if (const std::optional<int> fd = DescriptorNamedBy(at)) return fd;
        char target[4096];
        const ssize_t n = ::readlink(at.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return std::nullopt;
        std::string next(target, static_cast<std::size_t>(n));
        if (next[0] != '/') {
            const std::size_t slash = at.rfind('/');
            next = (slash == std::string::npos ? std::string() : at.substr(0, slash + 1)) + next;
        }
        at = std::move(next);
    }
    return std::nullopt;
}

int OpenForWriting(const std::string& path, bool truncate, std::string& reason) {
    int fd = -1;
    if (const std::optional<int> open = DescriptorReachedBy(path)) {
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
