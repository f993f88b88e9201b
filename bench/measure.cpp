// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a command several times and prints the shortest wall time in
// seconds, the largest peak resident memory in KiB and the median wall time:
//   measure RUNS COMMAND [ARG...]
// Output: "<seconds> <kib> <median seconds>". The command's own output goes
// to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure RUNS COMMAND [ARG...]\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<double> times;
    long peakKib = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "measure: %s failed\n", argv[2]);
            return 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        times.push_back(seconds);
        if (usage.ru_maxrss > peakKib) peakKib = usage.ru_maxrss;
    }
    if (times.empty()) return 2;
    std::sort(times.begin(), times.end());
    std::printf("%.4f %ld %.4f\n", times.front(), peakKib, times[times.size() / 2]);
    return 0;
}
