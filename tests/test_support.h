// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the unit tests: a recording platform, temporary files,
// AX.25 frames, the records of a workspace and programs run as a shell would.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/store/workspace.h"
#include "files/json_export.h"
#include "tests/recording_platform.h"

namespace kavrell::test {

// Gives `r` the time of a time text, "2017/05/20 14:00:07[.250] UTC"; a text
// that names none stays the record's partial time.
inline void SetTime(RecordView& r, std::string_view text) {
    r.time = UtcFromTimeText(text);
    r.partialTime = r.time ? std::string_view{} : text;
}

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("kavrell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path() const { return m_path.string(); }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

    // Writes the bytes unchanged and returns the file's path.
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every record of the workspace as its JSON line, group by group.
inline std::vector<std::string> AllRecords(const Workspace& ws) {
    std::vector<std::string> out;
    for (const ChannelGroup g : kRecordGroups)
        for (int n = 1; n <= ws.store(g).count(); ++n) out.push_back(RecordJsonLine(ws.store(g), n));
    return out;
}

inline std::vector<std::string> RawLines(const Workspace& ws) {
    std::vector<std::string> out;
    for (int i = 0; i < ws.RawLineList.count(); ++i) out.emplace_back(ws.RawLineList.at(i));
    return out;
}

// Bytes of a text of hex digits ("82A0…").
inline std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

inline std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// One AX.25 address of "CALL-n", with a trailing "*" for the
// has-been-repeated bit; `last` sets the end-of-address bit.
inline std::string Ax25AddressBytes(std::string call, bool last) {
    bool repeated = false;
    if (!call.empty() && call.back() == '*') {
        repeated = true;
        call.pop_back();
    }
    int ssid = 0;
    if (const auto dash = call.find('-'); dash != std::string::npos) {
        ssid = std::stoi(call.substr(dash + 1));
        call.resize(dash);
    }
    call.resize(6, ' ');
    std::string out;
    for (const char c : call) out += static_cast<char>(c << 1);
    out += static_cast<char>((repeated ? 0x80 : 0) | 0x60 | ssid << 1 | (last ? 1 : 0));
    return out;
}

// An AX.25 UI frame (control 03, protocol F0) with these addresses:
// destination, source, digipeaters.
inline std::string Ax25FrameBytes(const std::vector<std::string>& calls, std::string_view info) {
    std::string out;
    for (std::size_t i = 0; i < calls.size(); ++i) out += Ax25AddressBytes(calls[i], i + 1 == calls.size());
    return out.append("\x03\xF0").append(info);
}

// One run of a program as a child process, with the signal handling a shell
// gives it (SIGXFSZ and SIGPIPE kill), whatever the test process set.
struct ProgramRun {
    int status = -1;  // exit status; -1 when killed by a signal
    int signal = 0;   // the signal that killed it
    std::string out;
    std::string err;
};

enum class StandardOutput { File, Full, Closed };

struct ProgramOptions {
    std::string folder;  // the working folder; stdout and stderr are kept there
    rlim_t fileSizeLimit = RLIM_INFINITY;
    rlim_t addressSpaceLimit = RLIM_INFINITY;  // RLIMIT_AS: allocations beyond it fail
    StandardOutput standardOutput = StandardOutput::File;
};

inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const ProgramOptions& options) {
    const std::string out = options.folder + "/.stdout", err = options.folder + "/.stderr";
    // Everything the child needs is made before the fork: it only makes system calls.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::string locale = "LC_ALL=C";
    std::vector<char*> env{locale.data()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).substr(0, 7) != "LC_ALL=") env.push_back(*e);
    env.push_back(nullptr);
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    const rlimit addressSpace{options.addressSpaceLimit, options.addressSpaceLimit};
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        std::signal(SIGPIPE, SIG_DFL);
        if (::chdir(options.folder.c_str()) != 0) ::_exit(126);
        ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        switch (options.standardOutput) {
        case StandardOutput::File: ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1); break;
        case StandardOutput::Full: ::dup2(::open("/dev/full", O_WRONLY), 1); break;
        case StandardOutput::Closed: ::close(1); break;
        }
        if (options.fileSizeLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
        if (options.addressSpaceLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_AS, &addressSpace);
        ::execve(program.c_str(), argv.data(), env.data());
        ::_exit(127);
    }
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    ProgramRun run;
    if (WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) run.signal = WTERMSIG(raw);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

}  // namespace kavrell::test
