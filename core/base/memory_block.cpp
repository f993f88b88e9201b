// SPDX-License-Identifier: GPL-3.0-or-later
// Blocks of memory for the large stores.
#include "core/base/memory_block.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kavrell {

namespace {

#if defined(__linux__)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugePagesFrom = 4 * kHugePage;

// Maps `bytes` (a multiple of the huge page size) on a huge page boundary so
// that the kernel can back the block with huge pages from its first touch.
char* mapAligned(std::size_t bytes, std::size_t& mapped) {
    const std::size_t length = bytes + kHugePage;
    void* p = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    char* const start = static_cast<char*>(p);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* const aligned = start + ((kHugePage - address % kHugePage) % kHugePage);
    // Give back the parts before and after the aligned block.
    if (aligned > start) munmap(start, static_cast<std::size_t>(aligned - start));
    char* const end = aligned + bytes;
    if (end < start + length) munmap(end, static_cast<std::size_t>(start + length - end));
    // Only advice: without it the block still works.
    if (bytes >= kHugePagesFrom) madvise(aligned, bytes, MADV_HUGEPAGE);
    mapped = bytes;
    return aligned;
}
#endif

}  // namespace

MemoryBlock::MemoryBlock(std::size_t bytes) {
    if (bytes == 0) return;
#if defined(__linux__)
    if (bytes >= kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        m_data = mapAligned(rounded, m_mapped);
        if (!m_data) throw std::bad_alloc();
        m_size = bytes;
        return;
    }
#endif
    m_data = static_cast<char*>(std::malloc(bytes));
    if (!m_data) throw std::bad_alloc();
    m_size = bytes;
}

void MemoryBlock::release() {
    if (!m_data) return;
#if defined(__linux__)
    if (m_mapped != 0) {
        munmap(m_data, m_mapped);
        m_data = nullptr;
        return;
    }
#endif
    std::free(m_data);
    m_data = nullptr;
}

}  // namespace kavrell
