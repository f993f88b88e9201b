// SPDX-License-Identifier: GPL-3.0-or-later
// TextList and SortedTextList.
#include "core/store/text_list.h"

#include <algorithm>
#include <optional>

#include "core/base/text.h"

namespace kavrell {

void TextList::appendEntry(const Entry& e) {
    m_entries.push_back(e);
    // A new entry lengthens the last run when that run has texts of its own; otherwise it opens an
    // own run whose source is the entry's index in m_entries.
    if (!m_runs.empty() && !m_runs.back().shared) {
        ++m_runs.back().n;
    } else {
        m_runs.push_back({m_count, 1, false, static_cast<std::int64_t>(m_entries.size()) - 1});
    }
    ++m_count;
}

void TextList::append(std::string_view text) { appendEntry({m_texts.appendCounted(&text, 1)}); }

void TextList::append(std::initializer_list<std::string_view> parts) {
    appendEntry({m_texts.appendCounted(parts.begin(), parts.size())});
}

void TextList::append(TextList&& later) {
    const TextArena::Handle shift = m_texts.takeChunks(std::move(later.m_texts));
    for (std::size_t i = 0; i < later.m_entries.size(); ++i)
        later.m_entries[i].text = TextArena::moved(later.m_entries[i].text, shift);
    const auto entryBase = static_cast<std::int64_t>(m_entries.size());
    // A shared run's source is a list index, so it moves by our count; an own run's source is an
    // entry index, so it moves by our entry count.
    for (Run r : later.m_runs) {
        r.source += r.shared ? m_count : entryBase;
        r.from += m_count;
        Run* last = m_runs.empty() ? nullptr : &m_runs.back();
        // Own runs whose entries follow on directly in m_entries are joined into one.
        if (last && !last->shared && !r.shared && last->source + last->n == r.source) last->n += r.n;
        else m_runs.push_back(r);
    }
    m_entries.append(std::move(later.m_entries));
    m_count += later.m_count;
    later = TextList();
}

const TextList::Run& TextList::runOf(int index) const {
    // A list that was never shared or merged has one run, which is taken without a search.
    if (m_runs.size() == 1) return m_runs.front();
    const auto after =
        std::upper_bound(m_runs.begin(), m_runs.end(), index, [](int i, const Run& r) { return i < r.from; });
    return *(after - 1);
}

void TextList::truncate(int n) {
    if (n < 0 || n >= count()) return;
    // The first own entry dropped: own entries are in list order, so every
    // one after it goes too, and their texts are the last of the arena.
    auto k = static_cast<std::size_t>(&runOf(n) - m_runs.data());
    // If no own run follows, no entries or texts go, and only the runs shrink: truncate(3) of one
    // own run {0, 5} gives firstDropped 3, keeps three entries and rewinds the arena to entry 3's
    // text.
    std::size_t firstDropped = m_entries.size();
    for (std::size_t r = k; r < m_runs.size(); ++r) {
        if (m_runs[r].shared) continue;
        const int skip = r == k ? n - m_runs[r].from : 0;
        firstDropped = static_cast<std::size_t>(m_runs[r].source + skip);
        break;
    }
    if (firstDropped < m_entries.size()) {
        const TextArena::Handle text = m_entries[firstDropped].text;
        m_entries.truncate(firstDropped);
        m_texts.rewind(text);
    }
    m_runs[k].n = n - m_runs[k].from;
    // A run that the cut left with no entries is dropped as well.
    m_runs.resize(m_runs[k].n == 0 ? k : k + 1);
    m_count = n;
}

void TextList::erase(int from, int n) {
    if (from < 0 || n <= 0 || from >= count()) return;
    n = std::min(n, count() - from);
    // The count is taken first, since moving `kept` in would otherwise set it back to the zero of
    // a new list.
    const std::uint64_t erasures = m_erasures + 1;
    if (from + n == count()) {
        m_erasures = erasures;
        truncate(from);
        return;
    }
    // Entries in the middle: the list is written anew without them.
    TextList kept;
    for (int i = 0; i < count(); ++i) {
        if (i < from || i >= from + n) kept.append(at(i));
    }
    *this = std::move(kept);
    m_erasures = erasures;
}

void TextList::shareRepeatedRun(int from) {
    const int n = count() - from;
    // `n > from` means there are not `n` entries before `from` to repeat: for from 6 and count 9,
    // entries 6..8 are compared with 3..5.
    if (from < 0 || n <= 0 || n > from) return;
    for (int i = 0; i < n; ++i)
        if (at(from - n + i) != at(from + i)) return;
    // A reference to a stretch that is itself one refers to its source.
    std::int64_t source = from - n;
    // The source is followed while it lies wholly inside a shared run, so that each shared run
    // refers to entries that are not themselves shared.
    for (const Run* r = &runOf(static_cast<int>(source)); r->shared && source + n <= r->from + r->n;
         r = &runOf(static_cast<int>(source)))
        source = r->source + (source - r->from);
    truncate(from);
    m_runs.push_back({from, n, true, source});
    // truncate left the count at `from`; the shared run adds its `n` entries back.
    m_count = from + n;
}

std::string_view TextList::at(int index) const {
    if (index < 0 || index >= count()) return {};
    const Run* r = &runOf(index);
    // Shared runs are followed to the run that holds the texts, and then that run's own entry is
    // read.
    while (r->shared) {
        index = static_cast<int>(r->source + (index - r->from));
        r = &runOf(index);
    }
    const Entry& e = m_entries[static_cast<std::size_t>(r->source + (index - r->from))];
    return m_texts.getCounted(e.text);
}

void SortedTextList::insertSorted(std::string_view text) {
    // upper_bound puts the new entry after every entry equal to it ignoring case.
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                                     [](std::string_view a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items.insert(at, std::string(text));
    m_exact.emplace(text);
}

void SortedTextList::assignSorted(std::vector<std::string> texts) {
    // stable_sort keeps entries that are equal ignoring case in their given order, the order
    // insertSorted would give one by one.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items = std::move(texts);
    m_exact.clear();
    m_exact.insert(m_items.begin(), m_items.end());
}

bool SortedTextList::insertSortedUnique(std::string_view text) {
    if (m_exact.find(text) != m_exact.end()) return false;
    m_exact.emplace(text);
    const auto less = [](const std::string& a, std::string_view b) { return LessIgnoringCase(a, b); };
    auto it = std::lower_bound(m_items.begin(), m_items.end(), text, less);
    while (it != m_items.end() && CompareIgnoringCase(*it, text) == 0) ++it;
    m_items.insert(it, std::string(text));
    return true;
}

void SortedTextList::erase(std::string_view text) {
    const auto exact = m_exact.find(text);
    if (exact == m_exact.end()) return;
    m_exact.erase(exact);
    // Only the first exact match is removed from m_items.
    const auto it = std::find(m_items.begin(), m_items.end(), text);
    if (it != m_items.end()) m_items.erase(it);
}

void SortedTextList::mergeUnique(const SortedTextList& later) {
    // Entries equal ignoring case keep their order of arrival: this list's
    // first, then those of `later` in their order.
    std::vector<std::string> merged;
    merged.reserve(m_items.size() + later.m_items.size());
    auto mine = m_items.begin();
    for (const std::string& text : later.m_items) {
        if (m_exact.find(std::string_view(text)) != m_exact.end()) continue;
        while (mine != m_items.end() && !LessIgnoringCase(text, *mine)) merged.push_back(std::move(*mine++));
        merged.push_back(text);
        // Adding `text` to m_exact means a repeat of it later in `later` is skipped as well.
        m_exact.emplace(text);
    }
    while (mine != m_items.end()) merged.push_back(std::move(*mine++));
    m_items = std::move(merged);
}

}  // namespace kavrell
