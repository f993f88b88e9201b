// SPDX-License-Identifier: GPL-3.0-or-later
// Descriptor paths, opening a file for writing through them, and writing.
#include "files/output/open_descriptor.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace kavrell {

namespace {

// Descriptors the program was started with, by number.
std::vector<bool>& openAtStart() {
    static std::vector<bool> open;
    return open;
}

// Noted before main, for programs and tests that do not call it themselves.
[[maybe_unused]] const bool g_rememberedAtLoad = (RememberOpenDescriptors(), true);

volatile std::sig_atomic_t g_writesStopped = 0;

std::optional<int> numberOf(std::string_view digits) {
    int n = -1;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || n < 0) return std::nullopt;
    return n;
}

// Whether `folder` (a real path, as realpath gives it) lists this
// process's descriptors: /proc/PID/fd, or /proc/PID/task/TID/fd, which
// /proc/self/fd and /proc/thread-self/fd resolve to.
bool isOwnDescriptorFolder(std::string_view folder) {
    const std::string own = "/proc/" + std::to_string(::getpid());
    if (!folder.starts_with(own)) return false;
    folder.remove_prefix(own.size());
    if (folder == "/fd") return true;
    if (!folder.starts_with("/task/")) return false;
    folder.remove_prefix(6);
    const std::size_t slash = folder.find('/');
    return slash != std::string_view::npos && numberOf(folder.substr(0, slash)) && folder.substr(slash) == "/fd";
}

bool wasOpenAtStart(int fd) {
    const std::vector<bool>& open = openAtStart();
    return fd >= 0 && static_cast<std::size_t>(fd) < open.size() && open[static_cast<std::size_t>(fd)];
}

}  // namespace

void RememberOpenDescriptors() {
    std::vector<bool>& open = openAtStart();
    open.assign(open.size(), false);
    const auto note = [&open](int fd) {
        if (static_cast<std::size_t>(fd) >= open.size()) open.resize(static_cast<std::size_t>(fd) + 1, false);
        open[static_cast<std::size_t>(fd)] = true;
    };
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* e = ::readdir(dir)) {
            const std::optional<int> fd = numberOf(e->d_name);
            if (fd && *fd != ::dirfd(dir)) note(*fd);
        }
        ::closedir(dir);
        return;
    }
    // Without /proc, the descriptors below the usual limit.
    for (int fd = 0; fd < 1024; ++fd)
        if (::fcntl(fd, F_GETFD) != -1) note(fd);
}

std::optional<int> DescriptorReachedBy(const std::string& path) {
    std::string at = path;
    // As many links as the system follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
        const std::size_t slash = at.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : at.substr(0, slash);
        const std::string name = slash == std::string::npos ? at : at.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        // The folder as the system finds it: /dev/fd/.. and /proc/self are
        // links, and so may be any folder on the way.
        char* real = ::realpath(folder.c_str(), nullptr);
        if (!real) return std::nullopt;
        std::string realFolder = real;
        std::free(real);
        if (isOwnDescriptorFolder(realFolder)) return numberOf(name);
        if (realFolder == "/") realFolder.clear();
        const std::string step = realFolder + "/" + name;
        char target[4096];
        const ssize_t n = ::readlink(step.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return std::nullopt;
        std::string next(target, static_cast<std::size_t>(n));
        at = next[0] == '/' ? std::move(next) : realFolder + "/" + next;
    }
    return std::nullopt;
}

int OpenForWriting(const std::string& path, bool truncate, std::string& reason) {
    int fd = -1;
    if (const std::optional<int> named = DescriptorReachedBy(path)) {
        if (!wasOpenAtStart(*named)) {
            errno = EBADF;
        } else if ((fd = ::fcntl(*named, F_DUPFD_CLOEXEC, 3)) >= 0) {
            struct stat st {};
            if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
                ::close(fd);
                errno = EISDIR;
                fd = -1;
            }
        }
    } else {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0666);
    }
    if (fd < 0) reason = std::strerror(errno ? errno : EIO);
    return fd;
}

void StopBlockedWrites() { g_writesStopped = 1; }

void AllowWrites() { g_writesStopped = 0; }

bool WritesStopped() { return g_writesStopped != 0; }

WriteOutcome WriteAll(int fd, std::string_view bytes, int& error) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        // Looked at before every try: a signal that interrupted the last
        // one, or came after some bytes got out, ends the write here.
        if (g_writesStopped) return WriteOutcome::Stopped;
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno ? errno : EIO;
            return WriteOutcome::Failed;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return WriteOutcome::Written;
}

}  // namespace kavrell
