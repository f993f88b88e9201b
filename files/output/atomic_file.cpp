// SPDX-License-Identifier: GPL-3.0-or-later
// Output files: atomic replace of regular files through a temporary file
// beside them, direct writes to everything else.
#include "files/output/atomic_file.h"

#include <dirent.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "files/output/open_descriptor.h"
#include "files/output/path_parts.h"

namespace kavrell {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::size_t kDirectSize = std::size_t{64} << 10;
constexpr std::size_t kTemporaryLetters = 6;  // the XXXXXX of mkstemp
constexpr std::time_t kStaleSeconds = 3600;

std::string reason(int e) { return std::strerror(e ? e : EIO); }

Failure failureOf(int e, const std::string& path) { return {e ? e : EIO, reason(e), path}; }

bool writeAll(int fd, const char* p, std::size_t left, int& error) {
    switch (WriteAll(fd, std::string_view(p, left), error)) {
    case WriteOutcome::Written: return true;
    case WriteOutcome::Failed: return false;
    case WriteOutcome::Stopped: break;
    }
    // A whole file is never given up half written by a stop: it fails.
    error = EINTR;
    return false;
}

mode_t currentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file that replaces `old` keeps its owner and group where the program
// may set them (root may; others may keep a group they belong to), then its
// permission bits (after the owner, which would clear them) without
// set-user-ID and set-group-ID, which have no business on a data file.
// Where the group cannot be kept, the new file belongs to the writer's group,
// which the old group's rights were never given to: its group bits are
// cleared instead (as GNU cp does while it cannot preserve ownership).
// Returns whether the group was kept.
bool keepOwnerAndMode(int fd, const struct stat& old) {
    bool groupKept = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
    if (!groupKept) {
        // A file made in a set-group-ID folder may have the old group already.
        struct stat now {};
        groupKept = ::fstat(fd, &now) == 0 && now.st_gid == old.st_gid;
    }
    ::fchmod(fd, old.st_mode & (groupKept ? 01777 : 01707));
    return groupKept;
}

// Its access control list (POSIX.1e), which the permission bits alone do
// not hold: "user:1234:rw-" on a file of mode 640 shows as group bits rw-,
// the mask. Set after the permission bits, so that the mask is the old one.
// Without the old group, its entry (the owning group's) gives nothing.
void keepAccessControlList(int fd, const std::string& old, bool groupKept) {
    const acl_t acl = ::acl_get_file(old.c_str(), ACL_TYPE_ACCESS);
    if (!acl) return;
    if (::acl_equiv_mode(acl, nullptr) != 0) {
        acl_entry_t entry;
        for (int which = ACL_FIRST_ENTRY; !groupKept && ::acl_get_entry(acl, which, &entry) == 1;
             which = ACL_NEXT_ENTRY) {
            acl_tag_t tag;
            acl_permset_t permissions;
            if (::acl_get_tag_type(entry, &tag) == 0 && tag == ACL_GROUP_OBJ &&
                ::acl_get_permset(entry, &permissions) == 0) {
                ::acl_clear_perms(permissions);
                ::acl_set_permset(entry, permissions);
            }
        }
        ::acl_set_fd(fd, acl);
    }
    ::acl_free(acl);
}

// Its other extended attributes (user.*, and security.* or trusted.* where
// the program may set them). Each is kept where it can be; one that cannot
// does not stop the write, as an owner that cannot be kept does not.
void keepExtendedAttributes(int fd, const std::string& old) {
    ssize_t size = ::listxattr(old.c_str(), nullptr, 0);
    if (size <= 0) return;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::listxattr(old.c_str(), names.data(), names.size());
    if (size <= 0) return;
    names.resize(static_cast<std::size_t>(size));
    std::string value;
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        // The access control list is kept above, through its own calls.
        if (name.empty() || name.starts_with("system.posix_acl_")) continue;
        const ssize_t length = ::getxattr(old.c_str(), name.c_str(), nullptr, 0);
        if (length < 0) continue;
        value.resize(static_cast<std::size_t>(length));
        const ssize_t got = ::getxattr(old.c_str(), name.c_str(), value.data(), value.size());
        if (got >= 0) ::fsetxattr(fd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0);
    }
}

bool isTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryLetters || !name.starts_with(kTemporaryPrefix)) return false;
    for (const char c : name.substr(kTemporaryPrefix.size())) {
        const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letterOrDigit) return false;
    }
    return true;
}

}  // namespace

OutputFile::OutputFile() = default;

OutputFile::~OutputFile() { drop(); }

std::optional<Failure> OutputFile::open(const std::string& path) {
    drop();
    m_path = path;
    m_error = 0;
    m_used = 0;
    if (DescriptorReachedBy(path)) {
        // Standard output or another open descriptor: written through it,
        // in append mode where it is, never replaced.
        std::string failure;
        m_fd = OpenForWriting(path, false, failure);
        m_ownsFd = m_fd >= 0;
        if (m_fd < 0) return Failure{errno ? errno : EIO, failure, path};
        return std::nullopt;
    }
    struct stat st {};
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists) {
        if (S_ISDIR(st.st_mode)) return failureOf(EISDIR, path);
        if (!S_ISREG(st.st_mode)) {
            // A FIFO, a terminal, a device: what is written goes to it as it
            // is; a regular file put in its place would reach nobody.
            m_fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (m_fd < 0) return failureOf(errno, path);
            m_ownsFd = true;
            return std::nullopt;
        }
        // A symbolic link stays; the file it names is replaced.
        m_target = path;
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::optional<std::string> real = RealPath(path);
            if (!real) return failureOf(errno, path);
            m_target = std::move(*real);
        }
        // A file the user may not write is not replaced, whatever the
        // folder allows, as a shell's redirection would not write it.
        if (::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0) {
            const int e = errno;
            m_target.clear();
            return failureOf(e, path);
        }
    } else {
        // Missing, or a symbolic link to nothing (an error: the file it
        // would name is not ours to create).
        if (errno != ENOENT) return failureOf(errno, path);
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0) return failureOf(ENOENT, path);
        m_target = path;
    }

    std::string tmpl = FolderOf(m_target);
    tmpl.append("/").append(kTemporaryPrefix).append(kTemporaryLetters, 'X');
    m_fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (m_fd < 0) {
        const int e = errno;
        m_target.clear();
        return failureOf(e, path);
    }
    m_ownsFd = true;
    m_temporary = tmpl;
    if (exists) {
        const bool groupKept = keepOwnerAndMode(m_fd, st);
        keepAccessControlList(m_fd, m_target, groupKept);
        keepExtendedAttributes(m_fd, m_target);
    } else {
        // The permissions an ordinary new file would get.
        ::fchmod(m_fd, 0666 & ~currentUmask());
    }
    return std::nullopt;
}

void OutputFile::openStandardOutput() {
    drop();
    m_path = "/dev/stdout";
    m_error = 0;
    m_used = 0;
    m_fd = STDOUT_FILENO;
    m_ownsFd = false;
}

void OutputFile::write(std::string_view bytes) {
    if (m_error || m_fd < 0) return;
    if (m_used == 0 && bytes.size() >= kDirectSize) {
        // Large pieces go out without a copy.
        writeAll(m_fd, bytes.data(), bytes.size(), m_error);
        return;
    }
    if (m_buffer.empty()) m_buffer.resize(kBufferSize);
    if (bytes.size() > m_buffer.size() - m_used) {
        if (!flushBuffer()) return;
        if (bytes.size() >= m_buffer.size()) {
            writeAll(m_fd, bytes.data(), bytes.size(), m_error);
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
}

bool OutputFile::flushBuffer() {
    if (m_error) return false;
    const bool ok = writeAll(m_fd, m_buffer.data(), m_used, m_error);
    m_used = 0;
    return ok;
}

std::optional<Failure> OutputFile::finish() {
    if (m_fd < 0 && !m_error) m_error = EBADF;
    if (m_fd >= 0) flushBuffer();
    if (!m_temporary.empty()) {
        if (!m_error && ::fsync(m_fd) != 0 && errno != EINVAL) m_error = errno;
    }
    if (m_ownsFd && ::close(m_fd) != 0 && !m_error) m_error = errno;
    m_fd = -1;
    m_ownsFd = false;
    if (!m_temporary.empty()) {
        if (!m_error && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) m_error = errno;
        if (m_error) ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
    m_target.clear();
    if (m_error) return failureOf(m_error, m_path);
    return std::nullopt;
}

void OutputFile::drop() {
    if (m_ownsFd && m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_ownsFd = false;
    if (!m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_target.clear();
}

StreamingOutput::~StreamingOutput() {
    if (m_ownsFd) ::close(m_fd);
}

std::optional<Failure> StreamingOutput::open(const std::string& path) {
    std::string failure;
    m_fd = OpenForWriting(path, true, failure);
    m_ownsFd = m_fd >= 0;
    if (m_fd < 0) return Failure{errno ? errno : EIO, failure, path};
    return std::nullopt;
}

void StreamingOutput::openStandardOutput() {
    m_fd = STDOUT_FILENO;
    m_ownsFd = false;
}

bool StreamingOutput::write(std::string_view bytes) {
    if (m_error) return false;
    if (m_stopped) return true;
    if (m_fd < 0) {
        m_error = EBADF;
        return false;
    }
    switch (WriteAll(m_fd, bytes, m_error)) {
    case WriteOutcome::Written: return true;
    case WriteOutcome::Failed: return false;
    case WriteOutcome::Stopped: break;
    }
    // The program is ending a live session on a signal while a reader lags:
    // what got out stays, nothing more is written, and that is no failure.
    m_stopped = true;
    return true;
}

std::string StreamingOutput::reason() const { return m_error ? kavrell::reason(m_error) : std::string(); }

std::optional<Failure> WriteFileAtomically(const std::string& path, std::string_view content) {
    OutputFile file;
    if (std::optional<Failure> failure = file.open(path)) return failure;
    file.write(content);
    return file.finish();
}

void ReportWriteFailure(Platform& platform, const std::string& path, std::string_view reason, std::string* statusLine) {
    std::string text = path + " could not be written: ";
    text.append(reason);
    platform.ShowMessage(text, "Write Error", MessageIcon::Error);
    if (statusLine) *statusLine = path + " could not be written";
}

bool WriteReported(Platform& platform, const std::string& path, const std::function<void(OutputFile&)>& fill,
                   std::string* statusLine) {
    OutputFile file;
    std::optional<Failure> failure = file.open(path);
    if (!failure) {
        fill(file);
        failure = file.finish();
    }
    if (!failure) return true;
    ReportWriteFailure(platform, path, failure->text, statusLine);
    return false;
}

bool WriteFileReported(Platform& platform, const std::string& path, std::string_view content, std::string* statusLine) {
    return WriteReported(
        platform, path, [content](OutputFile& file) { file.write(content); }, statusLine);
}

void RemoveStaleTemporaryFiles(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::time_t before = std::time(nullptr) - kStaleSeconds;
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryName(e->d_name)) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_mtime < before) ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
    ::closedir(dir);
}

void LetWritesFailInsteadOfSignalling() {
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kavrell
