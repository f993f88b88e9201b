// SPDX-License-Identifier: GPL-3.0-or-later
// JSON strings: escapes resolved to UTF-8, and every way a string's bytes
// can fail RFC 8259 named.
#include "core/read/json_string.h"

#include <gtest/gtest.h>

#include <string>

using namespace kavrell;

namespace {

// One row of the table: the body is decoded as if it stood between a JSON string's quotes, and the
// expected text is compared only when the fault is None, so every failing row leaves it empty.
struct StringCase {
    const char* name;
    std::string body;  // between the quotes
    JsonStringFault fault;
    std::string text;  // when there is no fault
};

// gtest finds this overload by argument-dependent lookup and prints only the case's name, not its
// body, which holds raw control bytes and bytes that are not UTF-8.
void PrintTo(const StringCase& c, std::ostream* out) { *out << c.name; }

class JsonStringTest : public testing::TestWithParam<StringCase> {};

TEST_P(JsonStringTest, DecodesOrNamesTheFault) {
    // Starting non-empty makes each passing case show that the decoder replaces the output rather
    // than appending to it: "Plain" must give exactly "82A0A4", not "earlier contents82A0A4".
    std::string text = "earlier contents";
    EXPECT_EQ(DecodeJsonString(GetParam().body, text), GetParam().fault);
    // After a fault the output is not checked at all, so nothing is required of what the decoder
    // leaves in it.
    if (GetParam().fault == JsonStringFault::None) {
        EXPECT_EQ(text, GetParam().text);
    }
}

using F = JsonStringFault;

INSTANTIATE_TEST_SUITE_P(Strings, JsonStringTest,
                         testing::Values(StringCase{"Plain", "82A0A4", F::None, "82A0A4"},
                                         StringCase{"Empty", "", F::None, ""},
                                         StringCase{"ShortEscapes", R"(\"\\\/\b\f\n\r\t)", F::None, "\"\\/\b\f\n\r\t"},
                                         StringCase{"EscapedNul", R"(a\u0000b)", F::None, std::string("a\0b", 3)},
                                         StringCase{"EscapeOfTwoBytes", R"(M\u00fcller)", F::None, "M\xC3\xBCller"},
                                         StringCase{"EscapeOfThreeBytes", R"(\u20AC)", F::None, "\xE2\x82\xAC"},
                                         StringCase{"SurrogatePair", R"(\uD83D\uDE00)", F::None, "\xF0\x9F\x98\x80"},
                                         StringCase{"HighestCodePoint", R"(\uDBFF\uDFFF)", F::None, "\xF4\x8F\xBF\xBF"},
                                         StringCase{"RawUtf8AndDelete", "\xC3\xBC\xF0\x9F\x98\x80\x7F", F::None,
                                                    "\xC3\xBC\xF0\x9F\x98\x80\x7F"},
                                         StringCase{"LoneHighSurrogate", R"(\uD83Dx)", F::BadEscape, ""},
                                         StringCase{"HighSurrogateAtTheEnd", R"(\uD83D)", F::BadEscape, ""},
                                         StringCase{"TwoHighSurrogates", R"(\uD83D\uD83D)", F::BadEscape, ""},
                                         StringCase{"LoneLowSurrogate", R"(\uDE00)", F::BadEscape, ""},
                                         StringCase{"ShortUnicodeEscape", R"(\u12)", F::BadEscape, ""},
                                         StringCase{"UnicodeEscapeNotHex", R"(\u12G4)", F::BadEscape, ""},
                                         StringCase{"UnknownEscape", R"(\x41)", F::BadEscape, ""},
                                         StringCase{"BackslashAtTheEnd", "82\\", F::BadEscape, ""},
                                         StringCase{"Latin1Byte", "M\xFCller", F::NotUtf8, ""},
                                         StringCase{"OverlongSlash", "\xC0\xAF", F::NotUtf8, ""},
                                         StringCase{"EncodedSurrogate", "\xED\xA0\x80", F::NotUtf8, ""},
                                         StringCase{"SequenceCutShort", "\xE2\x82", F::NotUtf8, ""},
                                         StringCase{"RawTab", "82\tA0", F::ControlCharacter, ""},
                                         StringCase{"RawLineFeed", "82\n", F::ControlCharacter, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
