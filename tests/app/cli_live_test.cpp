// SPDX-License-Identifier: GPL-3.0-or-later
// kavrell-cli's live session run as a program against a TNC played by the
// test: frames as they arrive, the recording, JSON lines, the end by the
// peer, by --for or by SIGINT, and a refused connection.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/ax25_frames.h"
#include "core/read/loaders.h"
#include "files/jsonl_export.h"
#include "tests/test_support.h"

using namespace kavrell;
using namespace kavrell::test;

namespace {

// A listening socket on a free port of 127.0.0.1.
class Listener {
public:
    Listener() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 4);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }
    int accept() const { return ::accept(m_fd, nullptr, nullptr); }

private:
    int m_fd = -1;
    int m_port = 0;
};

using Clock = std::chrono::steady_clock;

// The milliseconds poll() may wait until `until`; 0 once it has passed.
int MsLeft(Clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

struct CliRun {
    int status;
    std::string err;
};

// Runs kavrell-cli with its standard output on `out`; `during` runs while
// it does, given its pid. A run that has not ended 10 s after `during` is
// killed: status -1.
template <class During>
CliRun RunCliInto(const TempDir& dir, int out, const std::vector<std::string>& args, During during) {
    const std::string err = dir.file("stderr");
    // An earlier run's words are no sign of this one.
    std::filesystem::remove(err);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        std::vector<char*> argv{const_cast<char*>(KAVRELL_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::freopen(err.c_str(), "w", stderr);
        ::dup2(out, STDOUT_FILENO);
        ::execv(KAVRELL_CLI, argv.data());
        ::_exit(127);
    }
    // Its pidfd becomes readable when it ends.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    during(pid);
    pollfd p{ended, POLLIN, 0};
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (ended >= 0 && ::poll(&p, 1, MsLeft(until)) < 0 && errno == EINTR) {
    }
    if (ended >= 0) ::close(ended);
    int raw = 0;
    if (::waitpid(pid, &raw, WNOHANG) != pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        return {-1, ReadAll(err)};
    }
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(err)};
}

// The same with standard output on /dev/null.
template <class During>
CliRun RunCli(const TempDir& dir, const std::vector<std::string>& args, During during) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const CliRun r = RunCliInto(dir, null, args, during);
    ::close(null);
    return r;
}

// Waits for a sign that the program got where the test needs it, a sign
// that shows in what it writes to `path` (a file or FIFO, or any file of a
// folder): looked at again each time the program writes there; false when
// it has not come within 10 s.
template <class Sign>
bool WaitFor(const std::string& path, Sign sign) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, path.c_str(), IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE);
    const auto until = Clock::now() + std::chrono::seconds(10);
    bool shown = sign();
    for (pollfd p{watch, POLLIN, 0}; !shown && ::poll(&p, 1, MsLeft(until)) > 0; shown = sign()) {
        char events[4096];
        if (::read(watch, events, sizeof events) < 0) break;
    }
    ::close(watch);
    return shown || sign();
}

// Sends `bytes` again and again while the peer takes them, until it lets
// go of the connection (true) or `until` passes (false).
bool SendUntilLetGo(int fd, std::string_view bytes, Clock::time_point until) {
    for (pollfd p{fd, POLLOUT, 0}; ::poll(&p, 1, MsLeft(until)) > 0;)
        if (::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) return true;
    return false;
}

// Whether the program's standard error (in `dir`) holds `text` yet.
bool SaysOnStderr(const TempDir& dir, const std::string& text) {
    return ReadAll(dir.file("stderr")).find(text) != std::string::npos;
}

// The bytes written into a pipe or FIFO and not read yet.
int Unread(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        out.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST(CliLive, DecodesUntilThePeerClosesAndRecordsWhatItReceived) {
    TempDir dir;
    Listener tnc;
    const std::string stream = "junk" + KissData(PsatHealth(1)) + KissData(PsatCpu(), 1) + "\xC0\x01\x10\xC0" +
                               KissData(PsatPsk()) + KissData(PsatHealth(2));
    const CliRun r = RunCli(dir,
                            {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--record", "rec.kss", "--jsonl",
                             "live.jsonl", "--out", "."},
                            [&](pid_t) {
                                const int fd = tnc.accept();
                                // One byte a segment, then the rest at once.
                                const int noDelay = 1;
                                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
                                for (std::size_t i = 0; i < 40; ++i) SendAll(fd, stream.substr(i, 1));
                                SendAll(fd, stream.substr(40));
                                ::close(fd);
                            });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Connected to 127.0.0.1:"), std::string::npos) << r.err;

    const std::vector<std::string> live = Lines(ReadAll(dir.file("live.jsonl")));
    ASSERT_EQ(live.size(), 4u);
    EXPECT_NE(live[0].find("\"frame\":\"T#101,"), std::string::npos);
    EXPECT_NE(live[1].find("\"group\":\"cpu\""), std::string::npos);
    EXPECT_NE(live[2].find("\"group\":\"psk\""), std::string::npos);
    EXPECT_FALSE(ReadAll(dir.file("psat_telemetry.csv")).empty());

    // The recording reads back to the same records (the order of the
    // groups aside, which the stores do not keep).
    Workspace back;
    RecordingPlatform platform(&back);
    RunKissBatch(back, platform, {dir.file("rec.kss")});
    std::vector<std::string> readBack;
    for (const ChannelGroup g : kRecordGroups)
        for (int n = 1; n <= back.store(g).count(); ++n) {
            std::string line = RecordJsonLine(back.store(g), n);
            line.pop_back();
            readBack.push_back(line);
        }
    const std::vector<std::string> expected = {live[0], live[3], live[1], live[2]};
    EXPECT_EQ(readBack, expected);
}

TEST(CliLive, SigintEndsTheSessionWithItsOutputs) {
    TempDir dir;
    Listener tnc;
    int fd = -1;
    const CliRun r =
        RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--json", "out.json", "--jsonl", "live.jsonl"},
               [&](pid_t pid) {
                   fd = tnc.accept();
                   SendAll(fd, KissData(PsatHealth(1)));
                   // The connection stays open; once the frame is decoded (its JSON
                   // line is there), the operator presses Ctrl+C.
                   EXPECT_TRUE(WaitFor(dir.path(), [&] { return ReadAll(dir.file("live.jsonl")).ends_with("}\n"); }))
                       << "the frame was not decoded";
                   ::kill(pid, SIGINT);
               });
    ::close(fd);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(dir.file("out.json")).find("\"health\": 1"), std::string::npos);
}

TEST(CliLive, ARefusedConnectionIsAnErrorWithoutForAndTriedAgainWithIt) {
    TempDir dir;
    int port = 0;
    {
        Listener closed;
        port = closed.port();
    }
    const CliRun refused = RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(port)}, [](pid_t) {});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("127.0.0.1:" + std::to_string(port) + ": connection refused\n"), std::string::npos)
        << refused.err;

    // Tried again until the time is over: a session that never connected
    // stored nothing, which is a failure too, said in one line.
    const CliRun retried = RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(port), "--for", "0.5"}, [](pid_t) {});
    EXPECT_EQ(retried.status, 1) << retried.err;
    EXPECT_NE(retried.err.find(": connection refused, trying again in 5 s\nDisconnected\n127.0.0.1:" +
                               std::to_string(port) + ": never connected\n"),
              std::string::npos)
        << retried.err;
}

// A session that never connected exits 1 after the later actions and the
// outputs ran as usual: a refused port and a serial device that is not there.
TEST(CliLive, ASessionThatNeverConnectedFailsAfterItsOutputs) {
    TempDir dir;
    dir.write("log.txt", "20170517212301,PSAT>APRSON,ARISS:T#123,745,032,000,170,121,00000000\r\n");
    int port = 0;
    {
        Listener closed;
        port = closed.port();
    }
    const std::vector<std::vector<std::string>> sessions = {
        {"--tnc", "127.0.0.1:" + std::to_string(port), "--for", "1"},
        {"--tnc-serial", "/nonexistent", "--for", "1"},
        {"--tnc-serial", "/nonexistent"},
    };
    for (const std::vector<std::string>& session : sessions) {
        std::vector<std::string> args = session;
        args.insert(args.end(), {"--text", "log.txt", "--json", "out.json"});
        std::filesystem::remove(dir.file("out.json"));
        const CliRun r = RunCli(dir, args, [](pid_t) {});
        EXPECT_EQ(r.status, 1) << session[1] << "\n" << r.err;
        EXPECT_NE(ReadAll(dir.file("out.json")).find("T#123"), std::string::npos) << session[1];
        if (session.size() > 2) {
            EXPECT_TRUE(r.err.ends_with(": never connected\n")) << r.err;
        }
    }
}

// A recording that cannot be written fails the session like any other
// output; decoding and the later outputs go on.
TEST(CliLive, ARecordingThatCannotBeWrittenFailsTheSession) {
    for (const std::string record : {"/dev/full", "missing/rec.kss"}) {
        TempDir dir;
        Listener tnc;
        const CliRun r =
            RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--record", record, "--json", "out.json"},
                   [&](pid_t) {
                       const int fd = tnc.accept();
                       SendAll(fd, KissData(PsatHealth(1)) + KissData(PsatHealth(2)));
                       ::close(fd);
                   });
        EXPECT_EQ(r.status, 1) << record << "\n" << r.err;
        EXPECT_NE(r.err.find("Recording: " + record + ": "), std::string::npos) << r.err;
        EXPECT_NE(ReadAll(dir.file("out.json")).find("\"health\": 2"), std::string::npos) << record;
    }
}

// A JSON-lines reader that goes away (`--jsonl - | head -1`) while a TNC
// floods and stays connected: the session ends soon after the failed write,
// the outputs are written, exit status 1.
TEST(CliLive, AFailedJsonLinesWriteEndsTheSession) {
    TempDir dir;
    Listener tnc;
    const std::string fifo = dir.file("lines");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string firstLine;
    bool letGo = false;
    const CliRun r = RunCli(
        dir, {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--for", "60", "--jsonl", "lines", "--out", "."},
        [&](pid_t) {
            const int lines = ::open(fifo.c_str(), O_RDONLY);
            const int fd = tnc.accept();
            std::string burst;
            for (int n = 1; n <= 50; ++n) burst += KissData(PsatHealth(n));
            SendAll(fd, burst);
            // The reader takes one line and leaves, like head -1.
            for (char c = 0; c != '\n' && ::read(lines, &c, 1) == 1;) firstLine += c;
            ::close(lines);
            // The TNC goes on sending until the session lets go of it (or
            // for 10 s of the session's 60).
            letGo = SendUntilLetGo(fd, burst, Clock::now() + std::chrono::seconds(10));
            ::close(fd);
        });
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(letGo) << "the session ran on after the failed write";
    EXPECT_NE(firstLine.find("\"group\":\"health\""), std::string::npos) << firstLine;
    EXPECT_NE(r.err.find("lines could not be written: the JSON lines could not all be written: Broken pipe"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(ReadAll(dir.file("psat_telemetry.csv")).empty());
}

std::string Drain(int fd) {
    std::string all;
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    return all;
}

// The data frames of a KISS stream that are whole (closed by their FEND).
std::size_t WholeDataFrames(const std::string& kiss) {
    std::size_t frames = 0;
    for (std::size_t at = kiss.find('\xC0'); at != std::string::npos && at + 1 < kiss.size();) {
        const std::size_t end = kiss.find('\xC0', at + 1);
        if (end == std::string::npos) break;
        if (end > at + 1 && kiss[at + 1] == '\x00') ++frames;
        at = end;
    }
    return frames;
}

// A TNC that floods the session with health frames until it lets go.
void Flood(int fd, std::chrono::seconds atMost) {
    std::string burst;
    for (int n = 1; n <= 20; ++n) burst += KissData(PsatHealth(n));
    SendUntilLetGo(fd, burst, Clock::now() + atMost);
}

// SIGTERM while the recording or the JSON lines wait for a reader that lags
// or never reads: the session ends at once all the same, as a stop and not
// a failure, and the recording and the JSON lines hold the same frames up to
// the last whole one. A write interrupted by any signal is carried on, not
// reported and not reopened.
TEST(CliLive, ASignalEndsTheSessionWhateverAReaderDoes) {
    for (const bool recordingWaits : {true, false}) {
        SCOPED_TRACE(recordingWaits ? "recording into a FIFO read slowly" : "JSON lines into a pipe nobody reads");
        TempDir dir;
        Listener tnc;
        // Standard output is a FIFO too, so that its filling shows.
        ASSERT_EQ(::mkfifo(dir.file("out.fifo").c_str(), 0600), 0);
        ASSERT_EQ(::mkfifo(dir.file("rec.fifo").c_str(), 0600), 0);
        const int outRead = ::open(dir.file("out.fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int outWrite = ::open(dir.file("out.fifo").c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(outRead, 0);
        ASSERT_GE(outWrite, 0);
        std::string recorded, lines;
        std::thread tncThread;
        std::vector<std::string> args = {"--tnc", "127.0.0.1:" + std::to_string(tnc.port())};
        if (recordingWaits) args.insert(args.end(), {"--record", "rec.fifo", "--jsonl", "lines"});
        else args.insert(args.end(), {"--record", "rec.kss", "--jsonl", "-"});
        const CliRun r = RunCliInto(dir, outWrite, args, [&](pid_t pid) {
            ::close(outWrite);
            const int fd = tnc.accept();
            tncThread = std::thread([fd] {
                Flood(fd, std::chrono::seconds(15));
                ::close(fd);
            });
            // Opened once the session opens it for the first frame.
            const int fifo = recordingWaits ? ::open(dir.file("rec.fifo").c_str(), O_RDONLY) : -1;
            // The output that nobody reads yet fills up: frames were decoded,
            // and the session's next write waits for the reader (a write of
            // up to PIPE_BUF bytes waits for room for all of them).
            const int heldUp = recordingWaits ? fifo : outRead;
            const std::string heldUpPath = dir.file(recordingWaits ? "rec.fifo" : "out.fifo");
            const int room = ::fcntl(heldUp, F_GETPIPE_SZ);
            ASSERT_GT(room, PIPE_BUF);
            const auto full = [&] { return Unread(heldUp) > room - PIPE_BUF; };
            EXPECT_TRUE(WaitFor(heldUpPath, full)) << Unread(heldUp) << " bytes of " << room;
            // A reader that lags: while the session's write waits for room, a
            // signal that does not stop the session (its own wake-up alarm)
            // interrupts it; then the reader takes a little, and the write
            // goes on until it waits again.
            for (int i = 0; i < 20; ++i) {
                ::kill(pid, SIGALRM);
                if (fifo < 0) continue;
                char buf[PIPE_BUF];
                for (std::size_t taken = 0; taken < sizeof buf;) {
                    const ssize_t n = ::read(fifo, buf, sizeof buf - taken);
                    if (n <= 0) break;
                    recorded.append(buf, static_cast<std::size_t>(n));
                    taken += static_cast<std::size_t>(n);
                }
                EXPECT_TRUE(WaitFor(heldUpPath, full)) << "round " << i;
            }
            ::kill(pid, SIGTERM);
            if (fifo >= 0) {
                recorded += Drain(fifo);
                ::close(fifo);
            }
        });
        lines = recordingWaits ? ReadAll(dir.file("lines")) : Drain(outRead);
        if (!recordingWaits) recorded = ReadAll(dir.file("rec.kss"));
        ::close(outRead);
        tncThread.join();
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("Interrupted"), std::string::npos) << r.err;
        const std::size_t wholeLines = static_cast<std::size_t>(std::count(lines.begin(), lines.end(), '\n'));
        const std::size_t frames = WholeDataFrames(recorded);
        // Frames came through before the signal, in both outputs.
        EXPECT_GT(wholeLines, 10u);
        EXPECT_GT(frames, 10u);
        // One frame may be cut where the stop came: whole in one output, not in the other.
        EXPECT_LE(std::max(frames, wholeLines) - std::min(frames, wholeLines), 1u) << frames << " " << wholeLines;
    }
}

// The recording on standard output ("-" or /dev/stdout) is a KISS log and
// nothing else: the summary goes to standard error.
TEST(CliLive, ARecordingOnStandardOutputStaysAKissStream) {
    for (const char* target : {"-", "/dev/stdout"}) {
        TempDir dir;
        Listener tnc;
        const int out = ::open(dir.file("rec.kss").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const CliRun r =
            RunCliInto(dir, out, {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--record", target}, [&](pid_t) {
                ::close(out);
                const int fd = tnc.accept();
                SendAll(fd, KissData(PsatHealth(1)) + KissData(PsatHealth(2)));
                ::close(fd);
            });
        EXPECT_EQ(r.status, 0) << target << r.err;
        EXPECT_NE(r.err.find("T: 2 | S: 0 | PSK: 0\n"), std::string::npos) << target << r.err;
        Workspace back;
        RecordingPlatform platform(&back);
        RunKissBatch(back, platform, {dir.file("rec.kss")});
        EXPECT_EQ(back.HealthCount(), 2) << target;
        EXPECT_EQ(ReadAll(dir.file("rec.kss")).find("T: "), std::string::npos) << target;
        EXPECT_FALSE(std::filesystem::exists(dir.file("-")));
    }
}

// --for takes a finite number of seconds above 0 and at most 366 days; a
// malformed TNC target is refused as well: usage errors, before any action.
TEST(CliLive, SessionOptionsOutOfRangeAreUsageErrors) {
    TempDir dir;
    dir.write("log.txt", "20170517212301,PSAT>APRSON,ARISS:T#123,745,032,000,170,121,00000000\r\n");
    const std::vector<std::vector<std::string>> refused = {
        {"--tnc", "127.0.0.1:8001", "--for", "1e300"},
        {"--tnc", "127.0.0.1:8001", "--for", "nan"},
        {"--tnc", "127.0.0.1:8001", "--for", "inf"},
        {"--tnc", "127.0.0.1:8001", "--for", "0"},
        {"--tnc", "127.0.0.1:8001", "--for", "-5"},
        {"--tnc", "127.0.0.1:8001", "--for", "31622401"},
        {"--tnc", "localhost"},
        {"--tnc", "localhost:0"},
        {"--tnc", "localhost:99999"},
        {"--tnc", ":8001"},
        {"--tnc-serial", "/dev/ttyUSB0:fast"},
    };
    for (const std::vector<std::string>& options : refused) {
        std::vector<std::string> args = {"--text", "log.txt", "--json", "out.json"};
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = RunCli(dir, args, [](pid_t) {});
        EXPECT_EQ(r.status, 2) << options.back() << "\n" << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.json"))) << options.back();
    }
    // Long sessions up to 366 days are taken, and their milliseconds do not
    // overflow a timer (which would never end them); Ctrl+C ends them here.
    int port = 0;
    {
        Listener closed;
        port = closed.port();
    }
    for (const char* seconds : {"2147484", "4294968", "31622400"}) {
        const CliRun longer =
            RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(port), "--for", seconds}, [&](pid_t pid) {
                // The session says the connection is tried again once it
                // runs, its handler of Ctrl+C in place.
                EXPECT_TRUE(WaitFor(dir.path(), [&] { return SaysOnStderr(dir, "trying again"); })) << seconds;
                ::kill(pid, SIGINT);
            });
        EXPECT_EQ(longer.status, 1) << seconds << "\n" << longer.err;
        EXPECT_EQ(longer.err.find("negative"), std::string::npos) << longer.err;
        EXPECT_NE(longer.err.find("never connected"), std::string::npos) << longer.err;
    }
    // --jsonl naming a folder names the reason.
    std::filesystem::create_directory(dir.file("folder"));
    const CliRun folder = RunCli(dir, {"--text", "log.txt", "--jsonl", "folder"}, [](pid_t) {});
    EXPECT_EQ(folder.status, 1);
    EXPECT_NE(folder.err.find("folder could not be written: Is a directory"), std::string::npos) << folder.err;
}

TEST(CliLive, JsonLinesHoldTheRecordObjectsOfTheWorkspaceJsonForEveryAction) {
    TempDir dir;
    dir.write("log.txt",
              "20170517212301,PSAT>APRSON,ARISS:T#123,745,032,000,170,121,00000000\r\n"
              "20170517212302,PSAT-1>APOFF,ARISS:S#012345,10210,ABCDEFGHIJKLabcdefghijklMNOPQRSTUVWXmnopqrstuvwx!\r\n"
              "20170517212303,W3ADO-5 beacon B 007  8 44 785 247 +25\r\n"
              "20170517212304,PSAT>APRSON,ARISS:T#124,745,032,000,170,121,0000000\xD8\r\n");
    const CliRun r = RunCli(dir, {"--text", "log.txt", "--json", "all.json", "--jsonl", "all.jsonl"}, [](pid_t) {});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::ordered_json all = nlohmann::ordered_json::parse(ReadAll(dir.file("all.json")));
    const std::vector<std::string> lines = Lines(ReadAll(dir.file("all.jsonl")));
    ASSERT_EQ(lines.size(), 4u);
    std::map<std::string, std::size_t> next;
    for (const std::string& line : lines) {
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(line);
        const std::string group = record["group"];
        record.erase("group");
        // Byte for byte the record object of --json, written on one line.
        EXPECT_EQ(record.dump(), all[group][next[group]++].dump());
        EXPECT_TRUE(line.ends_with(",\"group\":\"" + group + "\"}")) << line;
    }
    EXPECT_EQ(next, (std::map<std::string, std::size_t>{{"cpu", 1}, {"health", 2}, {"psk", 1}}));
}

TEST(CliLive, MalformedTargetsAreUsageErrors) {
    TempDir dir;
    for (const char* target : {"localhost", "localhost:0", "localhost:99999", ":8001"}) {
        const CliRun r = RunCli(dir, {"--tnc", target}, [](pid_t) {});
        EXPECT_EQ(r.status, 2) << target;
        EXPECT_NE(r.err.find("expected HOST:PORT"), std::string::npos) << r.err;
    }
}

}  // namespace
