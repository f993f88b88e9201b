// SPDX-License-Identifier: GPL-3.0-or-later
// A whole KISS log through ReadKissLog. The input is written to a scratch
// file once per input; a small model of the KISS framing (every FEND
// delimits, FESC TFEND and FESC TFESC unescape, any other escape is dropped,
// a frame of more than 511 content bytes dropped), of the AX.25 address field (the frame's own
// header "SRC>DEST,DIGI*:" and the information field after the address that
// has its last-address bit; without one ",PSAT>APRSON,KISS:" and byte 24 of
// the content on) and of the 8-byte time frames gives the lines the reader
// must build.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "core/read/kiss_reader.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_files.h"

using namespace kavrell;

namespace {

constexpr std::string_view kPath = ",PSAT>APRSON,KISS:";

struct Expected {
    std::vector<std::string> lines;    // one per data frame, in order
    std::vector<std::string> senders;  // the source call sign of each
    std::string stateLine;
    std::string currentTime;
    int firstDropped = 0;  // 0, kErrorFrameTooLong or kErrorShortMetadata
    int dropped = 0;       // frames dropped: too long, or metadata with "UTC" and fewer than six pieces
    int satPositions = 0;  // data frames whose information field begins with "!"
};

// The stamp YYYYMMDDhhmmss taken from fixed places of a time text.
std::string stampOf(std::string_view time) {
    std::string s;
    for (const auto& [from, length] : {std::pair{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}}) {
        if (static_cast<std::size_t>(from) < time.size()) s.append(time.substr(from, length));
    }
    return s;
}

// "YYYY/MM/DD hh:mm:ss.mmm UTC" of milliseconds since 1970 (days to civil
// date after H. Hinnant's algorithm).
std::string timeOfMs(std::int64_t ms) {
    const std::int64_t z0 = ms / 86400000;
    const std::int64_t rest = ms % 86400000;
    const std::int64_t z = z0 + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = yoe + era * 400 + (m <= 2);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld/%02lld/%02lld %02lld:%02lld:%02lld.%03lld UTC", static_cast<long long>(y),
                  static_cast<long long>(m), static_cast<long long>(d), static_cast<long long>(rest / 3600000),
                  static_cast<long long>(rest / 60000 % 60), static_cast<long long>(rest / 1000 % 60),
                  static_cast<long long>(rest % 1000));
    return text;
}

// One address as header text: the call sign without its padding blanks,
// "-n" for an SSID other than 0.
std::string addressText(std::string_view a) {
    std::string call;
    for (std::size_t i = 0; i < 6; ++i) call.push_back(static_cast<char>(static_cast<unsigned char>(a[i]) >> 1));
    while (!call.empty() && call.back() == ' ') call.pop_back();
    const int ssid = (static_cast<unsigned char>(a[6]) >> 1) & 0x0F;
    return ssid == 0 ? call : call + "-" + std::to_string(ssid);
}

// The text after the stamp of the line a data frame's content becomes, and
// where its information field starts in it.
std::pair<std::string, std::size_t> lineAfterStamp(std::string_view content) {
    const std::string_view frame = content.substr(1);
    for (std::size_t n = 1; n <= 10; ++n) {
        const std::size_t end = 7 * n;
        if (end > frame.size() || (n < 2 && (static_cast<unsigned char>(frame[end - 1]) & 1))) break;
        if (!(static_cast<unsigned char>(frame[end - 1]) & 1)) continue;
        std::string text = "," + addressText(frame.substr(7)) + ">" + addressText(frame);
        std::size_t lastRepeated = 0;
        for (std::size_t d = 2; d < n; ++d)
            if (static_cast<unsigned char>(frame[7 * d + 6]) & 0x80) lastRepeated = d;
        for (std::size_t d = 2; d < n; ++d)
            text.append(",").append(addressText(frame.substr(7 * d))).append(d == lastRepeated ? "*" : "");
        text.append(":");
        const std::size_t infoAt = text.size();
        if (end + 2 < frame.size()) text.append(frame.substr(end + 2));
        return {text, infoAt};
    }
    std::string text(kPath);
    if (content.size() > 24) text.append(content.substr(24));
    return {text, kPath.size()};
}

// Handles one complete frame; a bad one is dropped and changes nothing.
void drop(Expected& e, int failure) {
    if (e.firstDropped == 0) e.firstDropped = failure;
    ++e.dropped;
}

void modelFrame(Expected& e, std::string_view content) {
    if (content.empty()) return;
    if (content.size() > 511) return drop(e, kErrorFrameTooLong);
    if (content[0] == 9) {
        const std::string_view text = content.substr(1);
        if (text.size() == 8) {
            std::uint64_t ms = 0;
            for (const char c : text) ms = ms << 8 | static_cast<unsigned char>(c);
            e.currentTime.clear();
            if (ms >= 946684800000u && ms < 4102444800000u) {
                e.currentTime = timeOfMs(static_cast<std::int64_t>(ms));
                e.stateLine = e.currentTime;
            }
            return;
        }
        if (text.find("UTC") == std::string_view::npos) {
            e.currentTime.clear();
            return;
        }
        if (std::count(text.begin(), text.end(), ';') < 5) return drop(e, kErrorShortMetadata);
        e.currentTime.assign(text.substr(0, text.find(';')));
        e.stateLine = e.currentTime;
        return;
    }
    std::string line = stampOf(e.currentTime);
    const auto [afterStamp, infoAt] = lineAfterStamp(content);
    // ",SRC>DEST…:": only the satellite's own reports are satellite positions.
    std::string sender = afterStamp.substr(1, afterStamp.find('>') - 1);
    if (infoAt < afterStamp.size() && afterStamp[infoAt] == '!' && fuzz::SatelliteCall(sender)) ++e.satPositions;
    e.senders.push_back(std::move(sender));
    line.append(afterStamp);
    e.currentTime = fuzz::LineTime(line);
    e.lines.push_back(std::move(line));
}

Expected model(std::string_view bytes) {
    Expected e;
    std::size_t i = bytes.find('\xC0');
    if (i == std::string_view::npos) return e;
    std::string content;
    bool escape = false;
    for (++i; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0xC0) {
            escape = false;
            modelFrame(e, content);
            content.clear();
        } else if (escape) {
            escape = false;
            if (b == 0xDC) content.push_back('\xC0');
            if (b == 0xDD) content.push_back('\xDB');
        } else if (b == 0xDB) {
            escape = true;
        } else {
            content.push_back(static_cast<char>(b));
        }
    }
    modelFrame(e, content);
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzz::WriteScratchFile(bytes);
    const Expected e = model(bytes);

    Workspace ws;
    fuzz::RecordingPlatform platform;
    ReadKissLog(ws, platform, path);

    // Bad frames are dropped and the file is read to its end.
    FUZZ_CHECK(platform.loadsEnded() == 1);
    if (e.dropped == 0) {
        FUZZ_CHECK(platform.messages.empty());
    } else {
        FUZZ_CHECK(platform.messages.size() == 1);
        const auto& m = platform.messages[0];
        FUZZ_CHECK(m.title == "Open Error");
        FUZZ_CHECK(m.text.starts_with("The following error with " + path + " occured: \r\nError # " +
                                      std::to_string(e.firstDropped) + "\r\n"));
        FUZZ_CHECK(m.text.find(". " + std::to_string(e.dropped) + (e.dropped == 1 ? " frame was" : " frames were") +
                               " dropped") != std::string::npos);
    }
    FUZZ_CHECK(ws.CurrentTime == e.currentTime);
    FUZZ_CHECK(ws.StateLine == e.stateLine);

    std::vector<std::string_view> lines(e.lines.begin(), e.lines.end());
    FUZZ_CHECK(ws.SatPositionList.count() == e.satPositions);
    fuzz::CheckLines(ws, lines, 0, 0, &e.senders);
    fuzz::CheckStatistics(ws);
    fuzz::CheckJson(ws);
    return 0;
}
