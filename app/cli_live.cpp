// SPDX-License-Identifier: GPL-3.0-or-later
// The live session of kavrell-cli: the window's TNC connection and live
// session under a plain event loop, ended by the peer, by --for or by a
// signal, so that Ctrl+C still writes the exports.
#include "app/cli_live.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <pthread.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <new>

#include "core/read/loaders.h"
#include "files/output/open_descriptor.h"
#include "tnc/tnc_connection.h"

namespace kavrell {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;
pthread_t g_sessionThread;

// A signal that reached another thread (the system picks any) is passed on
// to the session's thread, where it interrupts a write that waits for a
// reader: that write must see it.
bool passedOn(int signal) {
    if (pthread_equal(pthread_self(), g_sessionThread)) return false;
    pthread_kill(g_sessionThread, signal);
    return true;
}

extern "C" void requestStop(int signal) {
    if (passedOn(signal)) return;
    g_stopRequested = 1;
    StopBlockedWrites();
    // Once a second after, in case the signal came just before a write began
    // to wait: that write is interrupted too.
    alarm(1);
}

extern "C" void interruptWrite(int signal) {
    if (passedOn(signal)) return;
    if (WritesStopped()) alarm(1);
}

// SIGINT and SIGTERM end the session instead of the program while it runs,
// within a second whatever a reader of an output does. Handlers without
// SA_RESTART: a write waiting for a reader is interrupted and given up.
class StopOnSignals {
public:
    StopOnSignals() {
        g_stopRequested = 0;
        g_sessionThread = pthread_self();
        AllowWrites();
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
        action.sa_handler = interruptWrite;
        sigaction(SIGALRM, &action, &m_oldAlarm);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
        alarm(0);
        sigaction(SIGALRM, &m_oldAlarm, nullptr);
        // The outputs written after the session (--json, the exports) are
        // written whole again.
        AllowWrites();
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldAlarm {};
};

std::optional<TncTarget> targetOf(const std::string& text, bool serial) {
    const QString q = QString::fromLocal8Bit(text);
    return serial ? TncTarget::serial(q) : TncTarget::tcp(q);
}

// How often the loop looks for a signal, the end of the time and a failed output.
constexpr int kCheckIntervalMs = 50;

}  // namespace

std::string TncTargetProblem(const std::string& text, bool serial) {
    if (targetOf(text, serial)) return {};
    return (serial ? "expected DEVICE[:BAUD], got " : "expected HOST:PORT (a port from 1 to 65535), got ") + text;
}

std::string SessionSecondsProblem(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    const bool number = !text.empty() && end == text.c_str() + text.size();
    if (number && std::isfinite(seconds) && seconds > 0 && seconds <= kLongestSessionSeconds) return {};
    return "expected a number of seconds above 0 and at most 366 days (31622400), got " + text;
}

bool RunLiveSession(Workspace& ws, const LiveOptions& options) {
    const std::optional<TncTarget> target = targetOf(options.target, options.serial);
    if (!target) {
        std::cerr << (options.serial ? "--tnc-serial: expected DEVICE[:BAUD], got " : "--tnc: expected HOST:PORT, got ")
                  << options.target << '\n';
        return false;
    }

    int argc = 1;
    char name[] = "kavrell-cli";
    char* argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance()) app.emplace(argc, argv);

    LiveSession session(ws);
    bool recordingFailed = false;
    session.setRecording(options.recording, [&recordingFailed](const std::string& error) {
        std::cerr << "Recording: " << error << '\n';
        recordingFailed = true;
    });
    TncConnection tnc;
    tnc.setRetrying(options.forSeconds.has_value());
    QEventLoop loop;
    bool refused = false;
    bool everConnected = false;
    QObject::connect(&tnc, &TncConnection::connected, &loop, [&session, &everConnected] {
        everConnected = true;
        session.restart();
    });
    bool outOfMemory = false;
    QObject::connect(&tnc, &TncConnection::received, &loop, [&](const QByteArray& bytes) {
        // An exception must not cross Qt's event loop: the session ends
        // with what it decoded, and the outputs are written.
        try {
            session.feed({bytes.constData(), std::size_t(bytes.size())});
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            loop.quit();
        }
    });
    QObject::connect(&tnc, &TncConnection::statusChanged, &loop, [&options](const QString& status) {
        if (!options.quiet) std::cerr << status.toLocal8Bit().constData() << '\n';
    });
    QObject::connect(&tnc, &TncConnection::ended, &loop, [&](bool wasConnected) {
        refused = !wasConnected;
        loop.quit();
    });

    // The time is measured here rather than by a single-shot timer, whose
    // milliseconds would not hold 366 days in an int.
    const StopOnSignals stopOnSignals;
    QElapsedTimer running;
    running.start();
    const qint64 forMs = options.forSeconds ? static_cast<qint64>(std::ceil(*options.forSeconds * 1000)) : -1;
    bool outputFailed = false;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        outputFailed = options.outputFailed && options.outputFailed();
        if (g_stopRequested || outputFailed || (forMs >= 0 && running.elapsed() >= forMs)) loop.quit();
    });
    check.start(kCheckIntervalMs);

    tnc.open(*target);
    if (tnc.isActive()) loop.exec();
    if (tnc.isActive()) tnc.close();
    UpdateTimeSpan(ws);
    if (refused && options.quiet) std::cerr << tnc.status().toLocal8Bit().constData() << '\n';
    // A session that was tried again until its time was over and never got
    // a connection stored nothing: that is a failure, said in one line.
    if (outOfMemory) std::cerr << "Out of memory: the live session ended; what was decoded before stays\n";
    if (!everConnected && !refused && !outputFailed)
        std::cerr << target->name().toLocal8Bit().constData() << ": never connected\n";
    return everConnected && !recordingFailed && !outputFailed && !outOfMemory;
}

}  // namespace kavrell
