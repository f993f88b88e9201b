// SPDX-License-Identifier: GPL-3.0-or-later
// Output files and what stands at the target: a FIFO or a device is written
// directly, a symbolic link stays and the file it names is replaced, a link
// to a folder or to nothing is an error. The same for the JSON file, the
// exports and the snapshot. Also the temporary files: short names, and the
// ones a killed run left are removed by the next export.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/acl.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <acl/libacl.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "files/output/atomic_file.h"
#include "files/exports.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::ProgramRun;
using kavrell::test::ReadAll;
using kavrell::test::RecordingPlatform;
using kavrell::test::RunProgram;
using kavrell::test::TempDir;

namespace {

namespace fs = std::filesystem;

constexpr const char* kHealth = "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,000,170,121,00000000";

// A write of one file to `target` (a path relative to the folder): whether
// it succeeded, its message, and what the written file holds.
struct WriteResult {
    bool written;
    std::string message;
    std::string expected;
};

enum class Writer { Json, Out, Snapshot };

const char* WriterName(Writer w) { return w == Writer::Json ? "Json" : w == Writer::Out ? "Out" : "Snapshot"; }

// The exports write "out/igates.txt"; the JSON file and the snapshot are
// written to the target given.
WriteResult Write(Writer writer, const TempDir& dir, const std::string& target) {
    switch (writer) {
    case Writer::Json: {
        const ProgramRun r =
            RunProgram(KAVRELL_CLI, {"--quiet", "--json", target, "--text", "log.txt"}, {.folder = dir.path()});
        const ProgramRun expected =
            RunProgram(KAVRELL_CLI, {"--quiet", "--json", "-", "--text", "log.txt"}, {.folder = dir.path()});
        return {r.status == 0, r.err, expected.out};
    }
    case Writer::Out: {
        const ProgramRun r =
            RunProgram(KAVRELL_CLI, {"--quiet", "--out", "out", "--text", "log.txt"}, {.folder = dir.path()});
        return {r.status == 0, r.err, "DB0XYZ\r\n"};
    }
    case Writer::Snapshot: {
        RecordingPlatform platform;
        const std::string bmp = "BM picture bytes";
        const bool written = WriteFileReported(platform, target[0] == '/' ? target : dir.file(target), bmp);
        return {written, platform.messages.empty() ? "" : platform.messages[0].text + "\n", bmp};
    }
    }
    return {};
}

bool IsLink(const std::string& p) { return fs::is_symlink(fs::symlink_status(p)); }

std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().starts_with(kTemporaryPrefix)) names.push_back(e.path().filename());
    return names;
}

// The null device to write to. Root could replace /dev/null itself if the
// writer went wrong, so root gets a device node of its own in the folder.
std::string NullDevice(const TempDir& d) {
    if (::geteuid() != 0) return "/dev/null";
    const std::string node = d.file("elsewhere/null");
    if (::mknod(node.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return "";
    return node;
}

struct TargetCase {
    const char* name;
    // Prepares what stands at the target; returns the target to name.
    std::function<std::string(const TempDir&)> prepare;
    // Checks the outcome; `r` is the writer's result.
    std::function<void(const TempDir&, const std::string& target, const WriteResult& r)> check;
    bool needsDevNull = false;
};

class TargetTest : public testing::TestWithParam<std::tuple<TargetCase, Writer>> {};

TEST_P(TargetTest, IsWrittenAsWhatItIs) {
    const auto& [c, writer] = GetParam();
    TempDir dir;
    dir.write("log.txt", kHealth);
    fs::create_directory(dir.file("out"));
    fs::create_directory(dir.file("elsewhere"));
    const std::string target = c.prepare(dir);
    if (c.needsDevNull && (target.empty() || ::access(target.c_str(), W_OK) != 0))
        GTEST_SKIP() << "no null device that can be written here";
    // A reader of a FIFO at the target, while the writer runs. It opens
    // without waiting and reads until the writer is done and the FIFO is
    // empty, so that a writer that never opens the FIFO fails the test
    // instead of leaving the reader waiting.
    std::string fromFifo;
    const int writerDone = ::eventfd(0, EFD_CLOEXEC);
    std::thread reader;
    int fifo = -1;
    if (fs::is_fifo(dir.file("out/igates.txt"))) {
        fifo = ::open(dir.file("out/igates.txt").c_str(), O_RDONLY | O_NONBLOCK);
        reader = std::thread([&fromFifo, writerDone, fifo] {
            // Reads what comes until the writer is done; then what is left.
            char buf[4096];
            pollfd p[2] = {{fifo, POLLIN, 0}, {writerDone, POLLIN, 0}};
            for (bool done = false; !done;) {
                if (::poll(p, 2, -1) < 0 && errno != EINTR) break;
                done = (p[1].revents & POLLIN) != 0;
                for (ssize_t n; (n = ::read(fifo, buf, sizeof buf)) > 0;)
                    fromFifo.append(buf, static_cast<std::size_t>(n));
                // A writer that closed leaves the FIFO readable at its end:
                // from then on only the end of the writer counts.
                if (p[0].revents & POLLHUP) p[0].fd = -1;
            }
        });
    }
    WriteResult r = Write(writer, dir, writer == Writer::Out ? "out/igates.txt" : target);
    const std::uint64_t one = 1;
    if (::write(writerDone, &one, sizeof one) != sizeof one) ADD_FAILURE() << "eventfd";
    if (reader.joinable()) {
        reader.join();
        ::close(fifo);
        r.message += fromFifo;  // checked by the case as what the reader got
    }
    ::close(writerDone);
    c.check(dir, target, r);
    EXPECT_TRUE(TemporaryFiles(dir.file("out")).empty());
    EXPECT_TRUE(TemporaryFiles(dir.file("elsewhere")).empty());
}

void ExpectFailure(const TempDir&, const std::string& target, const WriteResult& r, const char* reason) {
    EXPECT_FALSE(r.written);
    EXPECT_NE(r.message.find(target + " could not be written: " + reason), std::string::npos) << r.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetTest,
    testing::Combine(testing::Values(TargetCase{"FifoWithAReader",
                                                [](const TempDir& d) {
                                                    ::mkfifo(d.file("out/igates.txt").c_str(), 0644);
                                                    return std::string("out/igates.txt");
                                                },
                                                [](const TempDir& d, const std::string&, const WriteResult& r) {
                                                    EXPECT_TRUE(r.written) << r.message;
                                                    EXPECT_EQ(r.message, r.expected);  // the reader got it all
                                                    EXPECT_TRUE(fs::is_fifo(d.file("out/igates.txt")));
                                                }},
                                     TargetCase{"LinkToAFile",
                                                [](const TempDir& d) {
                                                    d.write("elsewhere/file.txt", "earlier");
                                                    fs::create_symlink("../elsewhere/file.txt",
                                                                       d.file("out/igates.txt"));
                                                    return std::string("out/igates.txt");
                                                },
                                                [](const TempDir& d, const std::string&, const WriteResult& r) {
                                                    EXPECT_TRUE(r.written) << r.message;
                                                    EXPECT_TRUE(IsLink(d.file("out/igates.txt")));
                                                    EXPECT_EQ(fs::read_symlink(d.file("out/igates.txt")),
                                                              "../elsewhere/file.txt");
                                                    EXPECT_EQ(ReadAll(d.file("elsewhere/file.txt")), r.expected);
                                                }},
                                     TargetCase{"LinkToAFolder",
                                                [](const TempDir& d) {
                                                    fs::create_symlink("../elsewhere", d.file("out/igates.txt"));
                                                    return std::string("out/igates.txt");
                                                },
                                                [](const TempDir& d, const std::string& target, const WriteResult& r) {
                                                    ExpectFailure(d, target, r, "Is a directory");
                                                    EXPECT_TRUE(IsLink(d.file("out/igates.txt")));
                                                    EXPECT_TRUE(fs::is_empty(d.file("elsewhere")));
                                                }},
                                     TargetCase{"DanglingLink",
                                                [](const TempDir& d) {
                                                    fs::create_symlink("../elsewhere/missing.txt",
                                                                       d.file("out/igates.txt"));
                                                    return std::string("out/igates.txt");
                                                },
                                                [](const TempDir& d, const std::string& target, const WriteResult& r) {
                                                    ExpectFailure(d, target, r, "No such file or directory");
                                                    EXPECT_TRUE(IsLink(d.file("out/igates.txt")));
                                                    EXPECT_FALSE(fs::exists(d.file("elsewhere/missing.txt")));
                                                }},
                                     // The exports reach the device through a link in their folder.
                                     TargetCase{"DevNull",
                                                [](const TempDir& d) {
                                                    const std::string device = NullDevice(d);
                                                    fs::create_symlink(device, d.file("out/igates.txt"));
                                                    return device;
                                                },
                                                [](const TempDir& d, const std::string& target, const WriteResult& r) {
                                                    EXPECT_TRUE(r.written) << r.message;
                                                    EXPECT_TRUE(fs::is_character_file(target));
                                                    EXPECT_TRUE(IsLink(d.file("out/igates.txt")));
                                                },
                                                true}),
                     testing::Values(Writer::Json, Writer::Out, Writer::Snapshot)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + WriterName(std::get<1>(info.param));
    });

// The temporary name is short: a target whose name has the longest length a
// folder allows is still replaced.
TEST(OutputFile, TargetOfTheLongestNameIsReplaced) {
    TempDir dir;
    const std::string name(255, 'n');
    dir.write(name, "earlier");
    EXPECT_EQ(WriteFileAtomically(dir.file(name), "new"), std::nullopt);
    EXPECT_EQ(ReadAll(dir.file(name)), "new");
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
}

void SetAge(const std::string& path, int seconds) {
    timeval times[2]{};
    ::gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ::lutimes(path.c_str(), times);
}

// A run killed while it wrote leaves its temporary file: the next export in
// that folder removes it once it is an hour old. Younger ones may belong to
// a run that is still writing, and other names are not ours.
TEST(OutputFile, ExportRemovesTemporaryFilesOfKilledRuns) {
    TempDir dir;
    const std::pair<std::string, bool> files[] = {
        {".kavrell-Ab3xYz", true},    // ours, two hours old
        {".kavrell-young1", false},   // ours, a minute old
        {".kavrell-short", false},    // not six letters
        {"x.kavrell-Ab3xYz", false},  // another name
    };
    for (const auto& [name, _] : files) {
        dir.write(name, "left");
        SetAge(dir.file(name), name == ".kavrell-young1" ? 60 : 7200);
    }
    fs::create_directory(dir.file(".kavrell-Folder"));
    SetAge(dir.file(".kavrell-Folder"), 7200);
    Workspace ws;
    RecordingPlatform platform;
    ASSERT_TRUE(RunExport(ws, platform, ExportKind::IGate, dir.path()));
    for (const auto& [name, removed] : files) EXPECT_EQ(fs::exists(dir.file(name)), !removed) << name;
    EXPECT_TRUE(fs::is_directory(dir.file(".kavrell-Folder")));
}

// An output named by a descriptor path goes through the descriptor the shell
// opened, in append mode where it is: what the file held before stays. The
// path would otherwise resolve to the file itself, which an atomic replace
// (--json) or an emptying open (--jsonl) destroys.
TEST(OutputFile, DescriptorPathsAreWrittenThroughTheirDescriptor) {
    struct Case {
        const char* option;
        const char* path;
        const char* redirect;  // where the shell appends that descriptor
    };
    const Case cases[] = {
        {"--json", "/dev/stdout", ">>run.log"},
        {"--json", "/dev/fd/1", ">>run.log"},
        {"--json", "/proc/self/fd/1", ">>run.log"},
        {"--json", "/dev/stderr", "2>>run.log"},
        {"--json", "/dev/fd/3", "3>>run.log"},
        {"--jsonl", "/dev/stdout", ">>run.log"},
        {"--jsonl", "/proc/self/fd/3", "3>>run.log"},
        {"--json", "/proc/thread-self/fd/1", ">>run.log"},
        {"--json", "/dev/fd/../fd/1", ">>run.log"},
        {"--csv", "/dev/./stdout", ">>run.log"},
        {"--json", "/proc/self/../self/fd/1", ">>run.log"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("log.txt", kHealth);
        dir.write("run.log", "OLD\n");
        const std::string command =
            std::string("'") + KAVRELL_CLI + "' --quiet --text log.txt " + c.option + " " + c.path + " " + c.redirect;
        const ProgramRun r = RunProgram("/bin/sh", {"-c", command}, {.folder = dir.path()});
        const std::string log = ReadAll(dir.file("run.log"));
        EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
        EXPECT_TRUE(log.starts_with("OLD\n")) << command << "\n" << log;
        EXPECT_NE(log.find("T#123,745,032"), std::string::npos) << command << "\n" << log;
        EXPECT_FALSE(IsLink(dir.file("run.log")));
        EXPECT_TRUE(TemporaryFiles(dir.path()).empty()) << command;
    }
    // An export whose file is a link to standard output goes there too.
    {
        TempDir dir;
        dir.write("log.txt", kHealth);
        dir.write("run.log", "OLD\n");
        fs::create_directory(dir.file("out"));
        fs::create_symlink("/dev/stdout", dir.file("out/igates.txt"));
        const std::string command = std::string("'") + KAVRELL_CLI + "' --quiet --text log.txt --out out >>run.log";
        const ProgramRun r = RunProgram("/bin/sh", {"-c", command}, {.folder = dir.path()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(ReadAll(dir.file("run.log")), "OLD\nDB0XYZ\r\n");
        EXPECT_TRUE(IsLink(dir.file("out/igates.txt")));
    }
    // A descriptor that is not open is a failure, not a file.
    TempDir dir;
    dir.write("log.txt", kHealth);
    const ProgramRun r =
        RunProgram(KAVRELL_CLI, {"--quiet", "--text", "log.txt", "--json", "/dev/fd/200"}, {.folder = dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/dev/fd/200 could not be written: Bad file descriptor"), std::string::npos) << r.err;
    // Nor is one the program opened itself: descriptor 3, left closed by the
    // caller, is the number the JSON-lines file gets.
    const std::string command =
        std::string("'") + KAVRELL_CLI + "' --quiet --text log.txt --jsonl lines --json /dev/fd/3 3<&-";
    const ProgramRun closed = RunProgram("/bin/sh", {"-c", command}, {.folder = dir.path()});
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("/dev/fd/3 could not be written: Bad file descriptor"), std::string::npos) << closed.err;
    const std::string lines = ReadAll(dir.file("lines"));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_EQ(lines.find("\"statistics\""), std::string::npos) << lines;
}

// A replaced file keeps its permission bits and, where the program may set
// them (as root), its owner and group; a new file gets 0666 less the umask.
TEST(OutputFile, AReplacedFileKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0755}}) {
        TempDir dir;
        dir.write("log.txt", kHealth);
        const std::string target = dir.write("priv.json", "earlier");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
        const ProgramRun r =
            RunProgram(KAVRELL_CLI, {"--quiet", "--json", "priv.json", "--text", "log.txt"}, {.folder = dir.path()});
        ASSERT_EQ(r.status, 0) << r.err;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        if (root) {
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
        }
        EXPECT_NE(ReadAll(target), "earlier");
    }
    TempDir dir;
    const mode_t mask = ::umask(027);
    EXPECT_EQ(WriteFileAtomically(dir.file("new.txt"), "new"), std::nullopt);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0640});
}

}  // namespace

namespace {

// Runs `write` in a child process as the user `uid` (when the tests run as
// root), for what only another user's rights show. Returns what it returned.
// The text of a failure; empty for none.
std::string FailureText(const std::optional<Failure>& failure) { return failure ? failure->text : std::string(); }

std::string AsUser(uid_t uid, const std::function<std::string()>& write) {
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe[0]);
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
        const std::string result = write();
        (void)!::write(pipe[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = ::read(pipe[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    ::waitpid(pid, nullptr, 0);
    return result;
}

std::string AclText(const std::string& path) {
    const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    if (!acl) return "";
    char* text = ::acl_to_any_text(acl, nullptr, ',', 0);
    std::string result = text ? text : "";
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

// A replaced file keeps what the permission bits do not hold: its access
// control list (whose mask shows as the group bits) and its extended
// attributes. Set-user-ID and set-group-ID bits are not carried to a data
// file, and a file the user may not write is not replaced, as a shell's
// redirection would not write it; root may, as with the shell.
TEST(OutputFile, AReplacedFileKeepsItsAccessControlListAndAttributes) {
    TempDir dir;
    const std::string target = dir.write("shared.csv", "earlier");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const acl_t acl = ::acl_from_text("u::rw-,u:1234:rw-,g::r--,m::rw-,o::---");
    ASSERT_NE(acl, nullptr);
    if (::acl_set_file(target.c_str(), ACL_TYPE_ACCESS, acl) != 0) {
        ::acl_free(acl);
        GTEST_SKIP() << "no access control lists on this file system";
    }
    ::acl_free(acl);
    const bool attributes = ::setxattr(target.c_str(), "user.origin", "station 7", 9, 0) == 0;
    const std::string before = AclText(target);
    ASSERT_EQ(WriteFileAtomically(target, "new"), std::nullopt);
    EXPECT_EQ(ReadAll(target), "new");
    EXPECT_EQ(AclText(target), before);
    EXPECT_NE(before.find("user:1234:rw-"), std::string::npos) << before;
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0660});  // the group bits show the mask, as before
    if (attributes) {
        char value[32] = {};
        EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 9);
        EXPECT_STREQ(value, "station 7");
    }

    const std::string program = dir.write("setuid.json", "earlier");
    ASSERT_EQ(::chmod(program.c_str(), 06755), 0);
    ASSERT_EQ(WriteFileAtomically(program, "{}"), std::nullopt);
    ASSERT_EQ(::stat(program.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0755});
}

// Where the old group cannot be kept (the writer is not in it), the new file
// belongs to the writer's group, which the old group's rights were never
// given to: the group bits are cleared, the owner's and others' kept.
TEST(OutputFile, AGroupThatCannotBeKeptGetsNoRights) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file a group its writer is not in needs root";
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string target = dir.write("shared.json", "earlier");
    ASSERT_EQ(::chown(target.c_str(), 65534, 4321), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0664), 0);
    EXPECT_EQ(AsUser(65534, [&] { return FailureText(WriteFileAtomically(target, "new")); }), "");
    EXPECT_EQ(ReadAll(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0604});
}

TEST(OutputFile, AFileTheUserMayNotWriteIsNotReplaced) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the folder would allow it
    const std::string target = dir.write("readonly.json", "earlier");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    EXPECT_EQ(AsUser(65534, [&] { return FailureText(WriteFileAtomically(target, "new")); }), "Permission denied");
    EXPECT_EQ(ReadAll(target), "earlier");
    EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
    if (::geteuid() == 0) {
        EXPECT_EQ(WriteFileAtomically(target, "new"), std::nullopt);  // root writes it, as a shell's redirection would
        EXPECT_EQ(ReadAll(target), "new");
    }
}

}  // namespace
