// SPDX-License-Identifier: GPL-3.0-or-later
// The window's live input: a TNC connection whose frames are decoded as they
// arrive, recorded into the export folder, and shown without fighting the
// user (the browser follows only from the last record, the views that
// follow the records are brought up to date by the main window at most
// about 10 times a second, the time span once a second).
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/read/live_session.h"
#include "files/output/live_recording.h"
#include "tnc/tnc_connection.h"

namespace kavrell::ui {

class LiveInput : public QObject {
    Q_OBJECT
public:
    // `changed` brings the views that follow the Workspace up to date.
    LiveInput(Workspace& ws, std::function<void()> changed, QObject* parent = nullptr);
    ~LiveInput() override;

    // Connects, recording into `recordingFolder` (psat_live_YYYYMMDD.kss).
    void connectTo(const TncTarget& target, const std::string& recordingFolder);
    void close();
    bool isActive() const { return m_tnc.isActive(); }

    // While a load runs, frames are queued; afterwards they are decoded in order.
    void setHeld(bool held);

    TncConnection& connection() { return m_tnc; }
    // The session's state for the window title: "live, localhost:8001",
    // "retrying in 12 s", "connecting to localhost:8001"; empty without one.
    QString titleState() const;
    const LiveSession& session() const { return m_session; }
    const LiveRecording* recording() const { return m_recording ? &*m_recording : nullptr; }
    // The clock of the times of arrival (the system clock unless set).
    void setClock(LiveSession::Clock clock) { m_clock = std::move(clock); }

signals:
    // Records were appended: the browser follows them if it stood on the
    // last record (sent before the views are brought up to date).
    void followRecords();
    // Records were appended and the views brought up to date.
    void recordsAppended();

private:
    void received(const QByteArray& bytes);
    // Runs `decodeFrames` (which gives the number of frames decoded) and
    // shows what it appended.
    template <class Decode>
    void decode(Decode decodeFrames);
    void showAppended();
    void setStatus(const std::string& text);
    void showConnected();

    Workspace& m_ws;
    std::function<void()> m_changed;
    LiveSession::Clock m_clock = SystemClockMs;
    LiveSession m_session;
    std::optional<LiveRecording> m_recording;
    TncConnection m_tnc;
    QTimer m_timeSpanTimer;
};

}  // namespace kavrell::ui
