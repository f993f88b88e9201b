// SPDX-License-Identifier: GPL-3.0-or-later
// The window's follow mode under a steady stream of frames: a TNC played by
// a thread of this program sends RATE frames a second for SECONDS seconds;
// the window decodes, follows, records and draws them. Prints the longest
// step of the event loop, in ms.
//   kavrell-live-ui-bench SECONDS RATE
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "core/read/kiss_deframer.h"
#include "ui/main/form1.h"
#include "ui/kit/window_platform.h"

namespace {

// KISS data frames of PSAT's health and CPU telemetry, as a station hears them.
std::vector<std::string> Frames() {
    std::string header;
    for (const char* call : {"APRSON", "PSAT  ", "ARISS "}) {
        for (int i = 0; i < 6; ++i) header.push_back(static_cast<char>(call[i] << 1));
        header.push_back(static_cast<char>(0x60));
    }
    header.back() = static_cast<char>(0x61);
    header.append("\x03\xF0");
    std::vector<std::string> frames;
    for (int i = 0; i < 100; ++i) {
        char info[128];
        if (i % 5 == 4) {
            std::snprintf(info, sizeof info, "S#%04d%02d,10210,ABCDEFGHIJKLabcdefghijklMNOPQRSTUVWXmnopqrstuvwx!",
                          4000 + i, i % 60);
        } else {
            std::snprintf(info, sizeof info, "T#%03d,%03d,048,160,185,125,00100100", i, 790 + i % 60);
        }
        std::string frame;
        kavrell::AppendKissFrame(frame, std::string(1, '\0') + header + info);
        frames.push_back(frame);
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    const int rate = argc > 2 ? std::atoi(argv[2]) : 1000;

    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(server, 1) != 0) return 1;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&a), &size);

    const long total = static_cast<long>(seconds * rate);
    kavrell::Workspace ws;
    kavrell::ui::WindowPlatform platform;
    kavrell::ui::Form1 form(ws, platform);
    QTemporaryDir folder;
    form.setExportFolder(folder.path());
    form.show();

    // The longest step of the event loop while the frames arrive, seen as
    // the lateness of a heartbeat timer: a step of d ms delays the next beat
    // by up to d ms.
    constexpr int kBeatMs = 5;
    QElapsedTimer clock;
    clock.start();
    qint64 lastBeat = 0, longest = 0, beats = 0, over50 = 0;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 t = clock.nsecsElapsed();
        const qint64 late = t - lastBeat - kBeatMs * 1'000'000;
        lastBeat = t;
        ++beats;
        longest = std::max(longest, late);
        if (late > 50'000'000) ++over50;
    });
    lastBeat = clock.nsecsElapsed();
    heartbeat.start(kBeatMs);

    // The meter checks itself first: one step made to last 60 ms must show.
    QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(60)); });
    QTimer::singleShot(100, &app, &QApplication::quit);
    QApplication::exec();
    if (longest < 50'000'000) {
        std::fprintf(stderr, "the event loop's steps cannot be measured here\n");
        return 1;
    }
    longest = beats = over50 = 0;

    std::atomic<bool> done{false};
    std::thread tnc([&] {
        const int fd = ::accept(server, nullptr, nullptr);
        const std::vector<std::string> frames = Frames();
        const auto start = std::chrono::steady_clock::now();
        for (long i = 0; i < total; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / rate));
            const std::string& f = frames[static_cast<std::size_t>(i) % frames.size()];
            if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) <= 0) break;
        }
        done = true;
        ::close(fd);
    });

    kavrell::TncTarget target;
    target.host = QStringLiteral("127.0.0.1");
    target.port = ntohs(a.sin_port);
    form.ConnectToTnc(target);
    QTimer finish;
    QObject::connect(&finish, &QTimer::timeout, [&] {
        if (done && ws.HealthCount() + ws.CpuCount() >= total) app.quit();
    });
    finish.start(100);
    QTimer::singleShot(static_cast<int>(seconds * 1000) + 30000, &app, &QApplication::quit);
    clock.restart();
    lastBeat = 0;
    QApplication::exec();
    tnc.join();
    ::close(server);

    std::printf("live_frames %d\n", ws.HealthCount() + ws.CpuCount());
    std::printf("live_seconds %.1f\n", clock.elapsed() / 1000.0);
    std::printf("live_heartbeats %lld\n", static_cast<long long>(beats));
    std::printf("live_longest_step_ms %.1f\n", longest / 1e6);
    std::printf("live_steps_over_50ms %lld\n", static_cast<long long>(over50));
    return 0;
}
