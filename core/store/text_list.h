// SPDX-License-Identifier: GPL-3.0-or-later
// The lists of texts the Workspace keeps: TextList in order of arrival,
// SortedTextList in alphabetical order ignoring case.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/memory_block.h"
#include "core/store/text_arena.h"

namespace kavrell {

// An arrival-ordered list of texts, stored back to back. A stretch that
// repeats the stretch before it (a file loaded again) can be kept as a
// reference to it, without texts or entries of its own.
class TextList {
public:
    void append(std::string_view text);
    // Appends one entry made of these parts, without building it first.
    void append(std::initializer_list<std::string_view> parts);
    int count() const { return m_count; }
    std::string_view at(int index) const;  // 0-based; outside reads as empty
    std::string_view first() const { return at(0); }
    std::string_view last() const { return at(count() - 1); }
    // Appends the entries of `later`.
    void append(TextList&& later);
    // Removes `n` entries from index `from` on; the later ones move up.
    void erase(int from, int n);
    // How often entries were removed: a view that shows the list rebuilds
    // itself when this changes, and otherwise only adds the new entries.
    std::uint64_t erasures() const { return m_erasures; }
    // When the entries from `from` on repeat, text for text, as many entries
    // just before them (a file loaded again), they become a reference to
    // those and their own texts are given back. The entries read as before.
    void shareRepeatedRun(int from);

private:
    struct Entry {
        TextArena::Handle text;  // a counted text (TextArena::appendCounted)
    };
    // A stretch of the list from entry `from` on, `n` entries: texts of its
    // own (entries of m_entries from `source` on), or the texts of the list
    // entries from `source` on, which hold their own.
    struct Run {
        int from;
        int n;
        bool shared;
        std::int64_t source;
    };
    void appendEntry(const Entry& e);
    const Run& runOf(int index) const;
    void truncate(int n);

    TextArena m_texts;
    SegmentedArray<Entry> m_entries;  // the entries with texts of their own, in list order
    std::vector<Run> m_runs;          // in list order, from 0 to m_count
    int m_count = 0;
    std::uint64_t m_erasures = 0;
};

// A list kept in alphabetical order ignoring case; a new entry goes after the
// entries equal to it ignoring case.
class SortedTextList {
public:
    void insertSorted(std::string_view text);
    // The list becomes `texts` sorted at once, in the order that inserting
    // them one by one with insertSorted gives: entries equal ignoring case
    // keep their order.
    void assignSorted(std::vector<std::string> texts);
    bool insertSortedUnique(std::string_view text);  // exact comparison
    void erase(std::string_view text);               // the entry equal to `text`, if any
    // The same as insertSortedUnique of each entry of `later` in its order,
    // in one pass over both lists.
    void mergeUnique(const SortedTextList& later);
    void clear() {
        m_items.clear();
        m_exact.clear();
    }
    int count() const { return static_cast<int>(m_items.size()); }
    const std::string& at(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    const std::vector<std::string>& items() const { return m_items; }

private:
    std::vector<std::string> m_items;
    // Every entry, for a quick exact membership test without building a string.
    struct Hash {
        using is_transparent = void;
        // FNV-1a: call signs are a few bytes long, where it beats a general hash.
        std::size_t operator()(std::string_view s) const {
            std::uint64_t h = 14695981039346656037ull;
            for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            return static_cast<std::size_t>(h);
        }
    };
    std::unordered_set<std::string, Hash, std::equal_to<>> m_exact;
};

}  // namespace kavrell
