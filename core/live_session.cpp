// Live decoding of a TNC's KISS stream, and its recording.
#include "live_session.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "open_descriptor.h"
#include "received_frame.h"

namespace kavrell {

std::int64_t SystemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string LiveRecordingName(std::int64_t ms) {
    const std::string t = UtcTimeText(ms);  // YYYY/MM/DD ...
    return "psat_live_" + t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + ".kss";
}

// ---------------------------------------------------------------------------
// LiveRecording

LiveRecording::LiveRecording(std::string folder, std::string path)
    : m_folder(std::move(folder)), m_path(std::move(path)) {}

LiveRecording LiveRecording::Daily(std::string folder) { return LiveRecording(std::move(folder), {}); }

LiveRecording LiveRecording::SingleFile(std::string path) { return LiveRecording({}, std::move(path)); }

LiveRecording::LiveRecording(LiveRecording&& other) noexcept
    : m_folder(std::move(other.m_folder)),
      m_path(std::move(other.m_path)),
      m_fd(std::exchange(other.m_fd, -1)),
      m_error(std::move(other.m_error)) {}

LiveRecording& LiveRecording::operator=(LiveRecording&& other) noexcept {
    if (this != &other) {
        close();
        m_folder = std::move(other.m_folder);
        m_path = std::move(other.m_path);
        m_fd = std::exchange(other.m_fd, -1);
        m_error = std::move(other.m_error);
    }
    return *this;
}

LiveRecording::~LiveRecording() { close(); }

void LiveRecording::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool LiveRecording::openFor(std::int64_t ms) {
    if (!m_folder.empty()) {
        // A new file after midnight (UTC).
        std::string path = m_folder + "/" + LiveRecordingName(ms);
        if (m_fd >= 0 && path == m_path) return true;
        close();
        m_path = std::move(path);
    } else if (m_fd >= 0) {
        return true;
    }
    // Appended to; a descriptor path (/dev/stdout) through its descriptor.
    std::string reason;
    m_fd = OpenForWriting(m_path, false, reason);
    if (m_fd < 0) {
        m_error = m_path + ": " + reason;
        return false;
    }
    return true;
}

bool LiveRecording::write(std::int64_t ms, std::string_view content) {
    if (WritesStopped()) return true;  // the session is ending: not a failure
    if (!openFor(ms)) return false;
    m_frames.clear();
    AppendKissFrame(m_frames, std::string(1, static_cast<char>(kiss::kMetadataCommand)) + UtcTimeText(ms) + ";;;;;");
    AppendKissFrame(m_frames, content);
    // Metadata frame, then data frame, in one write: a reader of the growing
    // file never sees a data frame without its time. An interrupted write
    // goes on where it stopped; the file stays open.
    int error = 0;
    if (WriteAll(m_fd, m_frames, error) == WriteOutcome::Failed) {
        m_error = m_path + ": " + std::strerror(error);
        close();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// LiveSession

LiveSession::LiveSession(Workspace& ws, Clock clock)
    : m_ws(ws), m_clock(std::move(clock)), m_generation(ws.ResetGeneration()) {}

void LiveSession::setRecording(LiveRecording* recording, std::function<void(const std::string&)> onError) {
    m_recording = recording;
    m_onRecordingError = std::move(onError);
    m_recordingFailed = false;
}

std::size_t LiveSession::feed(std::string_view bytes) {
    // Every frame completed by these bytes arrived now.
    m_nowMs = m_clock();
    m_decodedNow = 0;
    const auto onFrame = [this](std::string_view content) { return frame(content); };
    while (!bytes.empty()) {
        const KissDeframer::Result r = m_deframer.feed(bytes, onFrame);
        bytes.remove_prefix(r.used);
        if (r.outcome == KissDeframer::Outcome::TooLong) {
            // Not a frame of any TNC: dropped up to the next FEND, and the
            // stream goes on.
            ++m_counts.tooLong;
            m_deframer.dropFrame();
        }
    }
    return m_decodedNow;
}

bool LiveSession::frame(std::string_view content) {
    const auto command = static_cast<unsigned char>(content[0]);
    if ((command & 0x0F) != kiss::kDataCommand) {
        ++m_counts.other;
        return true;
    }
    ++m_counts.frames;
    if (m_recording && !m_recording->write(m_nowMs, content) && !m_recordingFailed) {
        m_recordingFailed = true;
        if (m_onRecordingError) m_onRecordingError(m_recording->error());
    }
    if (m_held) {
        m_queue.push_back({m_nowMs, std::string(content)});
        return true;
    }
    m_decodedNow += catchUp();
    decode(m_nowMs, content);
    return true;
}

void LiveSession::decode(std::int64_t ms, std::string_view content) {
    if (m_timeTextMs != ms) {
        m_timeText = UtcTimeText(ms);
        m_timeTextMs = ms;
    }
    // Decoded as the recording of the frame reads back.
    if (DecodeFrame(m_ws, {m_timeText, content.substr(1), UnreadableFrame::KissLogLine}) != Ax25Error::None)
        ++m_counts.unreadable;
    ++m_decodedNow;
    m_decoded.push_back({ms, m_decodedBytes.size(), content.size()});
    m_decodedBytes.append(content);
}

std::size_t LiveSession::catchUp() {
    if (m_ws.ResetGeneration() == m_generation) return 0;
    m_generation = m_ws.ResetGeneration();
    // Only the records: the lists kept what the frames gave them the first
    // time, and a load never empties them.
    Workspace again;
    for (const Decoded& d : m_decoded) {
        const std::string time = UtcTimeText(d.ms);
        DecodeFrame(again, {time, std::string_view(m_decodedBytes).substr(d.offset + 1, d.size - 1),
                            UnreadableFrame::KissLogLine});
    }
    m_ws.AppendRecords(std::move(again));
    return m_decoded.size();
}

void LiveSession::end() {
    m_decoded = {};
    m_decodedBytes = {};
    m_generation = m_ws.ResetGeneration();
}

std::size_t LiveSession::release() {
    m_held = false;
    m_decodedNow = catchUp();
    while (!m_queue.empty()) {
        const Queued q = std::move(m_queue.front());
        m_queue.pop_front();
        decode(q.ms, q.content);
    }
    return m_decodedNow;
}

}  // namespace kavrell
