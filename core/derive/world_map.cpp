// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a map file. Every count is checked against the number of bytes
// before anything is allocated, so no file makes the reader ask for more
// memory than the file itself takes.
#include "core/derive/world_map.h"

#include <cstddef>

namespace kavrell {

namespace {

constexpr std::string_view kMagic{"KVMAP1\0\0", 8};
constexpr std::size_t kHeaderBytes = 16;
constexpr std::int32_t kUnitsPerDegree = 100000;
// A ring encloses something only with three points or more.
constexpr std::uint32_t kLeastRingPoints = 3;

std::uint32_t u32At(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    return v;
}

std::int32_t i32At(std::string_view bytes, std::size_t at) { return static_cast<std::int32_t>(u32At(bytes, at)); }

}  // namespace

std::optional<WorldMap> ReadWorldMap(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    const std::uint64_t rings = u32At(bytes, 8);
    const std::uint64_t points = u32At(bytes, 12);
    // At most 2^34 + 2^35 + 16: no overflow in 64 bits.
    if (kHeaderBytes + 4 * rings + 8 * points != bytes.size()) return std::nullopt;

    WorldMap map;
    map.ringSizes.reserve(rings);
    std::uint64_t counted = 0;
    for (std::uint64_t r = 0; r < rings; ++r) {
        const std::uint32_t size = u32At(bytes, kHeaderBytes + 4 * r);
        counted += size;
        if (size < kLeastRingPoints || counted > points) return std::nullopt;
        map.ringSizes.push_back(size);
    }
    if (counted != points) return std::nullopt;

    map.points.reserve(2 * points);
    const std::size_t first = kHeaderBytes + 4 * rings;
    for (std::uint64_t p = 0; p < points; ++p) {
        const std::int32_t longitude = i32At(bytes, first + 8 * p);
        const std::int32_t latitude = i32At(bytes, first + 8 * p + 4);
        if (longitude < -180 * kUnitsPerDegree || longitude > 180 * kUnitsPerDegree ||
            latitude < -90 * kUnitsPerDegree || latitude > 90 * kUnitsPerDegree)
            return std::nullopt;
        map.points.push_back(static_cast<float>(static_cast<double>(longitude) / kUnitsPerDegree));
        map.points.push_back(static_cast<float>(static_cast<double>(latitude) / kUnitsPerDegree));
    }
    return map;
}

}  // namespace kavrell
