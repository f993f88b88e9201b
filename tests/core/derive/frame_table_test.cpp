// SPDX-License-Identifier: GPL-3.0-or-later
// The frame table: finding, adding and erasing entries by frame text, also
// where runs of slots wrap around the end of the table and are shifted back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/derive/frame_table.h"

using namespace kavrell;

namespace {

TEST(FrameTable, FindsTheEntryStoredForATextAndStoresNewOnes) {
    FrameTable table;
    const std::string a = "T#100,812,048,160,185,125,00100100", sameAsA = a, b = "T#101,812,048,160,185,125,00100100";
    EXPECT_EQ(table.findOrAdd(a, 0), std::nullopt);
    EXPECT_EQ(table.findOrAdd(b, 1), std::nullopt);
    EXPECT_EQ(table.findOrAdd(sameAsA, 2), 0u);  // by text, not by where it is kept
    EXPECT_EQ(table.findOrAdd("", 3), std::nullopt);
    EXPECT_EQ(table.findOrAdd("", 4), 3u);
    EXPECT_EQ(table.size(), 3u);

    table.erase(a, 7);  // another entry's: stays
    EXPECT_EQ(table.findOrAdd(a, 5), 0u);
    table.erase(a, 0);
    EXPECT_EQ(table.findOrAdd(a, 6), std::nullopt);
    EXPECT_EQ(table.findOrAdd(b, 8), 1u);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.findOrAdd(b, 9), std::nullopt);
}

// Thousands of texts added and erased in a random order, through several
// sizes of the table, against a map of the same operations.
TEST(FrameTable, AgreesWithAMapThroughAnyOrderOfAddsAndErases) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back("T#" + std::to_string(i * 7919 % 100003));
    std::mt19937 random(7);
    for (const std::size_t kinds : {5u, 60u, 3000u}) {
        FrameTable table;
        std::map<std::string, std::size_t> model;
        for (std::size_t step = 0; step < 40000; ++step) {
            const std::string& text = texts[random() % kinds];
            const auto stored = model.find(text);
            if (random() % 3 != 0) {
                const std::optional<std::size_t> found = table.findOrAdd(text, step);
                if (stored == model.end()) {
                    ASSERT_EQ(found, std::nullopt) << text;
                    model[text] = step;
                } else {
                    ASSERT_EQ(found, stored->second) << text;
                }
            } else {
                const std::size_t entry = stored != model.end() && random() % 2 ? stored->second : step;
                table.erase(text, entry);
                if (stored != model.end() && stored->second == entry) model.erase(stored);
            }
            ASSERT_EQ(table.size(), model.size()) << step;
        }
    }
}

}  // namespace
