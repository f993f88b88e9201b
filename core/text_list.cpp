// TextList and SortedTextList.
#include "text_list.h"

#include <algorithm>
#include <optional>

#include "text.h"

namespace kavrell {

// Stores one copy of the text in the arena; the entry keeps its handle and length, with the
// kShared bit clear.
void TextList::append(std::string_view text) { m_entries.push_back({m_texts.append(text), text.size()}); }

// Puts the parts back to back as one entry, with the summed length, so a line built from pieces
// costs no temporary string.
void TextList::append(std::initializer_list<std::string_view> parts) {
    std::uint64_t length = 0;
    for (const std::string_view p : parts) length += p.size();
    m_entries.push_back({m_texts.append(parts.begin(), parts.size()), length});
}

void TextList::append(TextList&& later) {
    // The moved entries' handles pointed into `later`'s arena; adding the shift makes them point
    // at the same bytes among this arena's chunks.
    const TextArena::Handle shift = m_texts.takeChunks(std::move(later.m_texts));
    for (std::size_t i = 0; i < later.m_entries.size(); ++i)
        later.m_entries[i].text = TextArena::moved(later.m_entries[i].text, shift);
    m_entries.append(std::move(later.m_entries));
}

void TextList::truncate(int n) {
    // A negative `n`, or one at or past the count, leaves the list as it is.
    if (n < 0 || n >= count()) return;
    // The texts of the dropped entries that hold their own: they follow
    // every text a kept entry refers to.
    std::optional<TextArena::Handle> firstOwn;
    for (std::size_t i = static_cast<std::size_t>(n); i < m_entries.size() && !firstOwn; ++i)
        if (!(m_entries[i].length & kShared)) firstOwn = m_entries[i].text;
    m_entries.truncate(static_cast<std::size_t>(n));
    // With no own text among the dropped entries (all shared), the arena keeps every byte.
    if (firstOwn) m_texts.rewind(*firstOwn);
}

void TextList::erase(int from, int n) {
    if (from < 0 || n <= 0 || from >= count()) return;
    n = std::min(n, count() - from);
    // Taken before the rewrite because the move assignment below replaces m_erasures with that of
    // `kept`.
    const std::uint64_t erasures = m_erasures + 1;
    if (from + n == count()) {
        m_erasures = erasures;
        truncate(from);
        return;
    }
    // Entries in the middle: the list is written anew without them.
    TextList kept;
    for (int i = 0; i < count(); ++i) {
        // Every kept entry, shared or not, gets its own copy of its text in the new arena, so
        // nothing stays shared after a middle erase.
        if (i < from || i >= from + n) kept.append(at(i));
    }
    *this = std::move(kept);
    m_erasures = erasures;
}

void TextList::shareRepeatedRun(int from) {
    const int n = count() - from;
    // The run [from, count) must have an equal run just before it. With count 10 and from 5,
    // entries 5 to 9 are compared with 0 to 4; from 3 gives n 7 > 3 and nothing happens.
    if (from < 0 || n <= 0 || n > from) return;
    for (int i = 0; i < n; ++i)
        if (at(from - n + i) != at(from + i)) return;
    // The run's own texts are the last of the arena, from its first own one on.
    std::optional<TextArena::Handle> firstOwn;
    for (int i = 0; i < n; ++i) {
        Entry& e = m_entries[static_cast<std::size_t>(from + i)];
        const Entry& earlier = m_entries[static_cast<std::size_t>(from - n + i)];
        if (!firstOwn && !(e.length & kShared)) firstOwn = e.text;
        // The entry points at the earlier text, and the bit marks it as not owning it. A shared
        // earlier entry passes its bit on unchanged.
        e = {earlier.text, earlier.length | kShared};
    }
    if (firstOwn) m_texts.rewind(*firstOwn);
}

std::string_view TextList::at(int index) const {
    // Out of range gives an empty view. The mask strips the shared bit so the length is the text's
    // own.
    if (index < 0 || index >= count()) return {};
    const Entry& e = m_entries[static_cast<std::size_t>(index)];
    return m_texts.get(e.text, e.length & ~kShared);
}

void SortedTextList::insertSorted(std::string_view text) {
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                                     [](std::string_view a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items.insert(at, std::string(text));
    m_exact.emplace(text);
}

void SortedTextList::assignSorted(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items = std::move(texts);
    m_exact.clear();
    m_exact.insert(m_items.begin(), m_items.end());
}

bool SortedTextList::insertSortedUnique(std::string_view text) {
    // Uniqueness is exact, case included: "Ab" beside "ab" is added, after it.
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
    // Only the first exact match goes; the case-insensitive order of the rest is untouched.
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
        // Also keeps a text repeated within `later` from being merged twice.
        m_exact.emplace(text);
    }
    while (mine != m_items.end()) merged.push_back(std::move(*mine++));
    m_items = std::move(merged);
}

}  // namespace kavrell
