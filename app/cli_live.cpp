// The live session of kavrell-cli: the window's TNC connection and live
// session under a plain event loop, ended by the peer, by --for or by a
// signal, so that Ctrl+C still writes the exports.
#include "cli_live.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <iostream>

#include "core/loaders.h"
#include "tnc/tnc_connection.h"

namespace kavrell {

namespace {

volatile std::sig_atomic_t g_stopRequested = 0;

extern "C" void requestStop(int) { g_stopRequested = 1; }

// SIGINT and SIGTERM end the session instead of the program while it runs.
class StopOnSignals {
public:
    StopOnSignals() {
        g_stopRequested = 0;
        struct sigaction action {};
        action.sa_handler = requestStop;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_oldInt);
        sigaction(SIGTERM, &action, &m_oldTerm);
    }
    ~StopOnSignals() {
        sigaction(SIGINT, &m_oldInt, nullptr);
        sigaction(SIGTERM, &m_oldTerm, nullptr);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

}  // namespace

bool RunLiveSession(Workspace& ws, const LiveOptions& options) {
    const QString text = QString::fromLocal8Bit(options.target);
    const std::optional<TncTarget> target = options.serial ? TncTarget::serial(text) : TncTarget::tcp(text);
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
    session.setRecording(options.recording, [](const std::string& error) {
        std::cerr << "Recording: " << error << '\n';
    });
    TncConnection tnc;
    tnc.setRetrying(options.forSeconds.has_value());
    QEventLoop loop;
    bool refused = false;
    QObject::connect(&tnc, &TncConnection::connected, &loop, [&session] { session.restart(); });
    QObject::connect(&tnc, &TncConnection::received, &loop,
                     [&session](const QByteArray& bytes) { session.feed({bytes.constData(), std::size_t(bytes.size())}); });
    QObject::connect(&tnc, &TncConnection::statusChanged, &loop, [&options](const QString& status) {
        if (!options.quiet) std::cerr << status.toLocal8Bit().constData() << '\n';
    });
    QObject::connect(&tnc, &TncConnection::ended, &loop, [&](bool wasConnected) {
        refused = !wasConnected;
        loop.quit();
    });

    const StopOnSignals stopOnSignals;
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&loop] {
        if (g_stopRequested) loop.quit();
    });
    stopCheck.start(50);
    QTimer timeUp;
    timeUp.setSingleShot(true);
    QObject::connect(&timeUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (options.forSeconds) timeUp.start(static_cast<int>(*options.forSeconds * 1000));

    tnc.open(*target);
    if (tnc.isActive()) loop.exec();
    if (tnc.isActive()) tnc.close();
    UpdateTimeSpan(ws);
    if (refused && options.quiet) std::cerr << tnc.status().toLocal8Bit().constData() << '\n';
    return !refused;
}

}  // namespace kavrell
