// SPDX-License-Identifier: GPL-3.0-or-later
// TncConnection: QTcpSocket or QSerialPort, status texts and retrying.
#include "tnc/tnc_connection.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <algorithm>

namespace kavrell {

namespace {

// Qt's error texts begin with a capital; in the status line they follow a colon.
QString reasonText(QString text) {
    // Lowers only the first character, e.g. "Permission denied" becomes "permission denied"; an
    // empty text is returned as is.
    if (!text.isEmpty()) text[0] = text[0].toLower();
    return text;
}

// Three common socket errors get short texts of their own; any other error uses Qt's text.
QString socketReason(const QTcpSocket& socket) {
    switch (socket.error()) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("closed by the TNC");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("host not found");
    default: return reasonText(socket.errorString());
    }
}

// A TCP connect without an answer is given up after this long: a host that
// drops packets would otherwise keep it waiting for the system's two minutes.
constexpr int kConnectTimeoutMs = 10000;

// 10000 ms gives "10 s", 2500 ms gives "2.5 s".
QString secondsText(int ms) { return QString::number(ms / 1000.0) + QStringLiteral(" s"); }

}  // namespace

QString TncTarget::name() const {
    if (kind == Kind::Serial) return device;
    // A colon in the host marks an IPv6 address, so "::1" with port 8001 is named "[::1]:8001".
    const bool ipv6 = host.contains(QLatin1Char(':'));
    return (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host) + QLatin1Char(':') + QString::number(port);
}

std::optional<TncTarget> TncTarget::tcp(const QString& text) {
    // The last colon separates the port, so colons inside a bracketed IPv6 address stay in the
    // host: "[::1]:8001" gives host "::1".
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // No colon, or one at the start leaving no host, is malformed.
    if (colon <= 0) return std::nullopt;
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) return std::nullopt;
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    if (host.isEmpty()) return std::nullopt;
    TncTarget t;
    t.host = host;
    t.port = static_cast<quint16>(port);
    return t;
}

std::optional<TncTarget> TncTarget::serial(const QString& text) {
    TncTarget t;
    t.kind = Kind::Serial;
    t.device = text;
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    // Only a colon after the first character is taken as ":BAUD"; "COM3:115200" gives device
    // "COM3" at 115200, "/dev/ttyUSB0" keeps 9600. A suffix that is not a positive number refuses
    // the whole text.
    if (colon > 0) {
        bool ok = false;
        const int baud = text.mid(colon + 1).toInt(&ok);
        if (!ok || baud <= 0) return std::nullopt;
        t.device = text.left(colon);
        t.baudRate = baud;
    }
    if (t.device.isEmpty()) return std::nullopt;
    return t;
}

TncConnection::TncConnection(QObject* parent) : QObject(parent) {
    m_retry.setSingleShot(true);
    // The countdown ticks stop when the retry fires, before the next attempt replaces the waiting
    // status.
    connect(&m_retry, &QTimer::timeout, this, [this] {
        m_tick.stop();
        connectNow();
    });
    m_connectTimeout.setSingleShot(true);
    connect(&m_connectTimeout, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("no answer within ") + secondsText(kConnectTimeoutMs)); });
    m_tick.setInterval(1000);
    // A precise timer keeps the once-a-second countdown from drifting against the retry timer.
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &TncConnection::showWaiting);
}

int TncConnection::secondsToRetry() const {
    // Zero when no retry is waiting.
    if (!m_retry.isActive()) return 0;
    // To the nearest second: the ticks of the countdown may come a little
    // early or late.
    return std::max(1, (m_retry.remainingTime() + 500) / 1000);
}

void TncConnection::showWaiting() {
    setStatus(QStringLiteral("%1, trying again in %2 s (at %3)")
                  .arg(m_failure)
                  .arg(secondsToRetry())
                  .arg(m_retryAt.toString(QStringLiteral("HH:mm:ss"))));
}

TncConnection::~TncConnection() { drop(); }

void TncConnection::setRetryDelays(int firstMs, int longestMs) {
    m_firstDelayMs = firstMs;
    m_longestDelayMs = longestMs;
    // The current wait restarts at the new first delay.
    m_delayMs = firstMs;
}

void TncConnection::open(const TncTarget& target) {
    // The old device goes first and pending retries are stopped, so no earlier attempt can fire
    // against the new target.
    drop();
    m_retry.stop();
    m_tick.stop();
    m_target = target;
    m_active = true;
    m_delayMs = m_firstDelayMs;
    connectNow();
}

void TncConnection::close() {
    m_retry.stop();
    m_tick.stop();
    drop();
    // Closing an inactive connection changes no status.
    if (!m_active) return;
    m_active = false;
    setStatus(QStringLiteral("Disconnected"));
}

void TncConnection::drop() {
    m_connected = false;
    m_connectTimeout.stop();
    if (!m_device) return;
    QIODevice* device = m_device;
    // m_device is cleared and the device's signals to this object cut before close(), so closing
    // cannot call back into fail(). deleteLater is used because drop() may run inside the device's
    // own error signal.
    m_device = nullptr;
    device->disconnect(this);
    device->close();
    device->deleteLater();
}

void TncConnection::setStatus(const QString& text) {
    m_status = text;
    emit statusChanged(text);
}

void TncConnection::connectNow() {
    drop();
    if (m_target.kind == TncTarget::Kind::Tcp) {
        auto* socket = new QTcpSocket(this);
        m_device = socket;
        // A stood connection stops the connect timeout and resets the backoff to the first delay.
        connect(socket, &QTcpSocket::connected, this, [this] {
            m_connectTimeout.stop();
            m_connected = true;
            m_delayMs = m_firstDelayMs;
            setStatus(QStringLiteral("Connected to ") + m_target.name());
            emit connected();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { emit received(socket->readAll()); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            // Bytes that came before the end are still handed over.
            if (socket->bytesAvailable() > 0) emit received(socket->readAll());
            fail(socketReason(*socket));
        });
        // The timeout is started before connectToHost; an error or a connect stops it, both
        // through drop() or the connected handler.
        m_connectTimeout.start(kConnectTimeoutMs);
        socket->connectToHost(m_target.host, m_target.port, QIODevice::ReadWrite);
        return;
    }
    auto* port = new QSerialPort(m_target.device, this);
    m_device = port;
    // 8 data bits, no parity, one stop bit, no flow control; only the baud rate comes from the
    // target.
    port->setBaudRate(m_target.baudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    // A serial port opens at once, so a failure here goes straight into the retry path.
    if (!port->open(QIODevice::ReadWrite)) {
        fail(reasonText(port->errorString()));
        return;
    }
    connect(port, &QSerialPort::readyRead, this, [this, port] { emit received(port->readAll()); });
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError error) {
        // NoError and TimeoutError are not treated as a failure.
        if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError) return;
        if (port->bytesAvailable() > 0) emit received(port->readAll());
        fail(reasonText(port->errorString()));
    });
    m_connected = true;
    m_delayMs = m_firstDelayMs;
    setStatus(QStringLiteral("Connected to ") + m_target.name());
    emit connected();
}

void TncConnection::fail(const QString& reason) {
    // Read before drop(), which clears m_connected.
    const bool wasConnected = m_connected;
    drop();
    const QString what = wasConnected ? QStringLiteral("Connection to %1 lost: %2").arg(m_target.name(), reason)
                                      : QStringLiteral("%1: %2").arg(m_target.name(), reason);
    // Without retrying the connection gives up: inactive, final status, ended().
    if (!m_retrying) {
        m_active = false;
        setStatus(what);
        emit ended(wasConnected);
        return;
    }
    m_failure = what;
    // The wait used is the current delay; only afterwards is it doubled.
    m_retry.start(m_delayMs);
    if (m_countdown) {
        m_retryAt = QTime::currentTime().addMSecs(m_delayMs);
        m_tick.start();
        showWaiting();
    } else {
        setStatus(what + QStringLiteral(", trying again in ") + secondsText(m_delayMs));
    }
    // Doubling capped at the longest: 5000, 10000, 20000, 40000, then 60000 for every later
    // failure, until a connection stands or open() resets it.
    m_delayMs = std::min(2 * m_delayMs, m_longestDelayMs);
}

}  // namespace kavrell
