// SPDX-License-Identifier: GPL-3.0-or-later
// A live session: the byte stream of a KISS TNC (a sound-card modem such as
// Dire Wolf, or a hardware TNC) becomes records as its frames arrive, and
// every data frame received is handed to a recorder (a KISS log that reads
// back to the same records, files/live_recording.h).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/read/kiss_deframer.h"
#include "core/store/workspace.h"

namespace kavrell {

// Milliseconds since 1970-01-01 00:00:00 UTC, from the system clock.
std::int64_t SystemClockMs();

// Where a live session keeps every data frame it receives, as it arrives
// (a KISS log written by the files layer).
class FrameRecorder {
public:
    virtual ~FrameRecorder() = default;
    // Keeps `content` (command byte first) received at `msSince1970`. False
    // when it cannot; error() says why.
    virtual bool write(std::int64_t msSince1970, std::string_view content) = 0;
    virtual const std::string& error() const = 0;
};

// Decodes the KISS stream of one TNC into a Workspace. Every data frame
// (command byte with low nibble 0, any port) is decoded with its time of
// arrival as the KISS log reader decodes it, so that the session and its
// recording read back give the same records; other KISS commands are
// ignored. Records are appended: a session never resets counts.
class LiveSession {
public:
    using Clock = std::function<std::int64_t()>;  // ms since 1970

    explicit LiveSession(Workspace& ws, Clock clock = SystemClockMs);

    // The bytes of the stream as they arrive. Returns the number of frames
    // decoded now (none while held).
    std::size_t feed(std::string_view bytes);
    // A new connection: a frame cut off by the end of the last one is dropped.
    void restart() { m_deframer.reset(); }

    // While held (a file load runs), data frames are queued with their time
    // of arrival; releasing decodes them in order. Returns the frames decoded.
    void hold() { m_held = true; }
    std::size_t release();
    // A load starts the records afresh (Workspace::ResetGeneration); the
    // session's records stay all the same: after a load the records its
    // frames gave so far are appended again, group by group (the lists
    // already hold what the frames gave them). Done by release() and by the
    // next frame; returns the frames whose records came back.
    std::size_t catchUp();
    // The session is over (disconnected): a later load no longer brings its
    // records back, and a new connection starts a session of its own.
    void end();
    bool held() const { return m_held; }
    std::size_t queued() const { return m_queue.size(); }

    // Every data frame received is recorded as it arrives (also while held).
    // A failure to write is reported once through `onRecordingError`, and
    // decoding goes on.
    void setRecording(FrameRecorder* recording, std::function<void(const std::string&)> onRecordingError = {});

    struct Counts {
        std::uint64_t frames = 0;  // data frames received
        std::uint64_t unreadable =
            0;                      // data frames whose AX.25 address field cannot be read (decoded as KISS log lines)
        std::uint64_t tooLong = 0;  // frames of more than 511 bytes, dropped
        std::uint64_t other = 0;    // other KISS commands, ignored
    };
    const Counts& counts() const { return m_counts; }

private:
    bool frame(std::string_view content);
    void decode(std::int64_t ms, std::string_view content);

    Workspace& m_ws;
    Clock m_clock;
    KissDeframer m_deframer;
    FrameRecorder* m_recording = nullptr;
    std::function<void(const std::string&)> m_onRecordingError;
    bool m_recordingFailed = false;
    bool m_held = false;
    struct Queued {
        std::int64_t ms;
        std::string content;
    };
    std::deque<Queued> m_queue;
    // The records of every frame decoded, kept for catchUp (a load empties
    // the workspace's), and how many frames gave them.
    std::unique_ptr<Workspace> m_records = std::make_unique<Workspace>();
    std::size_t m_framesDecoded = 0;
    std::uint64_t m_generation;
    // The time of the bytes being fed.
    std::int64_t m_nowMs = 0;
    std::size_t m_decodedNow = 0;
    Counts m_counts;
};

}  // namespace kavrell
