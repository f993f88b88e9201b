// SPDX-License-Identifier: GPL-3.0-or-later
// Appending received frames to a KISS log.
#include "files/output/live_recording.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/read/kiss_deframer.h"
#include "core/read/received_frame.h"
#include "files/output/open_descriptor.h"

namespace kavrell {

std::string LiveRecordingName(std::int64_t ms) {
    const std::string t = MetadataTimeText(UtcMs{ms, 0});  // YYYY/MM/DD ...
    return "psat_live_" + t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + ".kss";
}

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
    AppendKissFrame(
        m_frames, std::string(1, static_cast<char>(kiss::kMetadataCommand)) + MetadataTimeText(UtcMs{ms, 0}) + ";;;;;");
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

}  // namespace kavrell
