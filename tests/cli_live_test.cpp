// kavrell-cli's live session run as a program against a TNC played by the
// test: frames as they arrive, the recording, JSON lines, the end by the
// peer, by --for or by SIGINT, and a refused connection.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ax25_frames.h"
#include "core/loaders.h"
#include "files/jsonl_export.h"
#include "test_support.h"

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
        // The value-initialised address leaves sin_port at 0, so bind lets the kernel pick a free
        // loopback port, and getsockname below reads that port back into `a`.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 4);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        // sin_port comes back in network byte order, so ntohs turns it into the number the tests
        // pass to --tnc.
        m_port = ntohs(a.sin_port);
    }
    // Once the descriptor is closed, nothing listens on the port any more; the refused-connection
    // test relies on this by letting a Listener go out of scope.
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }
    // Blocks until the child connects; the caller owns the returned socket and closes it, which
    // the CLI sees as the peer ending the session.
    int accept() const { return ::accept(m_fd, nullptr, nullptr); }

private:
    int m_fd = -1;
    int m_port = 0;
};

// send may write fewer bytes than asked, so the loop resends the remainder. MSG_NOSIGNAL turns a
// write to a closed peer into an error instead of SIGPIPE, and on any error the rest is dropped
// silently.
void SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// status is the exit code, or -1 when the child did not exit normally (for example, killed by a
// signal); err is everything it wrote to stderr.
struct CliRun {
    int status;
    std::string err;
};

// Runs kavrell-cli in `dir` with `args`; `during` runs while it does, given its pid.
template <class During>
CliRun RunCli(const TempDir& dir, const std::vector<std::string>& args, During during) {
    // stderr goes to a file in `dir`, so the parent can poll it while the child runs (as the
    // SIGINT test does) and read it whole afterwards.
    const std::string err = dir.file("stderr");
    const pid_t pid = ::fork();
    // In the child: chdir first so relative outputs such as rec.kss or live.jsonl land in `dir`;
    // 127 marks a child that could not start the program.
    if (pid == 0) {
        if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
        // execv wants char* rather than const char*, hence the casts; the strings stay valid
        // because the child keeps its own copy of `args` until exec.
        std::vector<char*> argv{const_cast<char*>(KAVRELL_CLI)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // Both redirections happen before exec so they carry over into the program; stdout is
        // thrown away.
        std::freopen(err.c_str(), "w", stderr);
        std::freopen("/dev/null", "w", stdout);
        ::execv(KAVRELL_CLI, argv.data());
        ::_exit(127);
    }
    // `during` runs in the parent while the child runs, playing the TNC or sending signals, and
    // waitpid only follows once it returns.
    during(pid);
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(err)};
}

// Splits on '\n' without a trailing empty piece: "a\nb\n" gives {"a","b"}. When no '\n' is left,
// end is npos, so substr takes the rest and `at` jumps to the end.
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
    // Leading junk before any FEND, a CPU frame on port 1, and a KISS command frame (type 1 on
    // port 0) that carries no packet, between data frames on port 0.
    const std::string stream = "junk" + KissData(PsatHealth(1)) + KissData(PsatCpu(), 1) + "\xC0\x01\x10\xC0" +
                               KissData(PsatPsk()) + KissData(PsatHealth(2));
    const CliRun r = RunCli(dir,
                         {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--record", "rec.kss", "--jsonl",
                          "live.jsonl", "--out", "."},
                         [&](pid_t) {
                             const int fd = tnc.accept();
                             // One byte at a time, then the rest at once.
                             for (std::size_t i = 0; i < 40; ++i) {
                                 SendAll(fd, stream.substr(i, 1));
                                 std::this_thread::sleep_for(std::chrono::milliseconds(1));
                             }
                             SendAll(fd, stream.substr(40));
                             ::close(fd);
                         });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Connected to 127.0.0.1:"), std::string::npos) << r.err;

    const std::vector<std::string> live = Lines(ReadAll(dir.file("live.jsonl")));
    // Four lines: the junk and the command frame yield nothing, while the port-1 CPU frame is
    // decoded like the others.
    ASSERT_EQ(live.size(), 4u);
    // PsatHealth(1) sends T#101 (100 + 1).
    EXPECT_NE(live[0].find("\"frame\":\"T#101,"), std::string::npos);
    EXPECT_NE(live[1].find("\"group\":\"cpu\""), std::string::npos);
    EXPECT_NE(live[2].find("\"group\":\"psk\""), std::string::npos);
    // --out "." is the child's working directory, which is `dir`.
    EXPECT_FALSE(ReadAll(dir.file("psat_telemetry.csv")).empty());

    // The recording reads back to the same records (the order of the
    // groups aside, which the stores do not keep).
    Workspace back;
    // The recording is replayed through the batch KISS path into a fresh workspace, whose stores
    // are then read group by group.
    RecordingPlatform platform(&back);
    RunKissBatch(back, platform, {dir.file("rec.kss")});
    std::vector<std::string> readBack;
    for (const ChannelGroup g : {ChannelGroup::Health, ChannelGroup::Cpu, ChannelGroup::Psk})
        for (int n = 1; n <= back.store(g).count(); ++n) {
            std::string line = RecordJsonLine(back.store(g), n);
            // Drops the last character, which must be the newline that Lines strips from the live
            // lines, for the comparison to hold.
            line.pop_back();
            readBack.push_back(line);
        }
    // Reading store by store gives both health records first, so live[3] (T#102) moves up to
    // second place.
    const std::vector<std::string> expected = {live[0], live[3], live[1], live[2]};
    EXPECT_EQ(readBack, expected);
}

TEST(CliLive, SigintEndsTheSessionWithItsOutputs) {
    TempDir dir;
    Listener tnc;
    // Declared outside the lambda so the connection stays open until the child has exited.
    int fd = -1;
    const CliRun r = RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(tnc.port()), "--json", "out.json"},
                         [&](pid_t pid) {
                             fd = tnc.accept();
                             SendAll(fd, KissData(PsatHealth(1)));
                             // The connection stays open; the operator presses Ctrl+C.
                             for (int i = 0; i < 100 && ReadAll(dir.file("stderr")).find("Connected") == std::string::npos; ++i)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                             std::this_thread::sleep_for(std::chrono::milliseconds(200));
                             ::kill(pid, SIGINT);
                         });
    ::close(fd);
    // SIGINT still ends with status 0 and writes out.json, holding the one health record.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(dir.file("out.json")).find("\"health\": 1"), std::string::npos);
}

TEST(CliLive, ARefusedConnectionIsAnErrorWithoutForAndTriedAgainWithIt) {
    TempDir dir;
    int port = 0;
    {
        // The Listener is created and destroyed in this scope, so `port` was just free and now has
        // no listener; connecting to it is refused.
        Listener closed;
        port = closed.port();
    }
    const CliRun refused = RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(port)}, [](pid_t) {});
    // Without --for, a refused connection ends the run with status 1.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("127.0.0.1:" + std::to_string(port) + ": connection refused\n"), std::string::npos)
        << refused.err;

    // With --for 0.5 the refusal is retried, but the 0.5 s session ends before the 5 s wait is
    // over, so the run ends with status 0 and "Disconnected".
    const CliRun retried = RunCli(dir, {"--tnc", "127.0.0.1:" + std::to_string(port), "--for", "0.5"}, [](pid_t) {});
    EXPECT_EQ(retried.status, 0) << retried.err;
    EXPECT_NE(retried.err.find(": connection refused, trying again in 5 s\nDisconnected\n"), std::string::npos)
        << retried.err;
}

TEST(CliLive, JsonLinesHoldTheRecordObjectsOfTheWorkspaceJsonForEveryAction) {
    TempDir dir;
    // A health line, a CPU line from PSAT-1 to APOFF, a PSK beacon line, and a health line whose
    // last byte is 0xD8.
    dir.write("log.txt",
              "20170517212301,PSAT>APRSON,ARISS:T#123,745,032,000,170,121,00000000\r\n"
              "20170517212302,PSAT-1>APOFF,ARISS:S#012345,10210,ABCDEFGHIJKLabcdefghijklMNOPQRSTUVWXmnopqrstuvwx!\r\n"
              "20170517212303,W3ADO-5 beacon B 007  8 44 785 247 +25\r\n"
              "20170517212304,PSAT>APRSON,ARISS:T#124,745,032,000,170,121,0000000\xD8\r\n");
    const CliRun r = RunCli(dir, {"--text", "log.txt", "--json", "all.json", "--jsonl", "all.jsonl"}, [](pid_t) {});
    ASSERT_EQ(r.status, 0) << r.err;
    // ordered_json keeps key order, so dump() can be compared byte for byte with the JSON-lines
    // records.
    const nlohmann::ordered_json all = nlohmann::ordered_json::parse(ReadAll(dir.file("all.json")));
    const std::vector<std::string> lines = Lines(ReadAll(dir.file("all.jsonl")));
    ASSERT_EQ(lines.size(), 4u);
    // For each group, the index of the next record expected in all[group]; JSON lines must keep
    // each group's records in the same order as the --json arrays.
    std::map<std::string, std::size_t> next;
    for (const std::string& line : lines) {
        nlohmann::ordered_json record = nlohmann::ordered_json::parse(line);
        const std::string group = record["group"];
        // "group" is removed because the --json records sit under their group key and have no such
        // field.
        record.erase("group");
        // Byte for byte the record object of --json, written on one line.
        EXPECT_EQ(record.dump(), all[group][next[group]++].dump());
        // In each JSON line, "group" must be the last key.
        EXPECT_TRUE(line.ends_with(",\"group\":\"" + group + "\"}")) << line;
    }
    // Two health records, one CPU and one PSK make up the four lines.
    EXPECT_EQ(next, (std::map<std::string, std::size_t>{{"cpu", 1}, {"health", 2}, {"psk", 1}}));
}

TEST(CliLive, MalformedTargetsAreErrors) {
    TempDir dir;
    // No port, port 0, a port above 65535, and an empty host are all rejected.
    for (const char* target : {"localhost", "localhost:0", "localhost:99999", ":8001"}) {
        const CliRun r = RunCli(dir, {"--tnc", target}, [](pid_t) {});
        EXPECT_EQ(r.status, 1) << target;
        EXPECT_NE(r.err.find("expected HOST:PORT"), std::string::npos) << r.err;
    }
}

}  // namespace
