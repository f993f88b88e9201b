// SPDX-License-Identifier: GPL-3.0-or-later
// Memory for the large stores of the workspace: blocks taken from the system
// in one piece, and an array that grows in blocks instead of moving what it
// holds.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace kavrell {

// One block of memory, not cleared. Blocks of several MiB are mapped on
// their own and, on Linux, those of 8 MiB and more advised for transparent
// huge pages: a log of millions of lines fills hundreds of MiB, and 4 KiB
// pages would cost one page fault each. Smaller blocks (the arenas' chunks
// of at most 4 MiB, every store's last, partly filled block) keep small
// pages: a huge page is resident whole once touched, and a dozen half-used
// ones would cost tens of MiB.
class MemoryBlock {
public:
    MemoryBlock() = default;
    explicit MemoryBlock(std::size_t bytes);
    ~MemoryBlock() { release(); }
    MemoryBlock(MemoryBlock&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)),
          m_size(std::exchange(other.m_size, 0)),
          m_mapped(std::exchange(other.m_mapped, 0)) {}
    MemoryBlock& operator=(MemoryBlock&& other) noexcept {
        if (this != &other) {
            release();
            m_data = std::exchange(other.m_data, nullptr);
            m_size = std::exchange(other.m_size, 0);
            m_mapped = std::exchange(other.m_mapped, 0);
        }
        return *this;
    }
    MemoryBlock(const MemoryBlock&) = delete;
    MemoryBlock& operator=(const MemoryBlock&) = delete;

    char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release();
    char* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_mapped = 0;  // length of the mapping, 0 for heap memory
};

// An array of plain values that grows block by block: block k holds
// 64 * 2^k values, so nothing stored ever moves, no growth copies what is
// there, and an index still finds its value in constant time (a shift, no
// division). Appending another array takes over its blocks as they are.
template <class T>
class SegmentedArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T& operator[](std::size_t i) {
        Run& run = runOf(i);
        const auto [block, offset] = locate(i - run.first);
        return reinterpret_cast<T*>(run.blocks[block].data())[offset];
    }
    const T& operator[](std::size_t i) const { return const_cast<SegmentedArray&>(*this)[i]; }

    void push_back(const T& value) { *extend(1) = value; }

    // Room for `count` more values at the end, contiguous as long as every
    // append adds the same count and 64 is a multiple of it.
    T* extend(std::size_t count) {
        if (m_free < count) {
            // The last block is full: the next one, twice as large.
            if (m_runs.empty()) m_runs.push_back({0, {}});
            Run& run = m_runs.back();
            const auto [block, offset] = locate(m_size - run.first);
            if (block == run.blocks.size()) run.blocks.emplace_back((kBase << block) * sizeof(T));
            m_next = reinterpret_cast<T*>(run.blocks[block].data()) + offset;
            m_free = (kBase << block) - offset;
        }
        T* const at = m_next;
        m_next += count;
        m_free -= count;
        m_size += count;
        return at;
    }

    // Appends the values of `later` without copying them.
    void append(SegmentedArray&& later) {
        for (Run& run : later.m_runs) m_runs.push_back({m_size + run.first, std::move(run.blocks)});
        m_size += later.m_size;
        m_next = later.m_next;
        m_free = later.m_free;
        later.clear();
    }

    // Drops the values from `newSize` on; the blocks that then hold none
    // are given back.
    void truncate(std::size_t newSize) {
        if (newSize >= m_size) return;
        if (newSize == 0) {
            clear();
            return;
        }
        std::size_t r = m_runs.size() - 1;
        while (m_runs[r].first >= newSize) --r;
        m_runs.resize(r + 1);
        Run& run = m_runs.back();
        const auto [block, offset] = locate(newSize - run.first);
        if (run.blocks.size() > block + 1) run.blocks.resize(block + 1);
        if (block < run.blocks.size()) {
            m_next = reinterpret_cast<T*>(run.blocks[block].data()) + offset;
            m_free = (kBase << block) - offset;
        } else {
            m_next = nullptr;
            m_free = 0;
        }
        m_size = newSize;
    }

    void clear() {
        m_runs.clear();
        m_size = 0;
        m_next = nullptr;
        m_free = 0;
    }

private:
    struct Run {
        std::size_t first;  // index of the run's first value
        std::vector<MemoryBlock> blocks;
    };

    Run& runOf(std::size_t i) {
        // Runs come from appended arrays: there is one, or a few.
        std::size_t r = m_runs.size() - 1;
        while (m_runs[r].first > i) --r;
        return m_runs[r];
    }

    std::pair<std::size_t, std::size_t> locate(std::size_t i) const {
        const std::size_t j = (i >> kBaseShift) + 1;
        const std::size_t block = static_cast<std::size_t>(std::bit_width(j)) - 1;
        return {block, i - (((std::size_t{1} << block) - 1) << kBaseShift)};
    }

    static constexpr std::size_t kBaseShift = 6;
    static constexpr std::size_t kBase = std::size_t{1} << kBaseShift;
    std::size_t m_size = 0;
    std::vector<Run> m_runs;
    T* m_next = nullptr;     // where the next value goes
    std::size_t m_free = 0;  // values that still fit into the last block
};

}  // namespace kavrell
