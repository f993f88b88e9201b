// SPDX-License-Identifier: GPL-3.0-or-later
// Text primitives of the decoder (see text.h for the rules of each).
#include "core/base/text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/base/byte_search.h"

namespace kavrell {

// A start of 1 is the first character, so "ABCDE" from 2 gives "BCDE". The unsigned cast is
// reached only once start is at least 1. A start of size+1 or more gives the empty text rather
// than a failure.
std::optional<std::string_view> SubText(std::string_view text, long long start) {
    if (start < 1) return std::nullopt;
    if (static_cast<unsigned long long>(start) > text.size()) return std::string_view{};
    return text.substr(static_cast<std::size_t>(start - 1));
}

// substr clamps the length to what remains, so SubText("ABCDE", 4, 10) gives "DE". Start and
// length are checked before any cast, so no negative value reaches substr.
std::optional<std::string_view> SubText(std::string_view text, long long start, long long length) {
    if (start < 1 || length < 0) return std::nullopt;
    if (static_cast<unsigned long long>(start) > text.size()) return std::string_view{};
    return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

// A start of 0 is read as 1. Start size+1 is still searched, where only an empty pattern can
// match. For example, FindText("ABAB", "AB", 2) searches from index 1, finds index 2 and returns
// 3.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t start) {
    if (start < 1) start = 1;
    if (start - 1 > text.size()) return 0;
    const std::size_t at = text.find(pattern, start - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

// Neighbouring separators and a separator at the end give empty pieces, so "a,,b," splits into
// "a", "", "b", "". The pieces are views into `text`, which must outlive them.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(from));
            return pieces;
        }
        pieces.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// Index 0 is the first piece. Each step jumps past one separator, so asking for index 2 of "a;b"
// finds too few separators and gives nullopt. An empty text gives nullopt even for index 0,
// matching SplitText's empty list.
std::optional<std::string_view> SplitPiece(std::string_view text, char separator, std::size_t index) {
    if (text.empty()) return std::nullopt;
    std::size_t from = 0;
    for (std::size_t i = 0; i < index; ++i) {
        const std::size_t at = FindByte(text, separator, from);
        if (at == std::string_view::npos) return std::nullopt;
        from = at + 1;
    }
    const std::size_t end = FindByte(text, separator, from);
    return text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
}

namespace {

// Only blank, tab and line feed are skipped; a carriage return ends the number.
bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Collects the characters of a number, without the skipped blanks, into a
// small buffer that std::from_chars can read (locale-independent).
class NumberBuffer {
public:
    // The first 64 characters go into m_small. On the 65th they are copied into m_large, and every
    // later character is appended there, which is why data() switches on m_large being non-empty.
    void push(char c) {
        if (m_size < sizeof m_small) m_small[m_size] = c;
        else {
            if (m_large.empty()) m_large.assign(m_small, m_size);
            m_large.push_back(c);
        }
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    // This is used to drop an exponent marker that had no digits. In the small buffer only the
    // size changes.
    void truncate(std::size_t n) {
        m_size = n;
        if (!m_large.empty()) m_large.resize(n);
    }
    const char* data() const { return m_large.empty() ? m_small : m_large.data(); }

private:
    char m_small[64];
    std::size_t m_size = 0;
    std::string m_large;
};

}  // namespace

// The fast path reads at most 15 characters, so its digits stay below 2^53 and convert to double
// exactly. For "-42" it reads 42 and gives -42.0. A following '.', 'E', 'D' or blank sends the
// text to the full path instead, so "7 5" becomes 75 there.
double LeadingNumber(std::string_view text) {
    // Most numbers in frames are short runs of digits.
    if (!text.empty() && text.size() <= 15) {
        const bool sign = text[0] == '+' || text[0] == '-';
        const std::size_t first = sign ? 1 : 0;
        std::uint64_t v = 0;
        std::size_t k = first;
        while (k < text.size() && isDigit(text[k])) v = v * 10 + static_cast<std::uint64_t>(text[k++] - '0');
        // At least one digit must follow the sign. Any other following character ends the number,
        // so "12abc" gives 12.
        if (k > first &&
            (k == text.size() || (text[k] != '.' && text[k] != 'E' && text[k] != 'D' && !isSkipped(text[k]))))
            return text[0] == '-' ? -static_cast<double>(v) : static_cast<double>(v);
    }
    // The sign is kept apart from the buffer, so std::from_chars only ever sees unsigned digits,
    // '.', 'e' and an exponent sign.
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skip = [&] {
        while (i < n && isSkipped(text[i])) ++i;
    };
    NumberBuffer buf;
    bool negative = false;
    skip();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool anyDigit = false;
    skip();
    // Blanks may stand between any two digits: "1 2 3" reads as 123.
    while (i < n && isDigit(text[i])) {
        buf.push(text[i++]);
        anyDigit = true;
        skip();
    }
    if (i < n && text[i] == '.') {
        ++i;
        buf.push('.');
        skip();
        while (i < n && isDigit(text[i])) {
            buf.push(text[i++]);
            anyDigit = true;
            skip();
        }
    }
    // A text with no mantissa digit, such as "abc" or "-.E5", gives 0.
    if (!anyDigit) return 0.0;
    // 'D' is treated exactly like 'E'; both are written as 'e' for from_chars.
    if (i < n && (text[i] == 'E' || text[i] == 'D')) {
        const std::size_t mantissaSize = buf.size();
        ++i;
        buf.push('e');
        skip();
        if (i < n && (text[i] == '+' || text[i] == '-')) buf.push(text[i++]);
        skip();
        bool expDigit = false;
        while (i < n && isDigit(text[i])) {
            buf.push(text[i++]);
            expDigit = true;
            skip();
        }
        // An exponent marker without digits is dropped, so "1.5E" gives 1.5 and "2E+" gives 2.
        if (!expDigit) buf.truncate(mantissaSize);
    }
    double value = 0.0;
    const auto result = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    // "1E400" gives infinity, "1E-400" gives 0, and the sign is applied afterwards.
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone on overflow and underflow; decide
        // by the sign of the exponent text.
        const std::string_view s(buf.data(), buf.size());
        const auto e = s.find('e');
        value = (e != std::string_view::npos && e + 1 < s.size() && s[e + 1] == '-')
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// Only spaces are removed. A text of spaces alone, or an empty text, gives the empty view.
std::string_view TrimText(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// Only ASCII a-z change; Windows-1252 letters above 0x7F are left as they are.
std::string UpperText(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Gives the byte value 0 to 255 of the first character, never a negative char value.
std::optional<int> CharCode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    return static_cast<unsigned char>(text[0]);
}

namespace {

// Replaces the point with the chosen mark and turns the exponent 'e' into a capital, as %G writes
// it.
std::string withDecimalMark(const char* first, const char* last, char decimalMark) {
    std::string out(first, last);
    for (char& c : out) {
        if (c == '.') c = decimalMark;
        else if (c == 'e') c = 'E';
    }
    return out;
}

// Only the digits 1 to 9 count as non-zero; '.', 'e' and '0' do not.
bool showsOnlyZeros(const char* first, const char* last) {
    for (const char* p = first; p != last; ++p)
        if (*p >= '1' && *p <= '9') return false;
    return true;
}

}  // namespace

// This uses 15 significant digits in general format, so 0.1 gives "0.1" and 1e20 gives "1E+20".
// With ',' as the mark, 1234.5 gives "1234,5".
std::string NumberText(double value, char decimalMark) {
    if (value == 0.0) return "0";  // also -0
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string out = withDecimalMark(buf, r.ptr, decimalMark);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');  // INF, NAN as %G
    return out;
}

// The buffer of 400 holds a fixed-point double of up to 309 integer digits, plus 30 decimals and a
// sign.
std::string FixedText(double value, int decimals, char decimalMark) {
    decimals = std::clamp(decimals, 0, 30);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    const char* first = buf;
    // A negative number that rounds to zero loses its sign; "-inf" keeps it.
    if (*first == '-' && first[1] >= '0' && first[1] <= '9' && showsOnlyZeros(first + 1, r.ptr)) ++first;
    return withDecimalMark(first, r.ptr, decimalMark);
}

// An empty `from` copies the text unchanged. Matches are taken left to right without overlap, so
// "aaa" with "aa" to "b" gives "ba". `out` is cleared first, so `text` must not view into `out`.
void ReplaceAllInto(std::string& out, std::string_view text, std::string_view from, std::string_view to) {
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = from.empty() ? std::string_view::npos : text.find(from, pos);
        if (at == std::string_view::npos) break;
        out.append(text.substr(pos, at - pos));
        out.append(to);
        pos = at + from.size();
    }
    out.append(text.substr(pos));
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    ReplaceAllInto(out, text, from, to);
    return out;
}

// Bytes compare as unsigned, so bytes of 0x80 and above sort after ASCII. A prefix sorts first:
// "ab" against "ABC" gives -1. '_' sorts after letters, because letters compare as capitals.
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

char16_t Cp1252Char(unsigned char byte) {
    // Code points of 0x80..0x9F; the undefined bytes keep their own value.
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Bytes outside 0x80 to 0x9F are their own code point.
    return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : char16_t{byte};
}

// Cp1252Char never exceeds U+FFFF, so each byte becomes one to three UTF-8 bytes. For example,
// 0xE9 becomes code point 0xE9, which is below 0x800 and written as C3 A9.
std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            out.push_back(ch);
            continue;
        }
        const unsigned cp = Cp1252Char(b);
        if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// For example, E2 82 AC gives 3, while E0 80 80 gives 0 because its second byte is below 0xA0. A
// sequence cut short by the end of `bytes` also gives 0.
std::size_t Utf8SequenceLength(std::string_view bytes) {
    if (bytes.empty()) return 0;
    const auto b = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = b(0);
    if (lead < 0x80) return 1;
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // Leads 0xC0 and 0xC1 are never accepted: they could only start overlong two-byte forms. Leads
    // above 0xF4 are never accepted either.
    if (lead >= 0xC2 && lead <= 0xDF) n = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;        // no overlong forms
        else if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        else if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < n || b(1) < low || b(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    return n;
}

// An invalid byte advances by one, so each bad byte gets its own U+FFFD: "a", FF, FE, "b" gives
// "a", two replacement characters, then "b".
std::string FileNameToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = Utf8SequenceLength(bytes.substr(i));
        if (n == 0) {
            out.append("\xEF\xBF\xBD");  // U+FFFD
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace kavrell
