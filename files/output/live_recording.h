// SPDX-License-Identifier: GPL-3.0-or-later
// The recording of a live session: every data frame received, appended to
// a KISS log that reads back to the same records, through the program's one
// way of writing to descriptors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/read/live_session.h"

namespace kavrell {

// "psat_live_YYYYMMDD.kss", the recording's file name for the UTC day of a time.
std::string LiveRecordingName(std::int64_t msSince1970);

// Appends received frames to a KISS log: before each data frame a metadata
// frame (command byte 9) with its time of arrival, "YYYY/MM/DD hh:mm:ss.mmm
// UTC" and five empty pieces, so that the KISS log reader gives the frame
// that time. Each frame goes out with its time in one write, at once.
class LiveRecording : public FrameRecorder {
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
    bool write(std::int64_t msSince1970, std::string_view content) override;
    const std::string& error() const override { return m_error; }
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

}  // namespace kavrell
