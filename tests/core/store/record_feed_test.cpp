// SPDX-License-Identifier: GPL-3.0-or-later
// The feed of a Workspace: what is new since a view last looked.
#include "core/store/record_feed.h"

#include <gtest/gtest.h>

#include "core/decode/decoder.h"

namespace kavrell {
namespace {

constexpr const char* kHealth = "20170517212301,PSAT>APRSON:T#123,145,032,156,170,121,00000000";
constexpr const char* kCpu = "20170517212302,PSAT>APRSON:S#012345,10110,AbZ!";
constexpr const char* kReport = "20170517212303,PSAT>APRSON:!4002.38N/01444.35E- PSAT W3ADO-1";

TEST(RecordFeed, GivesWhatWasAppendedSinceTheMarkAndMovesIt) {
    Workspace ws;
    const RecordFeed feed(ws);
    RecordFeed::Mark mark;
    DecodeLine(ws, kHealth);
    // A view that has read nothing yet reads everything.
    RecordFeed::News news = feed.take(mark);
    EXPECT_TRUE(news.restarted);
    EXPECT_EQ(news.firstRecord[0], 1);
    EXPECT_EQ(news.lastRecord[0], 1);

    DecodeLine(ws, kHealth);
    DecodeLine(ws, kCpu);
    DecodeLine(ws, kReport);
    news = feed.take(mark);
    EXPECT_FALSE(news.restarted);
    EXPECT_EQ((std::array{news.firstRecord[0], news.lastRecord[0]}), (std::array{2, 2}));
    EXPECT_EQ((std::array{news.firstRecord[1], news.lastRecord[1]}), (std::array{1, 1}));
    EXPECT_GT(news.firstRecord[2], news.lastRecord[2]);  // no PSK record
    EXPECT_EQ((std::array{news.firstPosition, news.endPosition}), (std::array{0, 1}));
    EXPECT_TRUE(news.any());
    // Nothing since.
    EXPECT_FALSE(feed.take(mark).any());
}

TEST(RecordFeed, ALoadThatStartsTheRecordsAfreshSaysToReadEverythingAgain) {
    Workspace ws;
    const RecordFeed feed(ws);
    for (int i = 0; i < 3; ++i) DecodeLine(ws, kHealth);
    RecordFeed::Mark mark = feed.now();
    // More records than before after the load: a count alone would not tell.
    ws.ClearRecords();
    for (int i = 0; i < 5; ++i) DecodeLine(ws, kHealth);
    const RecordFeed::News news = feed.take(mark);
    EXPECT_TRUE(news.restarted);
    EXPECT_EQ((std::array{news.firstRecord[0], news.lastRecord[0]}), (std::array{1, 5}));
}

}  // namespace
}  // namespace kavrell
