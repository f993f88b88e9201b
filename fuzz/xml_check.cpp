// SPDX-License-Identifier: GPL-3.0-or-later
// The well-formedness check of XML documents (see xml_check.h).
#include "fuzz/xml_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kavrell::fuzz {

namespace {

// Whether XML 1.0 allows the character at all (its Char production).
bool xmlChar(std::uint32_t c) {
    // The surrogate block D800–DFFF lies in the gap between D7FF and E000, and FFFE and FFFF fall
    // outside every range, so a reference such as &#xD800; or &#xFFFF; is refused here.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Valid UTF-8 (no overlong forms, no surrogates) of characters XML allows.
bool xmlUtf8Chars(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; a stray continuation byte (10xxxxxx) or a byte
        // from F8 up gives 0 and fails the text.
        const std::size_t n = b < 0x80             ? 1
                              : (b & 0xE0) == 0xC0 ? 2
                              : (b & 0xF0) == 0xE0 ? 3
                              : (b & 0xF8) == 0xF0 ? 4
                                                   : 0;
        // A sequence cut off by the end of the text is refused.
        if (n == 0 || i + n > text.size()) return false;
        // Keeps the lead byte's payload bits: 0x7F >> 2 is 0x1F for a two-byte lead, so 0xC3 gives
        // 3.
        std::uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            c = c << 6 | (t & 0x3F);
        }
        // The least code point each length may carry; anything below is an overlong form, e.g. C0
        // 80 decodes to 0, which is under 0x80.
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || (c >= 0xD800 && c <= 0xDFFF) || !xmlChar(c)) return false;
        i += n;
    }
    return true;
}

bool nameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }
bool nameChar(char c) { return nameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A name at `i` (ASCII: the files use no other); empty when none stands there.
std::string_view nameAt(std::string_view doc, std::size_t& i) {
    const std::size_t from = i;
    // A digit, '-' or '.' cannot start a name, so `i` stays put and the result is empty.
    if (i < doc.size() && nameStart(doc[i]))
        while (i < doc.size() && nameChar(doc[i])) ++i;
    return doc.substr(from, i - from);
}

// Character data or an attribute's value: no "<", no "]]>", and every "&"
// begins a reference to a predefined entity or to a character XML allows.
bool plainText(std::string_view text) {
    if (text.find('<') != std::string_view::npos || text.find("]]>") != std::string_view::npos) return false;
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        // A reference runs to the nearest ';' after its '&'; an '&' with no ';' anywhere after it
        // fails.
        const std::size_t end = text.find(';', at);
        if (end == std::string_view::npos) return false;
        const std::string_view ref = text.substr(at + 1, end - at - 1);
        if (ref == "amp" || ref == "lt" || ref == "gt" || ref == "quot" || ref == "apos") continue;
        const bool hex = ref.starts_with("#x");
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        // "&#x;" and "&#;" leave no digits and fail; at most seven digits keep `c` within 32 bits,
        // since 0xFFFFFFF still fits.
        if (!ref.starts_with("#") || digits.empty() || digits.size() > 7) return false;
        std::uint32_t c = 0;
        for (const char d : digits) {
            // Without the "#x" prefix only decimal digits count, so "&#X41;" fails on the 'X'.
            const int v = d >= '0' && d <= '9'          ? d - '0'
                          : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                          : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                        : -1;
            if (v < 0) return false;
            c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        }
        // A reference must still name an allowed character: "&#0;" fails and "&#x41;" passes.
        if (!xmlChar(c)) return false;
    }
    return true;
}

// A start tag's attributes and its end from `i` (just after its name): each
// attribute after a blank, `name="value"` or `name='value'`. Gives whether
// the tag ends with "/>".
bool attributesAt(std::string_view doc, std::size_t& i, bool& empty) {
    for (;;) {
        // The position before the blanks is kept so that an attribute with no blank before it (`<a
        // b="1"c="2">`) is refused.
        const std::size_t before = i;
        while (i < doc.size() && blank(doc[i])) ++i;
        empty = doc.substr(i, 2) == "/>";
        if (empty || doc.substr(i, 1) == ">") {
            i += empty ? 2 : 1;
            return true;
        }
        // No blanks are taken around '='; the increment past '=' also guards the read of the
        // quote.
        if (i == before || nameAt(doc, i).empty() || doc.substr(i, 1) != "=" || ++i >= doc.size()) return false;
        const char quote = doc[i];
        if (quote != '"' && quote != '\'') return false;
        // A value ends at the next quote of its own kind, so the other kind may stand inside it.
        const std::size_t end = doc.find(quote, i + 1);
        if (end == std::string_view::npos || !plainText(doc.substr(i + 1, end - i - 1))) return false;
        i = end + 1;
    }
}

}  // namespace

bool WellFormedXml(std::string_view doc) {
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The declaration must match byte for byte, including its line end.
    if (!xmlUtf8Chars(doc) || !doc.starts_with(kDeclaration)) return false;
    // Names of the elements still open, innermost last.
    std::vector<std::string_view> open;
    bool rootSeen = false;
    for (std::size_t i = kDeclaration.size(); i < doc.size();) {
        if (doc[i] != '<') {
            // With no further '<', the text runs to the end of the document.
            const std::size_t end = std::min(doc.find('<', i), doc.size());
            const std::string_view text = doc.substr(i, end - i);
            // Only blanks may stand outside the root, before or after it.
            if (open.empty() && text.find_first_not_of(" \t\r\n") != std::string_view::npos) return false;
            if (!plainText(text)) return false;
            i = end;
            continue;
        }
        ++i;
        if (doc.substr(i, 1) == "/") {
            ++i;
            const std::string_view name = nameAt(doc, i);
            while (i < doc.size() && blank(doc[i])) ++i;
            // An end tag must close the innermost open element; "</>" gives an empty name, which
            // no open element has.
            if (open.empty() || open.back() != name || doc.substr(i, 1) != ">") return false;
            open.pop_back();
            ++i;
            continue;
        }
        // "<!" and "<?" give no name here, so comments, CDATA sections and processing instructions
        // are refused.
        const std::string_view name = nameAt(doc, i);
        bool empty = false;
        // A start tag with nothing open after the root was seen would be a second root.
        if (name.empty() || (open.empty() && rootSeen) || !attributesAt(doc, i, empty)) return false;
        rootSeen = true;
        if (!empty) open.push_back(name);
    }
    // A document with no root, or one that leaves "<a><b></b>" with `a` still open, fails.
    return rootSeen && open.empty();
}

}  // namespace kavrell::fuzz
