// SPDX-License-Identifier: GPL-3.0-or-later
// The connection to a TNC in KISS mode: a sound-card modem serving KISS over
// TCP (Dire Wolf on port 8001, UZ7HO soundmodem and QtSoundModem on
// 8100/8105, fldigi on 7342) or a hardware TNC on a serial port. It hands
// over the bytes as they arrive, says what is going on in status texts, and
// tries again after a refused or lost connection, waiting 5 s, then twice as
// long each time up to 60 s. A TCP connection that gets no answer (a host
// that drops packets) is given up after 10 s instead of the system's two
// minutes. Runs on the thread of its event loop.
#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <QTimer>
#include <optional>

class QIODevice;

namespace kavrell {

struct TncTarget {
    enum class Kind { Tcp, Serial };
    Kind kind = Kind::Tcp;
    QString host = QStringLiteral("localhost");
    quint16 port = 8001;
    QString device;
    qint32 baudRate = 9600;

    // "localhost:8001", or the serial device's path.
    QString name() const;
    // "HOST:PORT" (an IPv6 address in brackets), or none when malformed.
    static std::optional<TncTarget> tcp(const QString& hostAndPort);
    // "DEVICE" or "DEVICE:BAUD".
    static std::optional<TncTarget> serial(const QString& deviceAndBaud);
};

class TncConnection : public QObject {
    Q_OBJECT
public:
    explicit TncConnection(QObject* parent = nullptr);
    ~TncConnection() override;

    // Connects to `target` (closing a connection at hand first).
    void open(const TncTarget& target);
    // Ends the connection and stops trying: "Disconnected".
    void close();

    // Whether open() has been called and the connection not given up.
    bool isActive() const { return m_active; }
    bool isConnected() const { return m_connected; }
    const TncTarget& target() const { return m_target; }
    const QString& status() const { return m_status; }

    // Whether a refused or lost connection is tried again (the default);
    // without, the connection ends (ended()).
    void setRetrying(bool retrying) { m_retrying = retrying; }
    // The first wait and the longest, in milliseconds (5000 and 60000).
    void setRetryDelays(int firstMs, int longestMs);
    // While waiting to try again, the status counts the seconds down, once
    // a second, and names the time of the next try (for the window; a
    // command line's log would fill with it).
    void setCountdown(bool countdown) { m_countdown = countdown; }

    // Whether a refused or lost connection waits to be tried again, and the
    // whole seconds left until then.
    bool isWaiting() const { return m_retry.isActive(); }
    int secondsToRetry() const;

signals:
    // A connection stands; the stream starts afresh.
    void connected();
    void received(const QByteArray& bytes);
    void statusChanged(const QString& text);
    // Without retrying: the connection was refused, or ended after it stood.
    void ended(bool wasConnected);

private:
    void connectNow();
    void fail(const QString& reason);
    void setStatus(const QString& text);
    void drop();
    void showWaiting();

    TncTarget m_target;
    QIODevice* m_device = nullptr;
    QTimer m_retry;
    QTimer m_connectTimeout;
    QTimer m_tick;      // the countdown while waiting
    QString m_failure;  // what ended the last try, while waiting
    QTime m_retryAt;    // local time of the next try
    bool m_countdown = false;
    int m_firstDelayMs = 5000;
    int m_longestDelayMs = 60000;
    int m_delayMs = 5000;
    bool m_retrying = true;
    bool m_active = false;
    bool m_connected = false;
    QString m_status;
};

}  // namespace kavrell
