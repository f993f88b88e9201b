// SPDX-License-Identifier: GPL-3.0-or-later
// A large file formatted in parts on two threads. Formatting takes most of
// the time of a large export (the tidy CSV, the map files): two writers
// take the parts by turns, one on this thread and one on another, and
// hand their texts on in the parts' order.
#pragma once

#include <cstddef>
#include <future>

namespace kavrell {

// Writes parts [0, count): write(writer, part) formats part `part` into
// `writer`, whose text() holds what it formatted since its clear(). `mine`
// writes the even parts on this thread while `theirs` writes the odd ones
// on another; `out` is given each part's text in order, on this thread.
template <class Writer, class WritePart, class Out>
void WriteOnTwoThreads(std::size_t count, Writer& mine, Writer& theirs, const WritePart& write, const Out& out) {
    for (std::size_t part = 0; part < count; part += 2) {
        std::future<void> other;
        if (part + 1 < count)
            other = std::async(std::launch::async, [&theirs, &write, part] { write(theirs, part + 1); });
        write(mine, part);
        out(mine.text());
        mine.clear();
        if (other.valid()) {
            other.get();
            out(theirs.text());
            theirs.clear();
        }
    }
}

}  // namespace kavrell
