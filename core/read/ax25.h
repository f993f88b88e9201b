// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 frames (AX.25 2.2, without flags and FCS, as a KISS TNC hands them
// over): the address field, control, protocol identifier and information
// field, and the header in the usual text form "SRC-n>DEST-n,DIGI-n*:".
//
// Each address is 7 bytes: six characters shifted left by one bit (padded
// with blanks), then the SSID byte "CRRSSID0" with the SSID in bits 1-4, the
// has-been-repeated bit (H) in bit 7 of a digipeater's byte, and bit 0 set
// on the last address of the field. Destination, source, then 0 to 8
// digipeaters: the field has 2 to 10 addresses.
//
//   82 A0 A4 A6 9E 9C 60   APRSON      destination
//   A0 A6 82 A8 40 40 60   PSAT        source
//   82 A4 92 A6 A6 40 61   ARISS       digipeater, last address
//   03 F0                  UI frame, no layer 3
//   54 23 33 31 37 …       "T#317,…"   information field
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavrell {

inline constexpr std::size_t kAx25AddressSize = 7;
inline constexpr std::size_t kAx25MaxAddresses = 10;
inline constexpr std::size_t kAx25MaxDigipeaters = kAx25MaxAddresses - 2;

struct Ax25Address {
    std::array<char, 6> call{};  // the call sign, without its padding blanks
    std::uint8_t callSize = 0;
    std::uint8_t ssid = 0;
    bool repeated = false;  // H bit (meaningful for digipeaters)

    std::string_view callSign() const { return {call.data(), callSize}; }
};

enum class Ax25Error {
    None,
    FrameEndsInAddress,   // the frame ends inside an address
    NoEndOfAddressField,  // no last-address bit within 10 addresses
    TooFewAddresses,      // the last-address bit on the destination
};

struct Ax25Frame {
    Ax25Address destination;
    Ax25Address source;
    std::array<Ax25Address, kAx25MaxDigipeaters> digipeaters{};
    std::size_t digipeaterCount = 0;
    // Control and protocol identifier; -1 when the frame ends before them.
    int control = -1;
    int protocol = -1;
    std::string_view info;  // a view into the parsed bytes
};

// Where the address field of `frame` ends (the offset of the byte after
// it), found by the last-address bit; the error when it has none within 10
// addresses, the frame ends inside it, or it ends after the destination.
struct Ax25AddressEnd {
    std::size_t end = 0;
    Ax25Error error = Ax25Error::None;
};
Ax25AddressEnd FindAx25AddressEnd(std::string_view frame);

// Parses an AX.25 frame. The information field starts two bytes after the
// address field (control and protocol identifier) and is empty when the
// frame ends before.
Ax25Error ParseAx25(std::string_view frame, Ax25Frame& out);

// "SRC-n>DEST-n,DIGI-n*,...:" : the SSID is left out when 0, "*" follows the
// last digipeater whose has-been-repeated bit is set.
void AppendAx25Header(std::string& out, const Ax25Frame& frame);

// A reason for a frame that cannot be read, for messages.
std::string_view Ax25ErrorText(Ax25Error error);

}  // namespace kavrell
