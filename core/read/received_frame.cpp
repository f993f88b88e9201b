// SPDX-License-Identifier: GPL-3.0-or-later
// Lines made of received AX.25 frames.
#include "core/read/received_frame.h"

#include <array>
#include <utility>

#include "core/decode/decoder.h"
#include "core/decode/position_entries.h"
#include "core/base/text.h"

namespace kavrell {

namespace {

// Destination, source and one digipeater address, control and protocol
// identifier: where the information field stands in the frames of our
// receivers' logs.
constexpr std::size_t kKissLogInfoOffset = 3 * kAx25AddressSize + 2;

}  // namespace

PredictedPosition PredictedPosition::None() {
    static const std::string zeros(sat_position::kPredictedWidth, '0');
    return {zeros, zeros};
}

void AppendStamp(std::string& out, std::string_view t) {
    if (t.size() >= 19) {
        const char stamp[14] = {t[0], t[1],  t[2],  t[3],  t[5],  t[6],  t[8],
                                t[9], t[11], t[12], t[14], t[15], t[17], t[18]};
        out.append(stamp, sizeof stamp);
        return;
    }
    static constexpr std::array<std::pair<int, int>, 6> kStamp = {{{1, 4}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}}};
    for (const auto& [start, length] : kStamp) out.append(*SubText(t, start, length));
}

namespace {

// The frame's line, and where its source call sign stands in it.
struct FrameLine {
    Ax25Error error = Ax25Error::None;
    std::size_t sourceAt = 0, sourceSize = 0;
};

FrameLine appendFrameLine(std::string& line, const ReceivedFrame& received, std::string_view& info) {
    const std::string_view frame = received.frame;
    Ax25Frame parsed;
    FrameLine out;
    out.error = ParseAx25(frame, parsed);
    info = {};
    if (out.error != Ax25Error::None && received.unreadable == UnreadableFrame::Skip) return out;
    if (received.time) AppendLogStamp(line, *received.time);
    else AppendStamp(line, received.timeText);
    line.push_back(',');
    out.sourceAt = line.size();
    if (out.error == Ax25Error::None) {
        AppendAx25Header(line, parsed);
        info = parsed.info;
    } else {
        line.append("PSAT>APRSON,KISS:");
        if (kKissLogInfoOffset < frame.size()) info = frame.substr(kKissLogInfoOffset);
    }
    out.sourceSize = line.find('>', out.sourceAt) - out.sourceAt;
    line.append(info);
    return out;
}

}  // namespace

Ax25Error AppendFrameLine(std::string& line, const ReceivedFrame& received, std::string_view& info) {
    return appendFrameLine(line, received, info).error;
}

DecodedFrame DecodeFrame(Workspace& ws, const ReceivedFrame& received) {
    // The line is built in a buffer reused from frame to frame.
    static thread_local std::string line;
    line.clear();
    std::string_view info;
    const FrameLine built = appendFrameLine(line, received, info);
    DecodedFrame decoded;
    decoded.error = built.error;
    if (built.error != Ax25Error::None && received.unreadable == UnreadableFrame::Skip) return decoded;
    // Whose frame it is: the source of its header, decided here once.
    LineSource source;
    source.sender = FrameSender(std::string_view(line).substr(built.sourceAt, built.sourceSize));
    const bool satellites = IsSatelliteCall(source.sender.call);
    if (!info.empty() && info[0] == '!' && satellites) {
        const std::string metadataTime =
            received.timeText.empty() && received.time ? MetadataTimeText(*received.time) : std::string();
        AppendSatPosition(ws, metadataTime.empty() ? received.timeText : metadataTime, info,
                          received.predicted.latitude, received.predicted.longitude);
        // The position log keeps the predicted position beside the report.
        source.predicted = PredictedPoint(received.predicted.latitude, received.predicted.longitude);
    }
    source.station = received.station;
    ws.Positions.countStationFrame(received.station, received.time, received.frame);
    decoded.line = DecodeLine(ws, line, received.time ? &*received.time : nullptr, source);
    return decoded;
}

}  // namespace kavrell
