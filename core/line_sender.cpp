// SPDX-License-Identifier: GPL-3.0-or-later
// The sender of a line.
#include "line_sender.h"

namespace kavrell {

LineSender SenderOf(std::string_view line) {
    std::string_view packet = line;
    if (const std::size_t comma = line.find(','); comma != std::string_view::npos) {
        const std::string_view stamp = line.substr(0, comma);
        if (stamp.find_first_of(">:") == std::string_view::npos) packet = line.substr(comma + 1);
    }
    const std::string_view header = packet.substr(0, packet.find(':'));
    const std::size_t arrow = header.find('>');
    if (arrow == std::string_view::npos) return {};
    return {true, header.substr(0, arrow)};
}

bool IsSatelliteCall(std::string_view call) {
    constexpr std::string_view kCall = "PSAT";
    if (!call.starts_with(kCall)) return false;
    call.remove_prefix(kCall.size());
    if (call.empty()) return true;
    if (call[0] != '-' || call.size() < 2 || call.size() > 3) return false;
    int ssid = 0;
    for (const char c : call.substr(1)) {
        if (c < '0' || c > '9') return false;
        ssid = ssid * 10 + (c - '0');
    }
    return ssid <= 15;
}

}  // namespace kavrell
