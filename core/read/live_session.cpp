// SPDX-License-Identifier: GPL-3.0-or-later
// Live decoding of a TNC's KISS stream.
#include "core/read/live_session.h"

#include <chrono>
#include <utility>

#include "core/read/received_frame.h"

namespace kavrell {

std::int64_t SystemClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LiveSession::LiveSession(Workspace& ws, Clock clock)
    : m_ws(ws), m_clock(std::move(clock)), m_generation(ws.ResetGeneration()) {}

void LiveSession::setRecording(FrameRecorder* recording, std::function<void(const std::string&)> onError) {
    m_recording = recording;
    m_onRecordingError = std::move(onError);
    m_recordingFailed = false;
}

std::size_t LiveSession::feed(std::string_view bytes) {
    // Every frame completed by these bytes arrived now.
    m_nowMs = m_clock();
    m_decodedNow = 0;
    const auto onFrame = [this](std::string_view content) { return frame(content); };
    // A frame over 511 bytes is no frame of any TNC: dropped up to the next
    // FEND, and the stream goes on.
    m_deframer.feedDropping(bytes, onFrame, [this] { ++m_counts.tooLong; });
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
    // Decoded as the recording of the frame reads back.
    const ReceivedFrame frame{.time = UtcFromStampYears(ms),
                              .timeText = {},
                              .frame = content.substr(1),
                              .unreadable = UnreadableFrame::KissLogLine,
                              .predicted = PredictedPosition::None(),
                              .station = {}};
    const DecodedFrame decoded = DecodeFrame(m_ws, frame);
    if (decoded.error != Ax25Error::None) ++m_counts.unreadable;
    ++m_decodedNow;
    ++m_framesDecoded;
    // The records it gave, kept for the loads to come.
    for (const ChannelGroup group : kRecordGroups)
        if (const int n = decoded.line.records.of(group); n != 0)
            m_records->AddRecord(group, m_ws.store(group).view(n));
}

std::size_t LiveSession::catchUp() {
    if (m_ws.ResetGeneration() == m_generation) return 0;
    m_generation = m_ws.ResetGeneration();
    // Only the records, as they were decoded: the lists kept what the
    // frames gave them the first time, and a load never empties them.
    for (const ChannelGroup group : kRecordGroups) {
        const RecordStore& kept = m_records->store(group);
        for (int n = 1; n <= kept.count(); ++n) m_ws.AddRecord(group, kept.view(n));
    }
    return m_framesDecoded;
}

void LiveSession::end() {
    m_records = std::make_unique<Workspace>();
    m_framesDecoded = 0;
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
