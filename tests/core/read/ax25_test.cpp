// SPDX-License-Identifier: GPL-3.0-or-later
// AX.25 frames: the address field found by its last-address bit, SSIDs and
// has-been-repeated bits in the header text, the information field after
// control and protocol identifier, and frames whose address field cannot be
// read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/read/ax25.h"
#include "tests/test_support.h"

using namespace kavrell;

namespace {

using kavrell::test::Ax25AddressBytes;

// The bool is passed on as the last-address bit; the error cases set it on the address meant to
// end the address field, or on none.
std::string Address(const std::string& call, bool last) { return Ax25AddressBytes(call, last); }
std::string Frame(const std::vector<std::string>& calls, const std::string& info) {
    return kavrell::test::Ax25FrameBytes(calls, info);
}

// Returns only the header text, such as "PSAT>APRSON:", because AppendAx25Header appends to an
// empty string; a parse error is recorded as a failure, but the header is still built from
// whatever was filled in.
std::string Header(const std::string& frame) {
    Ax25Frame f;
    EXPECT_EQ(ParseAx25(frame, f), Ax25Error::None);
    std::string out;
    AppendAx25Header(out, f);
    return out;
}

struct HeaderCase {
    const char* name;
    std::vector<std::string> calls;  // destination, source, digipeaters
    const char* header;
};

class HeaderTest : public testing::TestWithParam<HeaderCase> {};

// The digipeater count is the calls less destination and source: EightDigipeaters gives ten calls,
// so eight. Every frame built here carries control 0x03 and protocol 0xF0 before the information
// field.
TEST_P(HeaderTest, ReadsEveryAddressAndTheWholeInformationField) {
    const std::string frame = Frame(GetParam().calls, "T#317,829");
    EXPECT_EQ(Header(frame), GetParam().header);
    Ax25Frame f;
    ASSERT_EQ(ParseAx25(frame, f), Ax25Error::None);
    EXPECT_EQ(f.digipeaterCount, GetParam().calls.size() - 2);
    EXPECT_EQ(f.control, 0x03);
    EXPECT_EQ(f.protocol, 0xF0);
    EXPECT_EQ(f.info, "T#317,829");
}

// An SSID of 0 is left out of the text. Only the last digipeater with its has-been-repeated bit
// gets a star: WIDE1-1* and WIDE2* are both marked, but only WIDE2* shows it.
INSTANTIATE_TEST_SUITE_P(
    Addresses, HeaderTest,
    testing::Values(HeaderCase{"NoDigipeater", {"APRSON", "PSAT"}, "PSAT>APRSON:"},
                    HeaderCase{"OneDigipeater", {"APRSON", "PSAT", "ARISS"}, "PSAT>APRSON,ARISS:"},
                    HeaderCase{"SsidsShownUnlessZero", {"APRS-0", "W3ADO-1", "WIDE2-15"}, "W3ADO-1>APRS,WIDE2-15:"},
                    HeaderCase{"StarAfterLastRepeated",
                               {"APRS", "N0CALL", "WIDE1-1*", "WIDE2*", "WIDE3-2"},
                               "N0CALL>APRS,WIDE1-1,WIDE2*,WIDE3-2:"},
                    HeaderCase{"EightDigipeaters",
                               {"APRS", "N0CALL", "A", "B", "C", "D", "E", "F", "G", "H-9*"},
                               "N0CALL>APRS,A,B,C,D,E,F,G,H-9*:"}),
    [](const auto& info) { return std::string(info.param.name); });

// The SatNOGS database's own example of a PSAT frame heard direct.
TEST(Ax25, RealPsatFrame) {
    const std::string frame = kavrell::test::FromHex(
        "82A0A4A69E9C60A0A682A840406082A492A6A6406103F054233331372C3832392C3037322C3933342C3832352C3430392C303030"
        "3131303030");
    EXPECT_EQ(Header(frame), "PSAT>APRSON,ARISS:");
    Ax25Frame f;
    // The result is not checked here because Header above already expects no error for this frame.
    ParseAx25(frame, f);
    EXPECT_EQ(f.info, "T#317,829,072,934,825,409,00011000");
}

struct ErrorCase {
    const char* name;
    std::string frame;
    Ax25Error error;
};

class AddressErrorTest : public testing::TestWithParam<ErrorCase> {};

// Both ParseAx25 and FindAx25AddressEnd must name the same error for each frame.
TEST_P(AddressErrorTest, IsNamed) {
    Ax25Frame f;
    EXPECT_EQ(ParseAx25(GetParam().frame, f), GetParam().error);
    EXPECT_EQ(FindAx25AddressEnd(GetParam().frame).error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AddressErrorTest,
    testing::Values(ErrorCase{"Empty", "", Ax25Error::FrameEndsInAddress},
                    ErrorCase{"EndsInsideSecondAddress", Address("APRS", false) + "\x82\x84",
                              Ax25Error::FrameEndsInAddress},
                    ErrorCase{"EndsAfterAddressWithoutLastBit", Address("APRS", false) + Address("N0CALL", false),
                              Ax25Error::FrameEndsInAddress},
                    ErrorCase{"OnlyOneAddress", Address("APRS", true) + "\x03\xF0hi", Ax25Error::TooFewAddresses},
                    ErrorCase{"NoEndWithinTenAddresses",
                              [] {
                                  std::string s;
                                  // Eleven addresses with the last-address bit only on the
                                  // eleventh: no end within ten gives NoEndOfAddressField.
                                  for (int i = 0; i < 11; ++i) s += Address("A", i == 10);
                                  return s + "\x03\xF0";
                              }(),
                              Ax25Error::NoEndOfAddressField},
                    ErrorCase{"TenAddressesAreFine",
                              [] {
                                  std::string s;
                                  // Ten addresses ending on the tenth parse without error even
                                  // with no control byte after them.
                                  for (int i = 0; i < 10; ++i) s += Address("A", i == 9);
                                  return s;
                              }(),
                              Ax25Error::None}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Ax25, FrameEndingAfterAddressesHasNoInformationField) {
    const std::string addresses = Address("APRS", false) + Address("PSAT", true);
    // The tail is nothing, the control byte alone, or control and protocol, to show which fields
    // are read when present.
    for (const std::string& tail : {std::string(), std::string("\x03"), std::string("\x03\xF0")}) {
        Ax25Frame f;
        ASSERT_EQ(ParseAx25(addresses + tail, f), Ax25Error::None);
        EXPECT_EQ(f.info, "");
        // A field the frame lacks reads as -1: the empty tail gives control and protocol -1, and
        // "\x03" gives control 0x03 and protocol -1.
        EXPECT_EQ(f.control, tail.empty() ? -1 : 0x03);
        EXPECT_EQ(f.protocol, tail.size() < 2 ? -1 : 0xF0);
    }
}

}  // namespace
