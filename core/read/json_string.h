// SPDX-License-Identifier: GPL-3.0-or-later
// The text a JSON string stands for (RFC 8259, section 7), from the bytes
// between its quotes: escapes resolved, the rest checked to be UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace kavrell {

enum class JsonStringFault {
    None,
    NotUtf8,           // a byte outside any valid UTF-8 sequence
    ControlCharacter,  // U+0000 to U+001F, which must be escaped
    BadEscape,         // "\x", a "\u" without four hex digits, a lone surrogate
};

// Decodes `body` into `text` (its earlier contents replaced). On a fault,
// `text` holds what was decoded before it.
JsonStringFault DecodeJsonString(std::string_view body, std::string& text);

// "holds a byte that is not UTF-8", … : the end of a sentence about a text.
std::string_view JsonStringFaultText(JsonStringFault fault);

}  // namespace kavrell
