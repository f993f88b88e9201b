// SPDX-License-Identifier: GPL-3.0-or-later
// The frame table: linear probing, with deletion by shifting back the slots
// that follow (Knuth's algorithm R), so no tombstones pile up as a live
// session's window moves on.
#include "core/derive/frame_table.h"

#include <algorithm>
#include <cstring>

namespace kavrell {

std::uint32_t FrameTable::HashOf(std::string_view frame) {
    // Eight bytes at a time, each mixed in by a multiplication; frames of
    // one satellite differ in a few digits, which the last steps spread
    // over the low bits that pick a slot.
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t h = frame.size() * kMultiplier;
    for (std::size_t i = 0; i < frame.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, frame.data() + i, std::min<std::size_t>(8, frame.size() - i));
        h = (h ^ word) * kMultiplier;
        h ^= h >> 29;
    }
    h *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

std::optional<std::size_t> FrameTable::findOrAdd(std::string_view frame, std::uint32_t hash, std::size_t entry) {
    if ((m_count + 1) * 4 > m_slots.size() * 3) grow();
    for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
        Slot& s = m_slots[i];
        if (s.entry == kEmpty) {
            s = {frame, static_cast<std::uint32_t>(entry), hash};
            ++m_count;
            return std::nullopt;
        }
        if (s.hash == hash && s.frame == frame) return s.entry;
    }
}

void FrameTable::erase(std::string_view frame, std::uint32_t hash, std::size_t entry) {
    if (m_count == 0) return;
    std::size_t hole = hash & mask();
    for (;; hole = (hole + 1) & mask()) {
        const Slot& s = m_slots[hole];
        if (s.entry == kEmpty) return;
        if (s.hash == hash && s.frame == frame) {
            if (s.entry != static_cast<std::uint32_t>(entry)) return;
            break;
        }
    }
    // Each later slot of the run moves into the hole unless its home lies
    // cyclically within (hole, slot]: a search from there would not pass the hole.
    for (std::size_t i = (hole + 1) & mask(); m_slots[i].entry != kEmpty; i = (i + 1) & mask()) {
        const std::size_t home = m_slots[i].hash & mask();
        const bool stays = hole < i ? hole < home && home <= i : hole < home || home <= i;
        if (!stays) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = Slot{};
    --m_count;
}

void FrameTable::clear() {
    m_slots = {};
    m_count = 0;
}

void FrameTable::grow() {
    std::vector<Slot> old(m_slots.empty() ? 64 : m_slots.size() * 2);
    old.swap(m_slots);
    for (const Slot& s : old) {
        if (s.entry == kEmpty) continue;
        std::size_t i = s.hash & mask();
        while (m_slots[i].entry != kEmpty) i = (i + 1) & mask();
        m_slots[i] = s;
    }
}

}  // namespace kavrell
