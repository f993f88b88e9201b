// SPDX-License-Identifier: GPL-3.0-or-later
// LiveInput: connection, session, recording and the display that follows.
#include "ui/live/live_input.h"

#include <QFile>
#include <QFileInfo>
#include <new>

#include "core/read/loaders.h"
#include "ui/kit/cp1252.h"

namespace kavrell::ui {

namespace {

// The time span looks at every raw line that is new: once a second is enough.
constexpr int kTimeSpanIntervalMs = 1000;

}  // namespace

LiveInput::LiveInput(Workspace& ws, std::function<void()> changed, QObject* parent)
    : QObject(parent), m_ws(ws), m_changed(std::move(changed)), m_session(ws, [this] { return m_clock(); }) {
    m_timeSpanTimer.setSingleShot(true);
    m_timeSpanTimer.setInterval(kTimeSpanIntervalMs);
    connect(&m_timeSpanTimer, &QTimer::timeout, this, [this] {
        UpdateTimeSpan(m_ws);
        if (m_changed) m_changed();
    });
    connect(&m_tnc, &TncConnection::connected, this, [this] {
        m_session.restart();
        showConnected();
    });
    // An unattended station's window shows when the next try comes.
    m_tnc.setCountdown(true);
    connect(&m_tnc, &TncConnection::received, this, &LiveInput::received);
    connect(&m_tnc, &TncConnection::statusChanged, this, [this](const QString& text) { setStatus(ToCp1252(text)); });
}

LiveInput::~LiveInput() { m_session.setRecording(nullptr); }

void LiveInput::connectTo(const TncTarget& target, const std::string& recordingFolder) {
    m_recording.emplace(LiveRecording::Daily(recordingFolder));
    // Shown once in the status line; decoding goes on.
    m_session.setRecording(&*m_recording,
                           [this](const std::string& error) { setStatus("Cannot write the recording " + error); });
    m_tnc.open(target);
}

QString LiveInput::titleState() const {
    if (!m_tnc.isActive()) return {};
    if (m_tnc.isConnected()) return QStringLiteral("live, ") + m_tnc.target().name();
    if (m_tnc.isWaiting()) return QStringLiteral("retrying in %1 s").arg(m_tnc.secondsToRetry());
    return QStringLiteral("connecting to ") + m_tnc.target().name();
}

void LiveInput::showConnected() {
    // Where the frames go, in full: the export folder may not be where the
    // user looks for it.
    std::string status = ToCp1252(m_tnc.status());
    if (m_recording) {
        const QByteArray path = QByteArray::fromStdString(m_recording->pathFor(m_clock()));
        status += ", recording into " +
                  QFile::encodeName(QFileInfo(QFile::decodeName(path)).absoluteFilePath()).toStdString();
    }
    setStatus(status);
}

void LiveInput::close() {
    m_tnc.close();
    m_session.end();
    m_session.setRecording(nullptr);
    m_recording.reset();
}

void LiveInput::setHeld(bool held) {
    if (held) {
        m_session.hold();
    } else if (m_session.held()) {
        // Frames that arrived during the load follow its records.
        decode([this] { return m_session.release(); });
    }
}

void LiveInput::received(const QByteArray& bytes) {
    decode([this, &bytes] { return m_session.feed({bytes.constData(), static_cast<std::size_t>(bytes.size())}); });
}

template <class Decode>
void LiveInput::decode(Decode decodeFrames) {
    std::size_t decoded = 0;
    try {
        decoded = decodeFrames();
    } catch (const std::bad_alloc&) {
        // The session ends, not the program; what was decoded stays. An
        // exception must not cross Qt's event loop.
        m_tnc.close();
        setStatus("Out of memory: the live session ended; what was decoded before stays");
        return;
    }
    if (decoded > 0) showAppended();
}

void LiveInput::showAppended() {
    emit followRecords();
    if (!m_timeSpanTimer.isActive()) m_timeSpanTimer.start();
    if (m_changed) m_changed();
    emit recordsAppended();
}

void LiveInput::setStatus(const std::string& text) {
    m_ws.StatusLine = text;
    if (m_changed) m_changed();
}

}  // namespace kavrell::ui
