// SPDX-License-Identifier: GPL-3.0-or-later
// KISS deframer: every framing and escaping rule gives the same frames
// whether the stream comes in one piece, a byte at a time or in odd chunks;
// an overlong frame is reported and the stream goes on after it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/read/kiss_deframer.h"

using namespace kavrell;

namespace {

// FEND, which opens and closes each KISS frame; in the cases below 0xDB is FESC, and 0xDC and 0xDD
// are TFEND and TFESC.
const std::string F = "\xC0";

// Frames of `stream` fed in chunks of `chunk` bytes (0: in one piece).
std::vector<std::string> Frames(const std::string& stream, std::size_t chunk) {
    KissDeframer d;
    std::vector<std::string> out;
    const auto onFrame = [&out](std::string_view c) {
        out.emplace_back(c);
        return true;
    };
    // With chunk 0 the step is one past the stream's length, so the whole stream goes in a single
    // feed; an empty stream gets no feed call at all.
    const std::size_t step = chunk == 0 ? stream.size() + 1 : chunk;
    for (std::size_t at = 0; at < stream.size(); at += step) {
        // substr clamps the last chunk to what is left: a 10-byte stream in chunks of 3 is fed as
        // 3, 3, 3 and 1 bytes.
        const auto r = d.feed(std::string_view(stream).substr(at, step), onFrame);
        // The handler always returns true and no case here is overlong, so each feed must use its
        // whole chunk and end Done.
        EXPECT_EQ(r.outcome, KissDeframer::Outcome::Done);
    }
    // finish delivers a frame still open at the end of the stream, which is how
    // EndOfStreamClosesFrame gets "cd" with no closing FEND.
    d.finish(onFrame);
    return out;
}

struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> frames;
};

class DeframerTest : public testing::TestWithParam<Case> {};

TEST_P(DeframerTest, SameFramesWhateverTheChunks) {
    // Chunks of 1, 2, 3 and 7 bytes split FENDs and escape pairs across feed calls at different
    // points, so the deframer must carry an open frame and a pending FESC from one call to the
    // next.
    for (const std::size_t chunk : {0, 1, 2, 3, 7})
        EXPECT_EQ(Frames(GetParam().stream, chunk), GetParam().frames) << chunk;
}

// An FESC before any byte but TFEND or TFESC drops both ("a\xDBxb" gives "ab"), a bare TFEND or
// TFESC is data, an FEND after FESC still ends the frame, and bytes before the first FEND never
// form a frame.
INSTANTIATE_TEST_SUITE_P(
    Rules, DeframerTest,
    testing::Values(Case{"OwnFends", F + "ab" + F + F + "cd" + F, {"ab", "cd"}},
                    Case{"SharedFendClosesAndOpens", F + "ab" + F + "cd" + F + "ef" + F, {"ab", "cd", "ef"}},
                    Case{"BytesBeforeFirstFendDropped", "x\xDB\xDCy" + F + "ab" + F, {"ab"}},
                    Case{"EmptyFramesSkipped", F + F + F + "ab" + F + F + F, {"ab"}},
                    Case{"EndOfStreamClosesFrame", F + "ab" + F + "cd", {"ab", "cd"}}, Case{"NoFend", "abc", {}},
                    Case{"EscapedFend",
                         F +
                             "a\xDB\xDC"
                             "b" +
                             F,
                         {"a\xC0"
                          "b"}},
                    Case{"EscapedFesc",
                         F +
                             "a\xDB\xDD"
                             "b" +
                             F,
                         {"a\xDB"
                          "b"}},
                    Case{"BareTfendAndTfescAreData", F + "\xDC\xDD" + F, {"\xDC\xDD"}},
                    Case{"FescBeforeOtherByteDropsBoth", F + "a\xDBxb" + F, {"ab"}},
                    Case{"FescFescDropsBothThenTfendIsData", F + "a\xDB\xDB\xDC" + F, {"a\xDC"}},
                    Case{"FendAfterFescEndsFrame", F + "a\xDB" + F + "\xDC" + F, {"a", "\xDC"}},
                    Case{"FescAtEndOfStreamDropped", F + "ab\xDB", {"ab"}},
                    Case{"OnlyAnFescInFrameGivesNoFrame", F + "\xDB" + F + "ab" + F, {"ab"}},
                    Case{"AllByteValues",
                         [] {
                             // Each byte value 0 to 255 in order, with 0xC0 and 0xDB written as
                             // their escape pairs, so the one expected frame is the 256 raw bytes.
                             std::string s = F;
                             for (int b = 0; b < 256; ++b) {
                                 if (b == 0xC0) s += "\xDB\xDC";
                                 else if (b == 0xDB) s += "\xDB\xDD";
                                 else s += static_cast<char>(b);
                             }
                             return s + F;
                         }(),
                         {[] {
                             std::string s;
                             for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
                             return s;
                         }()}}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts bytes after unescaping: with escaped set the frame is twice as long in the
// stream, yet still fits, and one unit more is too long either way.
TEST(Deframer, LongestFrameIsWholeAndOneMoreByteIsTooLong) {
    for (const bool escaped : {false, true}) {
        const std::string unit = escaped ? "\xDB\xDC" : "x";
        std::string longest;
        for (std::size_t i = 0; i < kiss::kMaxContent; ++i) longest += unit;
        const auto frames = Frames(F + longest + F, 1);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].size(), kiss::kMaxContent);

        KissDeframer d;
        // One unit past the limit: this single feed must report TooLong before it reaches the
        // closing FEND.
        const std::string stream = F + longest + unit + F;
        const auto r = d.feed(stream, [](std::string_view) { return true; });
        EXPECT_EQ(r.outcome, KissDeframer::Outcome::TooLong) << escaped;
    }
}

// A live stream drops an overlong frame and reads on from the next FEND.
TEST(Deframer, AfterTooLongTheFrameIsDroppedAndTheStreamGoesOn) {
    // Two overlong runs: 600 x's closed by an FEND, and 700 y's still open when the stream ends;
    // the test counts both as too long.
    const std::string stream = F + "ab" + F + std::string(600, 'x') + F + "cd" + F + std::string(700, 'y');
    // A chunk of 1, of 100 or of the whole stream puts the point where the frame becomes too long
    // inside a chunk or at its edge.
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, stream.size()}) {
        KissDeframer d;
        std::vector<std::string> frames;
        int tooLong = 0;
        const auto onFrame = [&frames](std::string_view c) {
            frames.emplace_back(c);
            return true;
        };
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            std::string_view rest = std::string_view(stream).substr(at, chunk);
            // After TooLong, only r.used bytes of the chunk have been read, so once the frame is
            // dropped the rest of the same chunk is fed again; any other outcome means the chunk
            // is finished.
            for (;;) {
                const auto r = d.feed(rest, onFrame);
                if (r.outcome != KissDeframer::Outcome::TooLong) break;
                ++tooLong;
                // Without dropFrame the deframer would still hold the overlong frame; after it,
                // the remaining x's are skipped up to the FEND that opens "cd".
                d.dropFrame();
                rest.remove_prefix(r.used);
            }
        }
        // The y's are still an open, overlong frame at the end, and finish must not deliver them.
        d.finish(onFrame);
        EXPECT_EQ(frames, (std::vector<std::string>{"ab", "cd"})) << chunk;
        EXPECT_EQ(tooLong, 2) << chunk;
    }
}

TEST(Deframer, StopsAfterTheFrameWhoseHandlerSaysSo) {
    KissDeframer d;
    const std::string stream = F + "ab" + F + "cd" + F;
    std::vector<std::string> frames;
    // Returning false asks the deframer to stop right after this frame.
    const auto r = d.feed(stream, [&frames](std::string_view c) {
        frames.emplace_back(c);
        return false;
    });
    EXPECT_EQ(r.outcome, KissDeframer::Outcome::Stopped);
    // 4 bytes: the opening FEND, "ab" and the FEND that closed it. That FEND also opened the next
    // frame, so feeding from offset 4 still yields "cd".
    EXPECT_EQ(r.used, 4u);
    EXPECT_EQ(frames, std::vector<std::string>{"ab"});
    d.feed(std::string_view(stream).substr(r.used), [&frames](std::string_view c) {
        frames.emplace_back(c);
        return true;
    });
    EXPECT_EQ(frames, (std::vector<std::string>{"ab", "cd"}));
}

// AppendKissFrame wraps each content in FENDs and escapes FEND and FESC bytes inside it; the
// second content is made almost wholly of those special bytes.
TEST(KissFraming, AppendedFramesReadBackUnchanged) {
    const std::vector<std::string> contents = {std::string("\0plain", 6), "\xC0\xDB\xDC\xDD\xC0",
                                               "\x09"
                                               "2017"};
    std::string stream;
    for (const auto& c : contents) AppendKissFrame(stream, c);
    // The first content has no byte to escape, so it appears as is between its own FENDs.
    EXPECT_EQ(stream.substr(0, 8), std::string("\xC0\0plain\xC0", 8));
    // Reading the stream back byte by byte and in one piece must give the original contents.
    EXPECT_EQ(Frames(stream, 1), contents);
    EXPECT_EQ(Frames(stream, 0), contents);
}

}  // namespace
