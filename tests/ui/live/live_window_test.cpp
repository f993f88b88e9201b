// SPDX-License-Identifier: GPL-3.0-or-later
// The main window during a live session: connect, frames shown as they
// arrive, the browser that follows from the last record and stays elsewhere,
// the history chart that grows, frames held during a load, status texts
// without message boxes, and the recording read back to the same records.
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "tests/ax25_frames.h"
#include "tests/test_support.h"
#include "core/read/loaders.h"
#include "files/jsonl_export.h"
#include "tests/ui/gui_support.h"
#include "ui/live/connect_dialog.h"
#include "ui/live/live_input.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;
using kavrell::test::AllRecords;
using kavrell::test::KissData;
using kavrell::test::PsatCpu;
using kavrell::test::PsatHealth;

namespace {

constexpr std::int64_t kT0 = 1495056180123;  // 2017-05-17 21:23:00.123 UTC

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
QString T(int n) { return QStringLiteral("T#%1,829,072,934,825,409,00011000").arg(100 + n); }

// A window connected to a TNC played by the test, with its own export folder and clock.
struct LiveWindow : Window {
    QTemporaryDir folder;
    QTcpServer tnc;
    QTcpSocket* peer = nullptr;
    std::int64_t now = kT0;

    bool connect() {
        form.setExportFolder(folder.path());
        form.liveInput().setClock([this] { return now; });
        if (!tnc.listen(QHostAddress::LocalHost)) return false;
        TncTarget t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = tnc.serverPort();
        form.ConnectToTnc(t);
        if (!QTest::qWaitFor([this] { return tnc.hasPendingConnections(); }, 5000)) return false;
        peer = tnc.nextPendingConnection();
        return peer != nullptr;
    }
    QString name() const { return QStringLiteral("127.0.0.1:%1").arg(tnc.serverPort()); }
    // Sends health frames first..last, a second apart, and waits until shown.
    void sendHealth(int first, int last) {
        const int before = ws.HealthCount();
        for (int n = first; n <= last; ++n) {
            peer->write(Bytes(KissData(PsatHealth(n))));
            peer->flush();
            QTRY_COMPARE(ws.HealthCount(), before + n - first + 1);
            now += 1000;
        }
    }
};

}  // namespace

class LiveWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Settings under the test location, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Kavrell"));
        QCoreApplication::setApplicationName(QStringLiteral("KavrellLiveWindowTest"));
        QVERIFY(QSettings().fileName().contains(QLatin1String(".qttest")));
        QSettings().clear();
    }

    void connectCommandsFollowTheLoadCommands() {
        Window w;
        QStringList names;
        for (const QAction* a : w.get<QMenu>("MnuFile")->actions()) names << a->objectName();
        const qsizetype connect = names.indexOf(QStringLiteral("MnuConnectTnc"));
        QVERIFY(connect > names.indexOf(QStringLiteral("MenuTextFileOpen")));
        QCOMPARE(names.value(connect + 1), QStringLiteral("MnuDisconnectTnc"));
        QVERIFY(connect < names.indexOf(QStringLiteral("MenuFileExit")));
        QCOMPARE(w.action("MnuConnectTnc")->text(), QStringLiteral("&Connect to TNC\u2026"));
        QCOMPARE(w.action("MnuDisconnectTnc")->text(), QStringLiteral("&Disconnect"));
        QVERIFY(!w.action("MnuDisconnectTnc")->isEnabled());
    }

    void dialogStartsWithTheDefaultsAndRemembersTheChoice() {
        QSettings().clear();
        const TncTarget defaults = RememberedTncTarget();
        QCOMPARE(defaults.kind, TncTarget::Kind::Tcp);
        QCOMPARE(defaults.name(), QStringLiteral("localhost:8001"));
        QCOMPARE(defaults.baudRate, 9600);
        {
            ConnectDialog dialog(defaults);
            QVERIFY(!dialog.findChild<QComboBox*>(QStringLiteral("device"))->isEnabled());
            dialog.findChild<QRadioButton*>(QStringLiteral("serial"))->setChecked(true);
            dialog.findChild<QComboBox*>(QStringLiteral("device"))->setCurrentText(QStringLiteral("/dev/ttyUSB0"));
            dialog.findChild<QComboBox*>(QStringLiteral("baud"))->setCurrentText(QStringLiteral("38400"));
            QVERIFY(dialog.findChild<QComboBox*>(QStringLiteral("device"))->isEnabled());
            RememberTncTarget(dialog.target());
        }
        const TncTarget remembered = RememberedTncTarget();
        QCOMPARE(remembered.kind, TncTarget::Kind::Serial);
        QCOMPARE(remembered.name(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(remembered.baudRate, 38400);
        QCOMPARE(remembered.port, quint16{8001});
        QSettings().clear();
    }

    void browserFollowsFromTheLastRecordAndStaysElsewhere() {
        LiveWindow w;
        QVERIFY(w.connect());
        QTRY_VERIFY(w.text("Label2").startsWith(QStringLiteral("Connected to ") + w.name()));
        QVERIFY(w.action("MnuDisconnectTnc")->isEnabled());

        // The first frames of a fresh window: the refresh after a load shows them.
        w.sendHealth(1, 3);
        QCOMPARE(w.ws.SelectedChannel, Channel::BatteryVolts);
        QCOMPARE(w.position(), 3);
        QCOMPARE(w.text("Label9"), QStringLiteral("3/3"));
        QCOMPARE(w.text("Label1"), T(3));
        QCOMPARE(w.text("Label6"), QStringLiteral("2017/05/17 21:23:02 UTC"));

        // The user looks at record 2: new frames leave it there.
        w.setPosition(2);
        w.sendHealth(4, 5);
        QCOMPARE(w.position(), 2);
        QCOMPARE(w.text("Label1"), T(2));
        QCOMPARE(w.text("Label9"), QStringLiteral("2/5"));
        QCOMPARE(w.ws.SelectedChannel, Channel::BatteryVolts);

        // Back on the last record: it follows again.
        w.setPosition(5);
        w.sendHealth(6, 6);
        QCOMPARE(w.position(), 6);
        QCOMPARE(w.text("Label1"), T(6));
        QCOMPARE(w.text("Label9"), QStringLiteral("6/6"));

        // The history chart grows to every record, without a new drawing.
        Chart* history = w.chart("MSChart1");
        QTRY_COMPARE(history->rowCount(), 6);
        QCOMPARE(history->rowLabel(6), QStringLiteral("21:23:05"));
        QCOMPARE(history->cell(6, 1), std::optional<double>(w.ws.HealthRecords.value(6, Channel::BatteryVolts)));

        // A frame of another group leaves the Health browser as it is.
        w.peer->write(Bytes(KissData(PsatCpu())));
        QTRY_COMPARE(w.ws.CpuCount(), 1);
        QCOMPARE(w.position(), 6);
        QCOMPARE(w.text("Label9"), QStringLiteral("6/6"));

        w.action("MnuDisconnectTnc")->trigger();
        QCOMPARE(w.text("Label2"), QStringLiteral("Disconnected"));
        QVERIFY(!w.action("MnuDisconnectTnc")->isEnabled());
        QVERIFY(w.platform.messages.empty());

        // The recording reads back to the same records and times.
        const QString recording = QDir(w.folder.path()).filePath(QStringLiteral("psat_live_20170517.kss"));
        QVERIFY(QFile::exists(recording));
        Workspace back;
        WindowPlatform platform;
        RunKissBatch(back, platform, {NativePath(recording)});
        QCOMPARE(AllRecords(back), AllRecords(w.ws));
    }

    void framesArrivingDuringALoadFollowItsRecords() {
        LiveWindow w;
        QVERIFY(w.connect());
        w.sendHealth(1, 2);
        // A load runs: frames are held until it ends.
        w.form.liveInput().setHeld(true);
        w.peer->write(Bytes(KissData(PsatHealth(3)) + KissData(PsatHealth(4))));
        QTRY_COMPARE(w.form.liveInput().session().queued(), std::size_t{2});
        QCOMPARE(w.ws.HealthCount(), 2);
        // The paste load resets the counts; the session's records stay: its
        // frames so far, then the held ones, come after the load's records.
        w.paste(Lines(2, HealthLine));
        QCOMPARE(w.ws.HealthCount(), 6);
        for (int i = 1; i <= 4; ++i) QCOMPARE(ToQString(w.ws.HealthRecords.frameText(2 + i)), T(i));
        QCOMPARE(w.ws.RawLineList.count(), 6);  // each frame's line once, and the box's
        // The load's refresh left the browser on record 1 (its Psk step has
        // no record); the frames that follow do not move it from there.
        QCOMPARE(w.position(), 1);
        QCOMPARE(w.text("Label9"), QStringLiteral("1/6"));
        // and later frames are appended.
        w.sendHealth(5, 5);
        QCOMPARE(w.ws.HealthCount(), 7);
    }

    // A double click on the paste box during a session empties the box; the
    // session's records stay in the window.
    void doubleClickOnThePasteBoxKeepsTheSessionsRecords() {
        LiveWindow w;
        QVERIFY(w.connect());
        w.sendHealth(1, 3);
        auto* box = w.get<QPlainTextEdit>("Text1");
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
        QCOMPARE(w.ws.HealthCount(), 3);
        QCOMPARE(w.text("Label15"), QStringLiteral("T: 3 | S: 0 | PSK: 0"));
        QTRY_COMPARE(w.chart("MSChart1")->rowCount(), 3);
    }

    void connectionTroubleIsShownInTheStatusLineOnly() {
        Window w;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir folder;
        w.form.setExportFolder(folder.path());
        TncTarget t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = port;
        w.form.ConnectToTnc(t);
        QTRY_VERIFY(w.text("Label2").startsWith(
            QStringLiteral("127.0.0.1:%1: connection refused, trying again in 5 s").arg(port)));
        QVERIFY(w.platform.messages.empty());
        w.form.DisconnectTnc();
        QCOMPARE(w.text("Label2"), QStringLiteral("Disconnected"));
    }

    // The wait before the next try counts down in the status line, which
    // names the time of the try, and in the title; "Connect to TNC…" while
    // waiting tries at once.
    void theWaitForTheNextTryCountsDown() {
        Window w;
        QTemporaryDir folder;
        w.form.setExportFolder(folder.path());
        QTcpServer tnc;
        QVERIFY(tnc.listen(QHostAddress::LocalHost));
        const quint16 port = tnc.serverPort();
        tnc.close();
        TncTarget t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = port;
        w.form.ConnectToTnc(t);
        const QString refused = QStringLiteral("127.0.0.1:%1: connection refused, trying again in %2 s (at %3)");
        QTRY_VERIFY(w.text("Label2").startsWith(QStringLiteral("127.0.0.1:%1: connection refused").arg(port)));
        const QRegularExpression form(
            QStringLiteral(R"(^127\.0\.0\.1:%1: connection refused, trying again in 5 s \(at (\d\d:\d\d:\d\d)\)$)")
                .arg(port));
        const QRegularExpressionMatch first = form.match(w.text("Label2"));
        QVERIFY2(first.hasMatch(), qPrintable(w.text("Label2")));
        const QString at = first.captured(1);
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell \u2014 retrying in 5 s"));
        QTRY_COMPARE_WITH_TIMEOUT(w.text("Label2"), refused.arg(port).arg(4).arg(at), 3000);
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell \u2014 retrying in 4 s"));
        QTRY_COMPARE_WITH_TIMEOUT(w.text("Label2"), refused.arg(port).arg(3).arg(at), 3000);
        QVERIFY(w.platform.messages.empty());

        // The TNC is back; connecting again does not wait for the 3 s left.
        QVERIFY(tnc.listen(QHostAddress::LocalHost, port));
        QElapsedTimer took;
        took.start();
        w.form.ConnectToTnc(t);
        QTRY_VERIFY_WITH_TIMEOUT(w.text("Label2").startsWith(QStringLiteral("Connected to 127.0.0.1:%1").arg(port)),
                                 2000);
        QVERIFY(took.elapsed() < 2000);
        w.form.DisconnectTnc();
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
    }

    // The title carries the session's state, also at a scale where the
    // status line is out of view; connected, the status line names the
    // recording's full path.
    void theTitleCarriesTheSessionAndTheStatusTheRecording() {
        LiveWindow w;
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        QVERIFY(w.connect());
        QTRY_COMPARE(w.form.windowTitle(), QStringLiteral("Kavrell \u2014 live, ") + w.name());
        const QString recording =
            QFileInfo(w.folder.path()).absoluteFilePath() + QStringLiteral("/psat_live_20170517.kss");
        QCOMPARE(w.text("Label2"), QStringLiteral("Connected to %1, recording into %2").arg(w.name(), recording));
        // A file load shows its progress there and gives the state back.
        w.platform.textFile = QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.log");
        w.form.OpenTextFile();
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell \u2014 live, ") + w.name());
        w.form.DisconnectTnc();
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
    }

    // Frames are held while a file is read, not while its dialog is open:
    // one that arrives meanwhile is shown at once.
    void framesArrivingWhileAFileDialogIsOpenAreShown() {
        LiveWindow w;
        QVERIFY(w.connect());
        w.sendHealth(1, 1);
        bool shownDuringDialog = false;
        w.platform.whileTextDialogOpen = [&] {
            w.peer->write(Bytes(KissData(PsatHealth(2))));
            w.peer->flush();
            shownDuringDialog = QTest::qWaitFor([&] { return w.text("Label9") == QStringLiteral("2/2"); }, 3000);
        };
        w.form.OpenTextFile();  // cancelled
        QVERIFY(shownDuringDialog);
        QCOMPARE(w.text("Label1"), T(2));
        QVERIFY(!w.form.liveInput().session().held());
    }

    // Running out of memory while a frame is decoded ends the session, not
    // the program: the records before stay and the status line says so.
    void runningOutOfMemoryEndsTheSessionAndKeepsTheRecords() {
        LiveWindow w;
        QVERIFY(w.connect());
        w.sendHealth(1, 2);
        w.ws.RecordStored = [](ChannelGroup, int) { throw std::bad_alloc(); };
        w.peer->write(Bytes(KissData(PsatHealth(3))));
        QTRY_COMPARE(w.text("Label2"),
                     QStringLiteral("Out of memory: the live session ended; what was decoded before stays"));
        QVERIFY(!w.form.liveInput().isActive());
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        QCOMPARE(ToQString(w.ws.HealthRecords.frameText(2)), T(2));
        QVERIFY(w.platform.messages.empty());
        w.ws.RecordStored = {};
    }

    void aRecordingThatCannotBeWrittenIsReportedOnceAndDecodingGoesOn() {
        LiveWindow w;
        QVERIFY(w.connect());
        // The export folder disappears under the running session.
        QVERIFY(w.folder.remove());
        w.sendHealth(1, 1);
        QVERIFY(w.text("Label2").startsWith(QStringLiteral("Cannot write the recording ")));
        w.ws.StatusLine = "something else";
        w.sendHealth(2, 2);
        QCOMPARE(w.ws.StatusLine, std::string("something else"));
        QVERIFY(w.platform.messages.empty());
    }
};

QTEST_MAIN(LiveWindowTest)
#include "live_window_test.moc"
