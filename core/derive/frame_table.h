// SPDX-License-Identifier: GPL-3.0-or-later
// Entries by frame text, for finding the transmission a repeated reception
// belongs to: an open-addressing hash table with linear probing. One slot of
// 24 bytes a frame and no allocation per frame, as a burst of a million
// distinct frames within one merge window needs; O(1) expected per look-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kavrell {

class FrameTable {
public:
    // The entry stored for `frame`; when there is none, `entry` is stored
    // for it and none is returned. The text must stay where it is while
    // stored (the record store keeps it).
    std::optional<std::size_t> findOrAdd(std::string_view frame, std::size_t entry) {
        return findOrAdd(frame, HashOf(frame), entry);
    }
    // Removes `frame` if `entry` is the one stored for it.
    void erase(std::string_view frame, std::size_t entry) { erase(frame, HashOf(frame), entry); }
    // The same with the text's hash known already (a caller that adds a
    // text and erases it later hashes it once).
    std::optional<std::size_t> findOrAdd(std::string_view frame, std::uint32_t hash, std::size_t entry);
    void erase(std::string_view frame, std::uint32_t hash, std::size_t entry);
    static std::uint32_t HashOf(std::string_view frame);
    void clear();
    std::size_t size() const { return m_count; }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    struct Slot {
        std::string_view frame;
        std::uint32_t entry = kEmpty;
        std::uint32_t hash = 0;  // low bits of the text's hash: its home slot, and a quick inequality
    };
    void grow();
    std::size_t mask() const { return m_slots.size() - 1; }

    std::vector<Slot> m_slots;  // a power of two of them, at most 3/4 used
    std::size_t m_count = 0;
};

}  // namespace kavrell
