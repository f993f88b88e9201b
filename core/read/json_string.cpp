// SPDX-License-Identifier: GPL-3.0-or-later
// JSON strings (RFC 8259, section 7) decoded to UTF-8.
#include "core/read/json_string.h"

#include "core/base/text.h"

namespace kavrell {

namespace {

// The value of four hex digits at `at`, or -1.
long hex4(std::string_view s, std::size_t at) {
    // Four characters must remain from `at`; a shorter tail gives -1 without reading past the end.
    if (s.size() < at + 4) return -1;
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return -1;
        // Each digit shifts the earlier ones up four bits, so "00e9" gives 0xE9, that is 233.
        value = value << 4 | digit;
    }
    return value;
}

// The byte count follows the code point's range: one byte below 0x80, two below 0x800, three below
// 0x10000, else four; 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// A "\u" escape at `at` (the backslash), with the low half that must follow
// a high surrogate: the code point and the bytes it takes, or -1.
long unicodeEscape(std::string_view s, std::size_t at, std::size_t& length) {
    const long high = hex4(s, at + 2);
    length = 6;
    // A bad hex group, or a low surrogate with no high one before it, is rejected.
    if (high < 0 || (high >= 0xDC00 && high <= 0xDFFF)) return -1;
    // A code point that is no surrogate takes just the six bytes of its own escape.
    if (high < 0xD800 || high > 0xDBFF) return high;
    if (s.size() < at + 8 || s[at + 6] != '\\' || s[at + 7] != 'u') return -1;
    const long low = hex4(s, at + 8);
    if (low < 0xDC00 || low > 0xDFFF) return -1;
    length = 12;
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace

JsonStringFault DecodeJsonString(std::string_view body, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < body.size();) {
        const auto byte = static_cast<unsigned char>(body[i]);
        if (byte == '\\') {
            // A backslash that is the last byte reads as '\0', so it falls to BadEscape.
            const char e = i + 1 < body.size() ? body[i + 1] : '\0';
            static constexpr std::string_view kFrom = "\"\\/bfnrt";
            static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
            // kFrom and kTo match by position: 'n' at index 5 maps to kTo[5], a newline.
            if (const std::size_t k = kFrom.find(e); e != '\0' && k != std::string_view::npos) {
                text.push_back(kTo[k]);
                i += 2;
            } else if (e == 'u') {
                std::size_t length = 0;
                const long cp = unicodeEscape(body, i, length);
                if (cp < 0) return JsonStringFault::BadEscape;
                appendUtf8(text, static_cast<unsigned long>(cp));
                i += length;
            } else {
                return JsonStringFault::BadEscape;
            }
        } else if (byte < 0x20) {
            return JsonStringFault::ControlCharacter;
        } else {
            // ASCII is copied a byte at a time; a sequence length of 0 counts as not UTF-8.
            const std::size_t n = byte < 0x80 ? 1 : Utf8SequenceLength(body.substr(i));
            if (n == 0) return JsonStringFault::NotUtf8;
            text.append(body.substr(i, n));
            i += n;
        }
    }
    return JsonStringFault::None;
}

std::string_view JsonStringFaultText(JsonStringFault fault) {
    switch (fault) {
    case JsonStringFault::None: break;
    case JsonStringFault::NotUtf8: return "holds a byte that is not UTF-8";
    case JsonStringFault::ControlCharacter: return "holds a control character that is not escaped";
    case JsonStringFault::BadEscape: return "holds an escape that is not valid JSON";
    }
    // None, and any value outside the four cases, ends here.
    return "is valid";
}

}  // namespace kavrell
