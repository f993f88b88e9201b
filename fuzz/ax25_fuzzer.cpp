// SPDX-License-Identifier: GPL-3.0-or-later
// One AX.25 frame through the parser and through the entry every frame
// source uses. The address field must end at the first address with its
// last-address bit, the information field must be the rest after control
// and protocol identifier, and the line decoded from the frame must decode
// like the same text in a text log.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/read/ax25.h"
#include "core/read/received_frame.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

namespace {

constexpr std::string_view kTime = "2017/04/01 04:17:58 UTC";
constexpr std::string_view kStamp = "20170401041758";

// The model of the address field: 2 to 10 addresses of 7 bytes.
std::size_t modelAddressEnd(std::string_view frame) {
    for (std::size_t n = 1; n <= 10 && 7 * n <= frame.size(); ++n) {
        if (static_cast<unsigned char>(frame[7 * n - 1]) & 1) return n >= 2 ? 7 * n : 0;
    }
    return 0;
}

// The line a frame received at kTime is decoded as.
std::string frameLine(std::string_view frame, UnreadableFrame unreadable) {
    std::string line;
    std::string_view info;
    AppendFrameLine(line, {{}, kTime, frame, unreadable, PredictedPosition::None(), {}}, info);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    const std::size_t end = modelAddressEnd(frame);

    Ax25Frame parsed;
    const Ax25Error error = ParseAx25(frame, parsed);
    FUZZ_CHECK((error == Ax25Error::None) == (end != 0));
    FUZZ_CHECK(FindAx25AddressEnd(frame).error == error);

    Workspace received;
    FUZZ_CHECK(DecodeFrame(received, {{}, kTime, frame, UnreadableFrame::Skip, PredictedPosition::None(), {}}).error ==
               error);
    // A KISS log decodes every frame: one whose address field cannot be read
    // as ",PSAT>APRSON,KISS:" and the bytes from the information field's
    // place with one digipeater on.
    Workspace kiss;
    FUZZ_CHECK(
        DecodeFrame(kiss, {{}, kTime, frame, UnreadableFrame::KissLogLine, PredictedPosition::None(), {}}).error ==
        error);
    if (error != Ax25Error::None) {
        const std::string_view info = frame.size() > 23 ? frame.substr(23) : std::string_view{};
        const std::string kissLine = std::string(kStamp) + ",PSAT>APRSON,KISS:" + std::string(info);
        FUZZ_CHECK(frameLine(frame, UnreadableFrame::KissLogLine) == kissLine);
        const std::vector<std::string> psat = {"PSAT"};
        fuzz::CheckLines(kiss, {kissLine}, 0, 0, &psat);
    }
    const std::size_t infoAt = end + 2;
    const std::string_view info = infoAt < frame.size() ? frame.substr(infoAt) : std::string_view{};

    if (error != Ax25Error::None) {
        FUZZ_CHECK(received.RawLineList.count() == 0 && frameLine(frame, UnreadableFrame::Skip).empty());
        return 0;
    }
    FUZZ_CHECK(parsed.digipeaterCount == end / 7 - 2);
    FUZZ_CHECK(parsed.info == info);
    FUZZ_CHECK(parsed.control == (end < size ? static_cast<int>(data[end]) : -1));
    std::string header;
    AppendAx25Header(header, parsed);
    FUZZ_CHECK(!header.empty() && header.back() == ':');
    // Every address's call sign: the bytes shifted back, blanks at the end dropped.
    for (std::size_t i = 0; i < end / 7; ++i) {
        const Ax25Address& a = i == 0 ? parsed.destination : i == 1 ? parsed.source : parsed.digipeaters[i - 2];
        FUZZ_CHECK(a.callSize <= 6 && a.ssid <= 15);
        for (std::size_t k = 0; k < 6; ++k) {
            const char c = static_cast<char>(data[7 * i + k] >> 1);
            if (k < a.callSize) FUZZ_CHECK(a.call[k] == c);
            else FUZZ_CHECK(c == ' ');
        }
    }
    const std::string line = std::string(kStamp) + "," + header + std::string(info);
    FUZZ_CHECK(frameLine(frame, UnreadableFrame::Skip) == line);
    FUZZ_CHECK(frameLine(frame, UnreadableFrame::KissLogLine) == line);
    const std::vector<std::string> source = {header.substr(0, header.find('>'))};
    fuzz::CheckLines(received, {line}, 0, 0, &source);
    fuzz::CheckStatistics(received);
    return 0;
}
