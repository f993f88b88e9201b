// A live session: the byte stream of a KISS TNC (a sound-card modem such as
// Dire Wolf, or a hardware TNC) becomes records as its frames arrive, and
// every data frame received is kept in a recording that reads back as a
// KISS log.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "kiss_deframer.h"
#include "workspace.h"

namespace kavrell {

// Milliseconds since 1970-01-01 00:00:00 UTC, from the system clock.
std::int64_t SystemClockMs();

// "psat_live_YYYYMMDD.kss", the recording's file name for the UTC day of a time.
std::string LiveRecordingName(std::int64_t msSince1970);

// Appends received frames to a KISS log: before each data frame a metadata
// frame (command byte 9) with its time of arrival, "YYYY/MM/DD hh:mm:ss.mmm
// UTC" and five empty pieces, so that the KISS log reader gives the frame
// that time. Each frame goes out with its time in one write, at once.
class LiveRecording {
public:
    // Into `folder`, one file a UTC day named by LiveRecordingName.
    static LiveRecording Daily(std::string folder);
    // Into one file, whatever the day.
    static LiveRecording SingleFile(std::string path);

    LiveRecording(LiveRecording&& other) noexcept;
    LiveRecording& operator=(LiveRecording&& other) noexcept;
    LiveRecording(const LiveRecording&) = delete;
    LiveRecording& operator=(const LiveRecording&) = delete;
    ~LiveRecording();

    // Writes `content` (command byte first) received at `msSince1970`.
    // False when the file cannot be opened or written; error() says why.
    bool write(std::int64_t msSince1970, std::string_view content);
    const std::string& error() const { return m_error; }
    // The file written last (or to be written).
    const std::string& path() const { return m_path; }
    // The file a frame received at `msSince1970` goes to.
    std::string pathFor(std::int64_t msSince1970) const {
        return m_folder.empty() ? m_path : m_folder + "/" + LiveRecordingName(msSince1970);
    }

private:
    LiveRecording(std::string folder, std::string path);
    bool openFor(std::int64_t msSince1970);
    void close();

    std::string m_folder;  // empty for a single file
    std::string m_path;
    int m_fd = -1;
    std::string m_frames;  // the bytes of one write, reused
    std::string m_error;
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
    // session's records stay all the same: after a load its frames received
    // so far are decoded again, in order and with their times of arrival,
    // into records (the lists already hold them). Done by release() and by
    // the next frame; returns the frames decoded again.
    std::size_t catchUp();
    // The session is over (disconnected): a later load no longer brings its
    // records back, and a new connection starts a session of its own.
    void end();
    bool held() const { return m_held; }
    std::size_t queued() const { return m_queue.size(); }

    // Every data frame received is recorded as it arrives (also while held).
    // A failure to write is reported once through `onRecordingError`, and
    // decoding goes on.
    void setRecording(LiveRecording* recording, std::function<void(const std::string&)> onRecordingError = {});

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
    LiveRecording* m_recording = nullptr;
    std::function<void(const std::string&)> m_onRecordingError;
    bool m_recordingFailed = false;
    bool m_held = false;
    struct Queued {
        std::int64_t ms;
        std::string content;
    };
    std::deque<Queued> m_queue;
    // Every frame decoded, for catchUp: its content in one text.
    struct Decoded {
        std::int64_t ms;
        std::size_t offset;
        std::size_t size;
    };
    std::vector<Decoded> m_decoded;
    std::string m_decodedBytes;
    std::uint64_t m_generation;
    // The time of the bytes being fed, and its text made when first needed.
    std::int64_t m_nowMs = 0;
    std::int64_t m_timeTextMs = -1;
    std::string m_timeText;
    std::size_t m_decodedNow = 0;
    Counts m_counts;
};

}  // namespace kavrell
