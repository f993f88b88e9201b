// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 address field, header text and information field.
#include "core/read/ax25.h"

namespace kavrell {

namespace {

constexpr unsigned char kLastAddressBit = 0x01;
constexpr unsigned char kRepeatedBit = 0x80;

Ax25Address readAddress(std::string_view bytes) {
    Ax25Address a;
    for (std::size_t i = 0; i < 6; ++i) a.call[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) >> 1);
    std::size_t size = 6;
    while (size > 0 && a.call[size - 1] == ' ') --size;
    a.callSize = static_cast<std::uint8_t>(size);
    const auto ssidByte = static_cast<unsigned char>(bytes[6]);
    a.ssid = static_cast<std::uint8_t>((ssidByte >> 1) & 0x0F);
    a.repeated = (ssidByte & kRepeatedBit) != 0;
    return a;
}

}  // namespace

Ax25AddressEnd FindAx25AddressEnd(std::string_view frame) {
    for (std::size_t n = 1; n <= kAx25MaxAddresses; ++n) {
        const std::size_t end = n * kAx25AddressSize;
        if (end > frame.size()) return {0, Ax25Error::FrameEndsInAddress};
        if (static_cast<unsigned char>(frame[end - 1]) & kLastAddressBit) {
            if (n < 2) return {0, Ax25Error::TooFewAddresses};
            return {end, Ax25Error::None};
        }
    }
    return {0, Ax25Error::NoEndOfAddressField};
}

Ax25Error ParseAx25(std::string_view frame, Ax25Frame& out) {
    const Ax25AddressEnd at = FindAx25AddressEnd(frame);
    if (at.error != Ax25Error::None) return at.error;
    out.destination = readAddress(frame.substr(0, kAx25AddressSize));
    out.source = readAddress(frame.substr(kAx25AddressSize, kAx25AddressSize));
    out.digipeaterCount = at.end / kAx25AddressSize - 2;
    for (std::size_t i = 0; i < out.digipeaterCount; ++i)
        out.digipeaters[i] = readAddress(frame.substr((i + 2) * kAx25AddressSize, kAx25AddressSize));
    out.control = at.end < frame.size() ? static_cast<unsigned char>(frame[at.end]) : -1;
    out.protocol = at.end + 1 < frame.size() ? static_cast<unsigned char>(frame[at.end + 1]) : -1;
    out.info = at.end + 2 < frame.size() ? frame.substr(at.end + 2) : std::string_view{};
    return Ax25Error::None;
}

void AppendAx25Header(std::string& out, const Ax25Frame& frame) {
    // At most 10 addresses of "CALLSN-15", a separator each and one "*":
    // built in place, then appended at once (this runs for every frame).
    char text[kAx25MaxAddresses * 11 + 2];
    std::size_t n = 0;
    const auto put = [&text, &n](const Ax25Address& a) {
        for (std::size_t i = 0; i < a.callSize; ++i) text[n++] = a.call[i];
        if (a.ssid == 0) return;
        text[n++] = '-';
        if (a.ssid >= 10) text[n++] = '1';
        text[n++] = static_cast<char>('0' + a.ssid % 10);
    };
    put(frame.source);
    text[n++] = '>';
    put(frame.destination);
    std::size_t lastRepeated = frame.digipeaterCount;
    for (std::size_t i = 0; i < frame.digipeaterCount; ++i)
        if (frame.digipeaters[i].repeated) lastRepeated = i;
    for (std::size_t i = 0; i < frame.digipeaterCount; ++i) {
        text[n++] = ',';
        put(frame.digipeaters[i]);
        if (i == lastRepeated) text[n++] = '*';
    }
    text[n++] = ':';
    out.append(text, n);
}

std::string_view Ax25ErrorText(Ax25Error error) {
    switch (error) {
    case Ax25Error::None: return "";
    case Ax25Error::FrameEndsInAddress: return "the frame ends inside its address field";
    case Ax25Error::NoEndOfAddressField: return "the address field has no end within 10 addresses";
    case Ax25Error::TooFewAddresses: return "the address field holds only one address";
    }
    return "";
}

}  // namespace kavrell
