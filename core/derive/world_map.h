// SPDX-License-Identifier: GPL-3.0-or-later
// The land the Map window draws: the rings of a map file
// (share/world-land-50m.kvmap, made by scripts/make_world_map.sh).
//
// A map file, little-endian:
//   8 bytes   "KVMAP1\0\0"
//   uint32    ring count R, uint32 total point count P
//   R uint32  the point count of each ring, in order, each at least 3
//   P pairs   int32 longitude in -180..180, int32 latitude in -90..90,
//             both in 1e-5 degree
// Rings are stored open: the closing point, equal to the first, is not in
// the file, and drawing closes each ring. No ring crosses the antimeridian;
// land that does is cut there into a piece at each edge of the map. Holes
// are rings like any other, so the rings are filled with the odd-even rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kavrell {

struct WorldMap {
    std::vector<std::uint32_t> ringSizes;  // points per ring
    std::vector<float> points;             // longitude, latitude, ... in degrees
};

// The rings of a map file; none when the bytes are not one (bad magic, counts
// that do not match the size, coordinates out of range).
std::optional<WorldMap> ReadWorldMap(std::string_view bytes);

}  // namespace kavrell
