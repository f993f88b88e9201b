// SPDX-License-Identifier: GPL-3.0-or-later
// Text primitives: positions from 1, tolerant failures, number texts and the
// Windows-1252 conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/base/text.h"

using namespace kavrell;

namespace {

// `start` counts from 1; an empty `length` means to the end; an empty `expected` means the call
// must fail.
struct SubTextCase {
    const char* text;
    long long start;
    std::optional<long long> length;
    std::optional<std::string> expected;  // nullopt: a failure
};

class SubTextTest : public testing::TestWithParam<SubTextCase> {};

TEST_P(SubTextTest, CutsFromOneBasedStart) {
    const auto& c = GetParam();
    const auto got = c.length ? SubText(c.text, c.start, *c.length) : SubText(c.text, c.start);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
        EXPECT_EQ(std::string(*got), *c.expected);
    }
}

// A start past the end gives an empty text, not a failure, and a length past the end is clamped
// (5, 10 gives "ef"); a start of 0 or below, or a negative length, fails.
INSTANTIATE_TEST_SUITE_P(Cases, SubTextTest,
                         testing::Values(SubTextCase{"abcdef", 1, std::nullopt, "abcdef"},
                                         SubTextCase{"abcdef", 3, std::nullopt, "cdef"},
                                         SubTextCase{"abcdef", 2, 3, "bcd"}, SubTextCase{"abcdef", 5, 10, "ef"},
                                         SubTextCase{"abcdef", 6, 0, ""}, SubTextCase{"abcdef", 7, std::nullopt, ""},
                                         SubTextCase{"abcdef", 99, 2, ""}, SubTextCase{"", 1, 4, ""},
                                         SubTextCase{"abcdef", 0, std::nullopt, std::nullopt},
                                         SubTextCase{"abcdef", -3, 2, std::nullopt},
                                         SubTextCase{"abcdef", 2, -1, std::nullopt}));

// The optional third argument is a 1-based start: from 3, "bc" is found at 5; from 6 only "c" is
// left, so the result is 0.
TEST(FindText, GivesOneBasedPositionOrZero) {
    EXPECT_EQ(FindText("PSAT>APRSON", "APRSON"), 6u);
    EXPECT_EQ(FindText("abcabc", "bc"), 2u);
    EXPECT_EQ(FindText("abcabc", "bc", 3), 5u);
    EXPECT_EQ(FindText("abcabc", "bc", 6), 0u);
    EXPECT_EQ(FindText("abcabc", "bc", 40), 0u);
    EXPECT_EQ(FindText("beacon", "BEACON"), 0u);  // case-sensitive
    EXPECT_EQ(FindText("", "T#"), 0u);
}

struct SplitCase {
    std::string text;
    std::string separator;
    std::vector<std::string> pieces;
};

class SplitTextTest : public testing::TestWithParam<SplitCase> {};

// For one-character separators, SplitPiece(i) must match piece i and return nullopt just past the
// last piece.
TEST_P(SplitTextTest, GivesThePiecesBetweenSeparators) {
    const auto& c = GetParam();
    std::vector<std::string> got;
    for (auto p : SplitText(c.text, c.separator)) got.emplace_back(p);
    EXPECT_EQ(got, c.pieces);
    if (c.separator.size() == 1) {
        for (std::size_t i = 0; i < c.pieces.size(); ++i)
            EXPECT_EQ(*SplitPiece(c.text, c.separator[0], i), c.pieces[i]);
        EXPECT_FALSE(SplitPiece(c.text, c.separator[0], c.pieces.size()).has_value());
    }
}

// Empty text gives no pieces, not one empty piece; a separator at either end yields an empty
// piece; "\r\n" splits only as a pair, never on a lone '\r' or '\n'.
INSTANTIATE_TEST_SUITE_P(Cases, SplitTextTest,
                         testing::Values(SplitCase{"", ",", {}}, SplitCase{"abc", ",", {"abc"}},
                                         SplitCase{"a,,b", ",", {"a", "", "b"}}, SplitCase{",a,", ",", {"", "a", ""}},
                                         SplitCase{"L1\r\nL2\r\n", "\r\n", {"L1", "L2", ""}},
                                         SplitCase{"L1\rL2\nL3", "\r\n", {"L1\rL2\nL3"}}));

struct NumberCase {
    const char* text;
    double expected;
};

class LeadingNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberTest, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(LeadingNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

// As much of a number as the start allows. Spaces, tabs and '\n' inside it are skipped ("\t7\n8"
// is 78), but '\r' stops it. Only 'E' or 'D' starts an exponent ("2.5D1" is 25, "1e2" is 1), and
// an exponent with no digits is dropped ("3E+" is 3). A comma ends the number, and no digits or
// two signs give 0.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingNumberTest,
                         testing::Values(NumberCase{"145", 145}, NumberCase{"007", 7}, NumberCase{"+25", 25},
                                         NumberCase{"-12.5xyz", -12.5}, NumberCase{".5", 0.5}, NumberCase{"1E2", 100},
                                         NumberCase{"2.5D1", 25}, NumberCase{"1E-2", 0.01}, NumberCase{"1e2", 1},
                                         NumberCase{"4D", 4}, NumberCase{"3E", 3}, NumberCase{"3E+", 3},
                                         NumberCase{" - 1 2 . 5", -12.5}, NumberCase{"\t7\n8", 78},
                                         NumberCase{"1 E 2", 100}, NumberCase{"1,5", 1}, NumberCase{"abc", 0},
                                         NumberCase{"", 0}, NumberCase{"-", 0}, NumberCase{"\r5", 0},
                                         NumberCase{"12:30", 12}, NumberCase{"-12", -12}, NumberCase{"+ 13", 13},
                                         NumberCase{"-1E2", -100}, NumberCase{"+-3", 0}));

// Only spaces are trimmed; tabs survive at both ends.
TEST(TrimText, RemovesBlanksButNotTabs) {
    EXPECT_EQ(TrimText("  12  "), "12");
    EXPECT_EQ(TrimText("\t12 \t"), "\t12 \t");
    EXPECT_EQ(TrimText("    "), "");
}

// Bytes above 0x7F, such as 0xE9, are left as they are.
TEST(UpperText, ChangesOnlyLettersAToZ) { EXPECT_EQ(UpperText("beacon \xE9z1!"), "BEACON \xE9Z1!"); }

// The byte counts as unsigned: 0xD8 gives 216, not a negative char value.
TEST(CharCode, GivesTheByteOfTheFirstCharacter) {
    EXPECT_EQ(CharCode("S#"), 83);
    EXPECT_EQ(CharCode("\xD8"), 216);
    EXPECT_FALSE(CharCode("").has_value());
}

// A `decimals` of -1 selects NumberText instead of FixedText.
struct FormatCase {
    double value;
    int decimals;  // -1: NumberText
    char mark;
    const char* expected;
};

class NumberFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(NumberFormatTest, FormatsLikePrintf) {
    const auto& c = GetParam();
    const std::string got = c.decimals < 0 ? NumberText(c.value, c.mark) : FixedText(c.value, c.decimals, c.mark);
    EXPECT_EQ(got, c.expected);
}

// At most 15 significant digits, so 0.1 + 0.2 prints 0.3, and 123456789012345678 rounds to
// 1.23456789012346E+17. From 1e15 upward and below 0.0001 the form is scientific, with 'E', a sign
// and at least two exponent digits; −0 prints "0", and the mark replaces the decimal point.
INSTANTIATE_TEST_SUITE_P(NumberText, NumberFormatTest,
                         testing::Values(FormatCase{2.5, -1, '.', "2.5"}, FormatCase{60, -1, '.', "60"},
                                         FormatCase{1e20, -1, '.', "1E+20"}, FormatCase{1e-5, -1, '.', "1E-05"},
                                         FormatCase{0.0001, -1, '.', "0.0001"}, FormatCase{-0.0, -1, '.', "0"},
                                         FormatCase{-26, -1, '.', "-26"}, FormatCase{0.1 + 0.2, -1, '.', "0.3"},
                                         FormatCase{999999999999999.0, -1, '.', "999999999999999"},
                                         FormatCase{1e15, -1, '.', "1E+15"},
                                         FormatCase{123456789012345678.0, -1, '.', "1.23456789012346E+17"},
                                         FormatCase{-92.732, -1, ',', "-92,732"}));

// Rounds the binary value: 2.675 is stored just below itself, so it gives 2.67, and 0.05 just
// above, so it gives 0,1. Exact halves go to even (0.5 gives 0, 1.5 gives 2, −1.5 gives −2); a
// result that rounds to zero drops its minus sign; infinities print "inf" and "-inf".
INSTANTIATE_TEST_SUITE_P(FixedText, NumberFormatTest,
                         testing::Values(FormatCase{5, 2, '.', "5.00"}, FormatCase{4.5, 2, '.', "4.50"},
                                         FormatCase{4.5, 2, ',', "4,50"}, FormatCase{-92.732, 2, '.', "-92.73"},
                                         FormatCase{2.675, 2, '.', "2.67"}, FormatCase{-0.001, 2, '.', "0.00"},
                                         FormatCase{-0.4, 0, '.', "0"}, FormatCase{-0.0, 1, '.', "0.0"},
                                         FormatCase{0.5, 0, '.', "0"}, FormatCase{1.5, 0, '.', "2"},
                                         FormatCase{-1.5, 0, '.', "-2"}, FormatCase{1234567.891, 2, '.', "1234567.89"},
                                         FormatCase{0.05, 1, ',', "0,1"},
                                         FormatCase{-std::numeric_limits<double>::infinity(), 2, '.', "-inf"},
                                         FormatCase{std::numeric_limits<double>::infinity(), 2, '.', "inf"}));

// Only a–z are capitalised, then bytes are compared as unsigned: "a" becomes 0x41 < '_' 0x5F; a
// prefix sorts first; 0xE9 ranks above 'z'.
TEST(CompareIgnoringCase, ComparesBytesAfterCapitalizing) {
    EXPECT_EQ(CompareIgnoringCase("db0abc", "DB0ABC"), 0);
    EXPECT_LT(CompareIgnoringCase("zz", "["), 0);  // "ZZ" < "[" (0x5A < 0x5B)
    EXPECT_LT(CompareIgnoringCase("a", "_"), 0);   // "A" < "_"
    EXPECT_LT(CompareIgnoringCase("ab", "abc"), 0);
    EXPECT_GT(CompareIgnoringCase("\xE9", "z"), 0);  // no folding beyond a-z
}

struct Cp1252Case {
    std::string in;
    std::string utf8;
};

class Cp1252Test : public testing::TestWithParam<Cp1252Case> {};

TEST_P(Cp1252Test, ConvertsToUtf8) { EXPECT_EQ(Cp1252ToUtf8(GetParam().in), GetParam().utf8); }

// ASCII passes through unchanged. 0x80–0x9F take their Windows-1252 characters (0x80 is U+20AC,
// 0x9F is U+0178), except the five undefined bytes, which become the C1 control with the same
// number. 0xA0–0xFF become two-byte Latin-1 characters, and an embedded NUL is kept.
INSTANTIATE_TEST_SUITE_P(Cases, Cp1252Test,
                         testing::Values(Cp1252Case{"T#123", "T#123"}, Cp1252Case{"\x80", "\xE2\x82\xAC"},
                                         Cp1252Case{"\x81", "\xC2\x81"}, Cp1252Case{"\x8D", "\xC2\x8D"},
                                         Cp1252Case{"\x8F", "\xC2\x8F"}, Cp1252Case{"\x90", "\xC2\x90"},
                                         Cp1252Case{"\x9D", "\xC2\x9D"}, Cp1252Case{"\x9F", "\xC5\xB8"},
                                         Cp1252Case{"\x96", "\xE2\x80\x93"}, Cp1252Case{"45\xB0N", "45\xC2\xB0N"},
                                         Cp1252Case{"\xD8\xFF", "\xC3\x98\xC3\xBF"},
                                         Cp1252Case{std::string("a\0b", 3), std::string("a\0b", 3)}));

}  // namespace
