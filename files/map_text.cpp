// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the map files are written from.
#include "files/map_text.h"

#include <array>
#include <cassert>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/base/text.h"
#include "files/json_writer.h"

namespace kavrell::map_text {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

char* putPair(char* at, std::uint32_t n) {
    std::memcpy(at, kDigitPairs + 2 * n, 2);
    return at + 2;
}

// Whether a Windows-1252 text stands in a JSON string as it is: nearly
// every frame, tested eight bytes at a time.
bool jsonPlain(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (end - p >= 8 && json_detail::allPlain(p)) p += 8;
    while (p < end && json_detail::kPlain[static_cast<unsigned char>(*p)]) ++p;
    return p == end;
}

// XML character data (KML, GPX). Bytes that stand as they are: ASCII from
// the blank on but "&", "<" and ">" (">" too, so that no "]]>" appears),
// and tab and line feed. A carriage return is written "&#13;": XML
// readers turn a literal one into a line feed. The other control characters
// cannot be written in XML 1.0 at all, not even as references: they become
// U+FFFD.
constexpr auto kXmlPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '&' && b != '<' && b != '>';
    plain['\t'] = plain['\n'] = true;
    return plain;
}();

// Whether the 8 bytes at `p` are all plain printable ASCII, tested at once.
bool allXmlPlain(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    const std::uint64_t special = (x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) | hasZero(x ^ ('&' * kOnes)) |
                                  hasZero(x ^ ('<' * kOnes)) | hasZero(x ^ ('>' * kOnes));
    return special == 0;
}

// The length of the plain run at the start of `text`.
std::size_t xmlPlainRun(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (end - p >= 8 && allXmlPlain(p)) p += 8;
    while (p < end && kXmlPlain[static_cast<unsigned char>(*p)]) ++p;
    return static_cast<std::size_t>(p - text.data());
}

void appendXmlEscape(std::string& out, unsigned char b) {
    switch (b) {
    case '&': out.append("&amp;"); break;
    case '<': out.append("&lt;"); break;
    case '>': out.append("&gt;"); break;
    case '\r': out.append("&#13;"); break;
    default: json_detail::appendUtf8(out, 0xFFFD);
    }
}

// A Windows-1252 text of the Workspace as XML character data in UTF-8.
void appendXmlText(std::string& out, std::string_view cp1252) {
    while (!cp1252.empty()) {
        const std::size_t run = xmlPlainRun(cp1252);
        out.append(cp1252.substr(0, run));
        if (run == cp1252.size()) break;
        const auto b = static_cast<unsigned char>(cp1252[run]);
        if (b >= 0x80) json_detail::appendUtf8(out, Cp1252Char(b));
        else appendXmlEscape(out, b);
        cp1252.remove_prefix(run + 1);
    }
}

std::span<const MapPosition> passPositions(const MapLayers& layers, std::pair<int, int> pass) {
    return std::span<const MapPosition>(layers.positions)
        .subspan(static_cast<std::size_t>(pass.first), static_cast<std::size_t>(pass.second - pass.first));
}

Track trackOf(const MapLayers& layers, std::pair<int, int> pass) {
    Track t{pass, TrackPieces(passPositions(layers, pass)), {}};
    int position = 0;
    for (std::size_t k = 0; k + 1 < t.pieces.size(); ++k) {
        // The positions of a piece: all its points but the crossing points at its ends.
        position += static_cast<int>(t.pieces[k].size()) - (k > 0 ? 2 : 1);
        t.cuts.push_back(position);
    }
    return t;
}

}  // namespace

void Cursor::roomExceeded(std::size_t wanted, std::size_t left) {
    std::fprintf(stderr, "kavrell: a piece of a map file of %zu byte%s had room for %zu: its room was counted wrong\n",
                 wanted, wanted == 1 ? "" : "s", left);
    std::abort();
}

Cursor putInteger(Cursor c, long long v) {
    constexpr std::size_t kDigits = 20;  // "-9223372036854775808"
    return {std::to_chars(c.claim(kDigits), c.at + kDigits, v).ptr, c.end};
}

// A report's hundredths of a minute and a locator's centre fall on thirds
// of a hundred-thousandth at worst, never near a half: their rounding never
// depends on the last bit of the double.
Cursor writeDegrees(Cursor c, double degrees) {
    assert(std::isfinite(degrees) && "a map file never holds a number that is not one");
    constexpr std::size_t kDegreesRoom = 10;  // "-180.00000"
    char* at = c.claim(kDegreesRoom);
    const double units = degrees * 1e5;
    const auto n = static_cast<std::uint32_t>((units < 0 ? -units : units) + 0.5);
    if (n != 0 && units < 0) *at++ = '-';
    const std::uint32_t whole = n / 100000, fraction = n % 100000;
    if (whole >= 100) {
        *at++ = static_cast<char>('0' + whole / 100);
        at = putPair(at, whole % 100);
    } else if (whole >= 10) {
        at = putPair(at, whole);
    } else {
        *at++ = static_cast<char>('0' + whole);
    }
    at[0] = '.';
    at[1] = static_cast<char>('0' + fraction / 10000);
    putPair(at + 2, fraction / 100 % 100);
    putPair(at + 4, fraction % 100);
    return {at + 6, c.end};
}

Cursor putLonLat(Cursor c, GeoPoint p) { return writeDegrees(put(writeDegrees(c, p.longitude), ','), p.latitude); }

Cursor putJsonText(Cursor c, std::string_view cp1252, std::string& scratch) {
    if (!jsonPlain(cp1252)) {
        scratch.clear();
        AppendJsonText(scratch, cp1252);
        return put(c, scratch);
    }
    return put(put(put(c, '"'), cp1252), '"');
}

Cursor putXmlText(Cursor c, std::string_view cp1252, std::string& scratch) {
    if (xmlPlainRun(cp1252) == cp1252.size()) return put(c, cp1252);
    scratch.clear();
    appendXmlText(scratch, cp1252);
    return put(c, scratch);
}

std::string xmlUtf8(std::string_view bytes) {
    // Valid UTF-8 first (U+FFFD for what is not), then the ASCII that XML
    // escapes; no byte of a multi-byte sequence is ASCII.
    std::string out;
    for (const char c : FileNameToUtf8(bytes)) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 || kXmlPlain[b]) out.push_back(c);
        else appendXmlEscape(out, b);
    }
    return out;
}

std::string jsonUtf8(std::string_view bytes) {
    std::string out;
    AppendJsonUtf8(out, bytes);
    return out;
}

std::vector<std::string> callTexts(const MapLayers& layers, std::string (*text)(std::string_view)) {
    std::vector<std::string> out;
    out.reserve(layers.stations.size());
    for (const MapStation& s : layers.stations) out.push_back(text(s.call));
    return out;
}

std::size_t stationsRoom(const MapLayers& layers, const std::vector<std::string>& calls, const MapPosition& p) {
    std::size_t n = 0;
    for (const int s : layers.stationsOf(p)) n += calls[static_cast<std::size_t>(s)].size() + 2;
    return n;
}

Cursor putStations(Cursor at, const MapLayers& layers, const std::vector<std::string>& calls, const MapPosition& p,
                   std::string_view separator) {
    bool first = true;
    for (const int s : layers.stationsOf(p)) {
        if (!first) at = put(at, separator);
        first = false;
        at = put(at, calls[static_cast<std::size_t>(s)]);
    }
    return at;
}

Tracks::Tracks(const MapLayers& layers)
    : m_tracks(std::async(std::launch::async, [&layers] {
                   std::vector<Track> tracks;
                   tracks.reserve(layers.passes.size());
                   for (const std::pair<int, int>& pass : layers.passes) tracks.push_back(trackOf(layers, pass));
                   return tracks;
               }).share()) {}

std::size_t trackPointsRoom(const Track& t, int from, int to, std::size_t cutSize) {
    const auto cuts =
        std::lower_bound(t.cuts.begin(), t.cuts.end(), to) - std::lower_bound(t.cuts.begin(), t.cuts.end(), from);
    return static_cast<std::size_t>(to - from) * kPointRoom +
           static_cast<std::size_t>(cuts) * (2 * kPointRoom + cutSize);
}

// The text is a block of at least 8 MiB, which takes huge pages: a part of
// a file is a few MB, and 4 KiB pages would cost a page fault each.
Cursor FileText::room(std::size_t n) {
    if (m_text.size() - m_used < n) {
        MemoryBlock larger(std::max({kTextBytes, 2 * m_text.size(), m_used + n}));
        if (m_used > 0) std::memcpy(larger.data(), m_text.data(), m_used);
        m_text = std::move(larger);
    }
    return {m_text.data() + m_used, m_text.data() + m_used + n};
}

}  // namespace kavrell::map_text
