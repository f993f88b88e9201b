// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 UI frames and KISS streams for the tests of the live input.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "core/read/kiss_deframer.h"

namespace kavrell::test {

// One address: "CALL" or "CALL-n", a trailing "*" sets the has-been-repeated bit.
inline void AppendAddress(std::string& out, std::string_view text, bool last) {
    bool repeated = false;
    if (!text.empty() && text.back() == '*') {
        repeated = true;
        text.remove_suffix(1);
    }
    int ssid = 0;
    if (const auto dash = text.find('-'); dash != std::string_view::npos) {
        ssid = std::stoi(std::string(text.substr(dash + 1)));
        text = text.substr(0, dash);
    }
    for (std::size_t i = 0; i < 6; ++i) out.push_back(static_cast<char>((i < text.size() ? text[i] : ' ') << 1));
    out.push_back(static_cast<char>(0x60 | (repeated ? 0x80 : 0) | ssid << 1 | (last ? 1 : 0)));
}

// A UI frame (control 0x03, no layer 3) from `source` to `destination` over `path`.
inline std::string UiFrame(std::string_view source, std::string_view destination,
                           std::initializer_list<std::string_view> path, std::string_view info) {
    std::string f;
    AppendAddress(f, destination, false);
    AppendAddress(f, source, path.size() == 0);
    std::size_t i = 0;
    for (const std::string_view digi : path) AppendAddress(f, digi, ++i == path.size());
    f.append("\x03\xF0").append(info);
    return f;
}

// The KISS data frame of `frame` on TNC port `port`, escaped.
inline std::string KissData(std::string_view frame, int port = 0) {
    std::string content(1, static_cast<char>(port << 4));
    content.append(frame);
    std::string out;
    AppendKissFrame(out, content);
    return out;
}

// PSAT's packets as a station hears them: health, CPU and PSK frames.
inline std::string PsatHealth(int n) {
    return UiFrame("PSAT", "APRSON", {"ARISS"}, "T#" + std::to_string(100 + n) + ",829,072,934,825,409,00011000");
}
inline std::string PsatCpu() {
    return UiFrame("PSAT", "APRSON", {"ARISS"}, "S#123456,10210,ABCDEFGHIJKLabcdefghijklMNOPQRSTUVWXmnopqrstuvwx!");
}
inline std::string PsatPsk() { return UiFrame("PSAT", "APRSON", {}, "W3ADO-5 beacon B 007  8 44 785 247 +25"); }

}  // namespace kavrell::test
