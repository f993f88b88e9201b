// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window during a live session for the README: a TNC
// played in process (on localhost:8001 when free, Dire Wolf's port) sends a
// pass of PSAT frames, 20 s apart, that the window shows as they arrive.
//   kavrell-render-live OUTPUT.png
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen).
#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

#include "tests/ax25_frames.h"
#include "ui/charts/chart.h"
#include "ui/main/form1.h"
#include "ui/live/live_input.h"
#include "ui/kit/window_platform.h"

using namespace kavrell;

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// Health frame n of the pass: the battery charging in the sun, the -Z side
// near -25 C, the +Z side near -3 C, the core near -2 C.
std::string Health(int n) {
    char info[64];
    std::snprintf(info, sizeof info, "T#%03d,%03d,%03d,%03d,%03d,%03d,00011000", n % 1000,
                  static_cast<int>(830 + 25 * std::sin(n / 9.0) + n / 3), 40 + n % 17, 920 + n % 9, 820 + n % 5,
                  860 + n % 5);
    return test::UiFrame("PSAT", "APRSON", {"ARISS"}, info);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavrell-render-live OUTPUT.png\n");
        return 2;
    }
    QTcpServer tnc;
    if (!tnc.listen(QHostAddress::LocalHost, 8001) && !tnc.listen(QHostAddress::LocalHost)) return 1;

    Workspace ws;
    ui::WindowPlatform platform;
    ui::Form1 window(ws, platform);
    QTemporaryDir recordings;
    window.setExportFolder(recordings.path());
    std::int64_t now = 1495056180123;  // 2017-05-17 21:23:00.123 UTC
    window.liveInput().setClock([&now] { return now; });
    window.show();
    TncTarget target;
    target.port = tnc.serverPort();
    window.ConnectToTnc(target);
    // The host name is looked up and connected from the event loop.
    QElapsedTimer waiting;
    waiting.start();
    while (!tnc.hasPendingConnections() && waiting.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!tnc.hasPendingConnections()) return 1;
    QTcpSocket* peer = tnc.nextPendingConnection();
    Settle();

    for (int n = 1; n <= 40; ++n) {
        peer->write(QByteArray::fromStdString(test::KissData(Health(n))));
        if (n % 8 == 0) peer->write(QByteArray::fromStdString(test::KissData(test::PsatCpu())));
        peer->flush();
        while (ws.HealthCount() < n) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        now += 20000;
    }
    Settle();
    // The history chart's next drawing, and the time span, which looks at
    // the new raw lines once a second.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 1200) QApplication::processEvents(QEventLoop::AllEvents, 50);
    Settle();
    for (auto* chart : window.findChildren<ui::Chart*>()) chart->render();
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
