// SPDX-License-Identifier: GPL-3.0-or-later
// The telemetry API's JSON array (RFC 8259), read a block at a time with
// bounded memory. Each element's extent is found at the byte level (strings
// with their escapes, brackets by kind); of an object only "timestamp",
// "frame" and "observer" are kept, and every other member is passed over whatever it holds
// (a text that is not UTF-8, a number out of any range, deep nesting), so a
// fault within one element costs that element alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/read/satnogs_reader.h"

namespace kavrell {

// Where the array's elements go, in their order.
class SatnogsJsonEntries {
public:
    virtual ~SatnogsJsonEntries() = default;
    // An object with a "timestamp" and a "frame" text; `line` is where it
    // begins. `observer` is the receiving station ("K1ABC-FN42aa"), empty
    // when the object names none as a text.
    virtual void entry(std::uint64_t line, std::string_view time, std::string_view frame,
                       std::string_view observer) = 0;
    // An element that holds no entry, and why.
    virtual void unreadable(std::uint64_t line, std::string reason) = 0;
};

class SatnogsJsonArray {
public:
    // Fed from the byte after the array's "[", which stands on `line`.
    SatnogsJsonArray(SatnogsJsonEntries& entries, std::uint64_t line);

    void feed(std::string_view block);
    // The input has ended.
    void finish();
    // Where the reading stopped before the end of the input, and why: the
    // text around the elements is broken or cut short, so what follows
    // cannot be told apart into entries. Bytes fed after it are ignored.
    const std::optional<SatnogsSkip>& stop() const { return m_stop; }

private:
    // The array; an element that is no object; an object's members.
    enum class State {
        FirstElement,
        NextElement,
        AfterElement,
        Closed,
        Stopped,
        Scalar,
        Nested,
        FirstName,
        Name,
        Colon,
        ValueStart,
        AfterText,
        Value
    };
    enum class Member { Other, Timestamp, Frame, Observer };

    bool step(char c);
    void stringByte(char c);
    void beginString(bool keep, std::size_t limit);
    void stringEnded();
    void startElement(char c);
    void nested(char c);
    void open(char c);
    void close(char c);
    bool member(char c);
    bool memberValue(char c);
    void nameEnded();
    void textEnded();
    void notText();
    void badEntry(std::string reason);
    void finishEntry();
    void notAnObject();
    void elementDone();
    void broken(std::string detail);

    SatnogsJsonEntries& m_entries;
    std::uint64_t m_line;
    State m_state = State::FirstElement;
    std::optional<SatnogsSkip> m_stop;
    std::uint64_t m_elements = 0;  // read to their end
    // The element being read.
    std::uint64_t m_elementLine = 0;
    bool m_inElement = false;
    bool m_inObject = false;
    std::vector<bool> m_nesting;  // the open brackets within it, true for "{"
    std::uint64_t m_tooDeep = 0;  // those beyond kDeepest, counted only
    // A string: whether it is kept (a member's name, "timestamp", "frame").
    bool m_inString = false;
    bool m_escaped = false;
    bool m_keep = false;
    bool m_tooLong = false;
    std::size_t m_limit = 0;
    std::string m_raw;  // the kept string as it stands between its quotes
    // The object being read.
    Member m_member = Member::Other;
    std::string m_name;
    std::optional<std::string> m_time;
    std::optional<std::string> m_frame;
    std::string m_observer;
    bool m_timeNotText = false;
    bool m_frameNotText = false;
    bool m_bad = false;
    std::string m_badReason;
};

}  // namespace kavrell
