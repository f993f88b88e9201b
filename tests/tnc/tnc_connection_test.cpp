// SPDX-License-Identifier: GPL-3.0-or-later
// The TNC connection with the live session behind it, against a TNC played
// in process: a QTcpServer that cuts the stream at every byte, sends several
// frames, junk and an oversize frame in one write, and closes a connection
// mid-frame; refused connections tried again; a serial TNC on a
// pseudo-terminal.
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/ax25_frames.h"
#include "core/read/live_session.h"
#include "tnc/tnc_connection.h"

using namespace kavrell;
using namespace kavrell::test;

namespace {

// A connection and the session it feeds, recording every status text.
struct Station {
    // The workspace the session decodes into; the tests read its records and counts back.
    Workspace ws;
    // The session's function always returns the same number, so whatever the session takes from it
    // is the same on every run.
    LiveSession session{ws, [] { return std::int64_t{1495056180123}; }};
    TncConnection tnc;
    QStringList statuses;
    // The bytes received so far. Tests wait until it equals what they sent, which shows that a
    // write has arrived in full.
    qint64 bytes = 0;

    Station() {
        // Restarting the session on each connect sits between the two halves of a frame cut by a
        // lost connection. connectionClosedMidFrame expects that head and tail give no record.
        QObject::connect(&tnc, &TncConnection::connected, [this] { session.restart(); });
        // The QByteArray is handed on as pointer and size, so any zero bytes in a KISS stream
        // reach the session.
        QObject::connect(&tnc, &TncConnection::received, [this](const QByteArray& b) {
            bytes += b.size();
            session.feed({b.constData(), static_cast<std::size_t>(b.size())});
        });
        QObject::connect(&tnc, &TncConnection::statusChanged, [this](const QString& s) { statuses << s; });
    }
    // Frame texts of the health records in store order, numbered from 1, for comparison with T(n).
    QStringList healthFrames() const {
        QStringList out;
        for (int n = 1; n <= ws.HealthCount(); ++n) out << QString::fromLatin1(ws.HealthRecords.frameText(n));
        return out;
    }
};

// A TCP target on the loopback address, where the test server listens.
TncTarget Local(quint16 port) {
    TncTarget t;
    t.host = QStringLiteral("127.0.0.1");
    t.port = port;
    return t;
}

// The size is passed explicitly, so zero bytes inside a frame are copied rather than ending the
// array.
QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

// The frame text expected from PsatHealth(n). Its sequence field is 100 + n, so T(1) reads
// "T#101,…".
QString T(int n) { return QStringLiteral("T#%1,829,072,934,825,409,00011000").arg(100 + n); }

}  // namespace

class TncConnectionTest : public QObject {
    Q_OBJECT

    QTcpServer server;

    // Returns null when no connection comes within 5 s. Callers then fail on QVERIFY(peer) instead
    // of using a null socket.
    QTcpSocket* accept() {
        // The event loop runs meanwhile: the connection tries again from it.
        if (!QTest::qWaitFor([this] { return server.hasPendingConnections(); }, 5000)) return nullptr;
        return server.nextPendingConnection();
    }

private slots:
    // Each test gets a fresh server on a free loopback port. The refused-connection tests close it
    // and keep its port number, so nothing answers there.
    void init() { QVERIFY(server.listen(QHostAddress::LocalHost)); }
    void cleanup() { server.close(); }

    // Two frames are sent again for each cut position from 1 to size - 1, so each round stores two
    // records. With an 80-byte stream that is 79 rounds, 158 records and 79 of them T(1). tooLong
    // staying 0 shows that no cut joined pieces into an oversize frame.
    void streamCutAtEveryByteGivesEveryFrame() {
        Station st;
        st.tnc.open(Local(server.serverPort()));
        QTcpSocket* peer = accept();
        QVERIFY(peer);
        QTRY_COMPARE(st.statuses.value(0), QStringLiteral("Connected to 127.0.0.1:%1").arg(server.serverPort()));
        const QByteArray stream = Bytes(KissData(PsatHealth(1)) + KissData(PsatHealth(2)));
        qint64 sent = 0;
        // Each cut on the wire on its own: the second part goes only when
        // the first has arrived.
        for (qsizetype cut = 1; cut < stream.size(); ++cut) {
            for (const QByteArray& part : {stream.left(cut), stream.mid(cut)}) {
                peer->write(part);
                sent += part.size();
                // Waiting until every byte has arrived keeps the two parts from being read
                // together, so the reader really sees the cut.
                QTRY_COMPARE(st.bytes, sent);
            }
        }
        QCOMPARE(st.ws.HealthCount(), 2 * static_cast<int>(stream.size() - 1));
        QCOMPARE(st.healthFrames().count(T(1)), static_cast<int>(stream.size() - 1));
        QCOMPARE(st.session.counts().tooLong, 0u);
    }

    // Junk before and between frames is skipped. The 600-byte frame is counted as too long and
    // stored nowhere, and the frames after it are still decoded.
    void severalFramesJunkAndAnOversizeFrameInOneWrite() {
        Station st;
        st.tnc.open(Local(server.serverPort()));
        QTcpSocket* peer = accept();
        QVERIFY(peer);
        peer->write(Bytes("junk\r\n" + KissData(PsatHealth(1)) + "more junk" + KissData(PsatHealth(2)) +
                          KissData(UiFrame("PSAT", "APRSON", {}, std::string(600, 'x'))) + KissData(PsatHealth(3)) +
                          KissData(PsatCpu()) + KissData(PsatPsk())));
        // The Psk frame is the last one written, so once it is stored the earlier frames have been
        // handled as well.
        QTRY_COMPARE(st.ws.PskCount(), 1);
        QCOMPARE(st.healthFrames(), (QStringList{T(1), T(2), T(3)}));
        QCOMPARE(st.ws.CpuCount(), 1);
        QCOMPARE(st.session.counts().tooLong, 1u);
    }

    // With a first delay of 50 ms the status text reads "0.05 s", which keeps the reconnect fast.
    void connectionClosedMidFrameIsTriedAgainAndThePartialFrameDropped() {
        Station st;
        st.tnc.setRetryDelays(50, 200);
        const QString name = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
        st.tnc.open(Local(server.serverPort()));
        QTcpSocket* first = accept();
        QVERIFY(first);
        const QByteArray frame = Bytes(KissData(PsatHealth(1)));
        // One whole frame, then only the first 15 bytes of the next one.
        first->write(Bytes(KissData(PsatHealth(9))) + frame.left(15));
        // The whole frame must be stored before the close. Otherwise the disconnect could come
        // first and the count would not show what was read.
        QTRY_COMPARE(st.ws.HealthCount(), 1);
        first->disconnectFromHost();
        QTRY_VERIFY(st.statuses.contains(
            QStringLiteral("Connection to %1 lost: closed by the TNC, trying again in 0.05 s").arg(name)));

        QTcpSocket* second = accept();
        QVERIFY(second);
        // Writing only after the second "Connected" status means the session has restarted before
        // the tail of the cut frame arrives.
        QTRY_COMPARE(st.statuses.last(), QStringLiteral("Connected to ") + name);
        // The rest of the cut frame, then a whole frame.
        second->write(frame.mid(15) + Bytes(KissData(PsatHealth(2))));
        QTRY_COMPARE(st.ws.HealthCount(), 2);
        // T(9) came from the first connection and T(2) from the second. The tail of T(1) produced
        // no record.
        QCOMPARE(st.healthFrames(), (QStringList{T(9), T(2)}));
        st.tnc.close();
        // close reports "Disconnected" at once (no QTRY is needed) and leaves the connection
        // inactive.
        QCOMPARE(st.statuses.last(), QStringLiteral("Disconnected"));
        QVERIFY(!st.tnc.isActive());
    }

    // First with the default delays: one refusal status saying "5 s", and the close ends things
    // before any retry. Then with delays of 20 and 70 ms, each wait doubles until it reaches the
    // longest: 20, 40, then 80 capped to 70, and 70 again.
    void refusedConnectionsAreTriedAgainWaitingTwiceAsLongUpToTheLongest() {
        const quint16 port = server.serverPort();
        server.close();
        const QString name = QStringLiteral("127.0.0.1:%1").arg(port);
        {
            Station st;
            st.tnc.open(Local(port));
            QTRY_COMPARE(st.statuses.value(0), name + QStringLiteral(": connection refused, trying again in 5 s"));
            st.tnc.close();
            QCOMPARE(st.statuses, (QStringList{name + QStringLiteral(": connection refused, trying again in 5 s"),
                                               QStringLiteral("Disconnected")}));
        }
        Station st;
        st.tnc.setRetryDelays(20, 70);
        st.tnc.open(Local(port));
        // Four statuses are enough to see the doubling reach the cap and stay there.
        QTRY_COMPARE(st.statuses.size(), 4);
        st.tnc.close();
        const QString refused = name + QStringLiteral(": connection refused, trying again in %1 s");
        QCOMPARE(st.statuses.mid(0, 4),
                 (QStringList{refused.arg(QStringLiteral("0.02")), refused.arg(QStringLiteral("0.04")),
                              refused.arg(QStringLiteral("0.07")), refused.arg(QStringLiteral("0.07"))}));
    }

    // With retrying off, a refusal ends the connection: ended fires once with false, and the
    // status leaves out "trying again".
    void withoutRetryingARefusedConnectionEnds() {
        const quint16 port = server.serverPort();
        server.close();
        Station st;
        st.tnc.setRetrying(false);
        QSignalSpy ended(&st.tnc, &TncConnection::ended);
        st.tnc.open(Local(port));
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).toBool(), false);
        QCOMPARE(st.statuses, QStringList{QStringLiteral("127.0.0.1:%1: connection refused").arg(port)});
        QVERIFY(!st.tnc.isActive());
    }

    // A host that drops packets: the connect is given up after 10 s instead
    // of the system's two minutes, and tried again. A listening socket whose
    // backlog is full drops the SYNs of further connections, as such a host
    // would.
    void aConnectWithoutAnAnswerIsGivenUpAfter10Seconds() {
        // The socket is bound to port 0 on loopback, so the system picks the port and getsockname
        // reads it back.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);
        // A backlog of 0, filled by the connection below, makes further connects go unanswered, as
        // the comment above describes.
        QVERIFY(::listen(listener, 0) == 0);
        socklen_t size = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0);

        const quint16 port = ntohs(a.sin_port);
        Station st;
        QElapsedTimer waited;
        waited.start();
        st.tnc.open(Local(port));
        // The give-up comes at 10 s, so the wait is allowed 20 s, twice that.
        QTRY_VERIFY_WITH_TIMEOUT(!st.statuses.isEmpty(), 20000);
        QCOMPARE(st.statuses.value(0),
                 QStringLiteral("127.0.0.1:%1: no answer within 10 s, trying again in 5 s").arg(port));
        // The elapsed time must lie between 9.5 and 15 s. On failure the message shows the
        // measured milliseconds.
        QVERIFY2(waited.elapsed() >= 9500 && waited.elapsed() < 15000, qPrintable(QString::number(waited.elapsed())));
        // After giving up, the connection waits for its next attempt rather than ending.
        QVERIFY(st.tnc.isWaiting());
        st.tnc.close();
        ::close(filler);
        ::close(listener);
    }

    // openpty gives a master and a slave end. The TNC opens the device by the returned name, and
    // the test plays the TNC by writing to the master.
    void serialTncOnAPseudoTerminal() {
        int master = -1, slave = -1;
        char name[256] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        Station st;
        // A serial target is written as device and baud rate separated by a colon.
        const std::optional<TncTarget> target = TncTarget::serial(QString::fromLatin1(name) + QStringLiteral(":9600"));
        QVERIFY(target);
        st.tnc.open(*target);
        // A plain QCOMPARE right after open: the serial target reports "Connected" before any
        // event is processed.
        QCOMPARE(st.statuses.value(0), QStringLiteral("Connected to ") + QString::fromLatin1(name));
        // Three frames in one write; only the two health frames and the one CPU frame are checked.
        const std::string stream = KissData(PsatHealth(1)) + KissData(PsatCpu(), 3) + KissData(PsatHealth(2));
        QCOMPARE(::write(master, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
        QTRY_COMPARE(st.ws.HealthCount(), 2);
        QCOMPARE(st.healthFrames(), (QStringList{T(1), T(2)}));
        QCOMPARE(st.ws.CpuCount(), 1);
        st.tnc.close();
        ::close(slave);
        ::close(master);
    }

    // TCP targets need a port, and 70000 is rejected. Brackets around an IPv6 host are removed
    // from host but kept in name(). A serial target defaults to 9600 baud and rejects a baud rate
    // that is not a number.
    void targetsFromTheCommandLine() {
        QCOMPARE(TncTarget::tcp(QStringLiteral("localhost:8001"))->name(), QStringLiteral("localhost:8001"));
        QCOMPARE(TncTarget::tcp(QStringLiteral("[::1]:8100"))->host, QStringLiteral("::1"));
        QCOMPARE(TncTarget::tcp(QStringLiteral("[::1]:8100"))->name(), QStringLiteral("[::1]:8100"));
        QVERIFY(!TncTarget::tcp(QStringLiteral("localhost")));
        QVERIFY(!TncTarget::tcp(QStringLiteral("localhost:70000")));
        QCOMPARE(TncTarget::serial(QStringLiteral("/dev/ttyUSB0"))->baudRate, 9600);
        QCOMPARE(TncTarget::serial(QStringLiteral("/dev/ttyUSB0:38400"))->baudRate, 38400);
        QCOMPARE(TncTarget::serial(QStringLiteral("/dev/ttyUSB0:38400"))->device, QStringLiteral("/dev/ttyUSB0"));
        QVERIFY(!TncTarget::serial(QStringLiteral("/dev/ttyUSB0:fast")));
    }
};

// A core application without a GUI is enough here: only sockets, timers and the event loop are
// used.
QTEST_GUILESS_MAIN(TncConnectionTest)
#include "tnc_connection_test.moc"
