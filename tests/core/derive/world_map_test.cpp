// SPDX-License-Identifier: GPL-3.0-or-later
// The map file the Map window draws: the committed land reads and looks like
// the earth, and bytes that are not a map file give no map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/derive/world_map.h"

using namespace kavrell;

namespace {

using Ring = std::vector<std::pair<std::int32_t, std::int32_t>>;  // 1e-5 degree

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A map file as the maker writes one, with the counts in the header given
// explicitly when they are to lie.
std::string MapBytes(const std::vector<Ring>& rings, std::int64_t ringCount = -1, std::int64_t pointCount = -1) {
    std::size_t points = 0;
    for (const Ring& r : rings) points += r.size();
    std::string out("KVMAP1\0\0", 8);
    PutU32(out, static_cast<std::uint32_t>(ringCount >= 0 ? ringCount : rings.size()));
    PutU32(out, static_cast<std::uint32_t>(pointCount >= 0 ? pointCount : points));
    for (const Ring& r : rings) PutU32(out, static_cast<std::uint32_t>(r.size()));
    for (const Ring& r : rings)
        for (auto [lon, lat] : r) {
            PutU32(out, static_cast<std::uint32_t>(lon));
            PutU32(out, static_cast<std::uint32_t>(lat));
        }
    return out;
}

const Ring kTriangle{{-1800000, 0}, {0, 4500000}, {1800000, -9000000}};
const Ring kSquare{{-18000000, -9000000}, {18000000, -9000000}, {18000000, 9000000}, {-18000000, 9000000}};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WorldMap, ReadsRingsInOrderWithTheirCoordinatesInDegrees) {
    const Ring odd{{1234567, -2345678}, {-17999999, 8999999}, {5, -5}};
    const std::optional<WorldMap> map = ReadWorldMap(MapBytes({kSquare, odd, kTriangle}));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->ringSizes, (std::vector<std::uint32_t>{4, 3, 3}));
    const std::vector<double> want{-180,       -90,      180,     -90,      180, 90, -180, 90, 12.34567, -23.45678,
                                   -179.99999, 89.99999, 0.00005, -0.00005, -18, 0,  0,    45, 18,       -90};
    ASSERT_EQ(map->points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(map->points[i], want[i], 2e-5) << "value " << i;  // float's step near 180 is 1.5e-5

    const std::optional<WorldMap> none = ReadWorldMap(MapBytes({}));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->ringSizes.empty());
    EXPECT_TRUE(none->points.empty());
}

struct BadCase {
    const char* what;
    std::string bytes;
};

class NotAMap : public testing::TestWithParam<BadCase> {};

TEST_P(NotAMap, GivesNone) { EXPECT_FALSE(ReadWorldMap(GetParam().bytes)) << GetParam().what; }

std::string WithByte(std::string s, std::size_t at, char c) {
    s[at] = c;
    return s;
}

std::string WithU32(std::string s, std::size_t at, std::uint32_t v) {
    std::string word;
    PutU32(word, v);
    return s.replace(at, 4, word);
}

const std::string kGood = MapBytes({kTriangle, kSquare});

INSTANTIATE_TEST_SUITE_P(
    Bytes, NotAMap,
    testing::Values(BadCase{"empty", ""}, BadCase{"magic only", kGood.substr(0, 8)},
                    BadCase{"counts cut short", kGood.substr(0, 14)},
                    BadCase{"last point cut short", kGood.substr(0, kGood.size() - 1)},
                    BadCase{"a byte past the last point", kGood + '\0'},
                    BadCase{"wrong magic", WithByte(kGood, 5, '2')},
                    BadCase{"magic whose last byte is not zero", WithByte(kGood, 7, '1')},
                    // Counts that no allocation may trust.
                    BadCase{"ring count beyond the bytes", MapBytes({kTriangle}, 0xffffffff)},
                    BadCase{"point count beyond the bytes", MapBytes({kTriangle}, -1, 0xffffffff)},
                    BadCase{"both counts at their largest", MapBytes({}, 0xffffffff, 0xffffffff)},
                    BadCase{"counts that fit the size but not the rings", MapBytes({kTriangle, kSquare}, 4, 6)},
                    BadCase{"ring sizes that do not add up to the points", WithU32(kGood, 16, 4)},
                    // 0xfffffffe + 9 is the 7 points only when counted in 32 bits.
                    BadCase{"ring sizes whose sum wraps round to the points",
                            WithU32(WithU32(kGood, 16, 0xfffffffe), 20, 9)},
                    BadCase{"ring of two points", MapBytes({kTriangle, {{0, 0}, {100, 100}}})},
                    BadCase{"ring of no points", MapBytes({kTriangle, {}})},
                    // Coordinates just outside the globe.
                    BadCase{"longitude east of 180", MapBytes({{{0, 0}, {18000001, 0}, {0, 100}}})},
                    BadCase{"longitude west of -180", MapBytes({{{0, 0}, {-18000001, 0}, {0, 100}}})},
                    BadCase{"latitude north of 90", MapBytes({{{0, 0}, {100, 9000001}, {0, 100}}})},
                    BadCase{"latitude south of -90", MapBytes({kSquare, {{0, 0}, {100, 0}, {0, -9000001}}})},
                    BadCase{"most negative longitude", MapBytes({{{INT32_MIN, 0}, {100, 0}, {0, 100}}})}));

// The land committed in share/, as the window program embeds it.
class CommittedMap : public testing::Test {
protected:
    static void SetUpTestSuite() { map = ReadWorldMap(ReadFile(KAVRELL_SHARE "/world-land-50m.kvmap")); }
    static inline std::optional<WorldMap> map;
};

TEST_F(CommittedMap, ReadsAsRingsCoveringTheGlobe) {
    ASSERT_TRUE(map) << "share/world-land-50m.kvmap is not a map file";
    EXPECT_GT(map->ringSizes.size(), 1000u);
    std::uint64_t points = 0;
    for (std::uint32_t n : map->ringSizes) points += n;
    ASSERT_EQ(2 * points, map->points.size());

    float west = 1000, east = -1000, south = 1000, north = -1000;
    for (std::size_t i = 0; i < map->points.size(); i += 2) {
        west = std::min(west, map->points[i]);
        east = std::max(east, map->points[i]);
        south = std::min(south, map->points[i + 1]);
        north = std::max(north, map->points[i + 1]);
    }
    // Land reaches both edges of the map (Chukotka, Fiji, Antarctica),
    // Antarctica the bottom, and northern Greenland 83.6 degrees north.
    EXPECT_NEAR(west, -180, 0.01);
    EXPECT_NEAR(east, 180, 0.01);
    EXPECT_NEAR(south, -90, 0.01);
    EXPECT_NEAR(north, 83.6, 0.1);
}

TEST_F(CommittedMap, RingsAreOpenAndNeverCrossTheAntimeridian) {
    ASSERT_TRUE(map);
    std::size_t at = 0;
    for (std::size_t r = 0; r < map->ringSizes.size(); ++r) {
        const std::size_t n = map->ringSizes[r];
        const float* p = &map->points[2 * at];
        EXPECT_FALSE(p[0] == p[2 * (n - 1)] && p[1] == p[2 * (n - 1) + 1])
            << "ring " << r << " repeats its first point";
        // An edge halfway round the globe is land that wraps from one edge
        // of a flat map to the other, drawn as a band across the world.
        // Only the line along a pole may run the map's full width.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            const bool alongPole = p[2 * i + 1] == p[2 * j + 1] && std::fabs(p[2 * i + 1]) == 90;
            if (!alongPole) {
                EXPECT_LT(std::fabs(p[2 * i] - p[2 * j]), 90) << "ring " << r << " point " << i;
            }
        }
        at += n;
    }
}

}  // namespace
