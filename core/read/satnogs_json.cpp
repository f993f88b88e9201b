// SPDX-License-Identifier: GPL-3.0-or-later
// The SatNOGS API's JSON array, element by element. The array itself (its
// brackets, the commas between elements) and the brackets within each
// element must be sound, for without them the next element cannot be found;
// within an element only the names and texts the decoder uses are checked.
#include "core/read/satnogs_json.h"

#include <utility>

#include "core/base/text.h"
#include "core/read/json_string.h"

namespace kavrell {

namespace {

// Brackets nested deeper than this within one element are counted but not
// told apart by kind: their opening brackets alone would be a value longer
// than the 64 KiB any "timestamp" or "frame" may have. The element is
// skipped, and memory stays a bit per level.
constexpr std::size_t kDeepest = std::size_t{64} << 10;
// A frame has at most 511 bytes, 1,022 hex digits, and a time a few dozen
// characters: a longer text cannot hold either and is not stored.
constexpr std::size_t kLongestText = std::size_t{64} << 10;
// "timestamp" with every letter escaped ("\u0074…") takes 54 bytes.
constexpr std::size_t kLongestName = 64;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A number or a literal (true, false, null) ends at the next byte that is
// JSON structure or a blank.
bool endsScalar(char c) {
    return isBlank(c) || c == ',' || c == ':' || c == '[' || c == ']' || c == '{' || c == '}' || c == '"';
}
bool startsScalar(char c) { return c == '-' || (c >= '0' && c <= '9') || c == 't' || c == 'f' || c == 'n'; }

// A byte as a message names it: "x", or its value when it cannot be shown.
std::string shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7F) return std::string("\"") + c + "\"";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("the byte 0x") + kHex[byte >> 4] + kHex[byte & 0xF];
}

const char* const kNotMembers = "the object is not of the form {\"name\": value, \xE2\x80\xA6}";

}  // namespace

SatnogsJsonArray::SatnogsJsonArray(SatnogsJsonEntries& entries, std::uint64_t line)
    : m_entries(entries), m_line(line) {}

void SatnogsJsonArray::feed(std::string_view block) {
    for (const char c : block) {
        if (m_state == State::Stopped) return;
        if (m_inString) {
            stringByte(c);
        } else {
            while (step(c)) {
            }
        }
        if (c == '\n') ++m_line;
    }
}

void SatnogsJsonArray::finish() {
    if (m_state == State::Closed || m_state == State::Stopped) return;
    if (m_inElement) {
        m_stop = SatnogsSkip{m_elementLine, "the file ends inside entry " + std::to_string(m_elements + 1)};
    } else {
        m_stop = SatnogsSkip{m_line, "the file ends before the array's closing \"]\""};
    }
    m_state = State::Stopped;
}

// One byte outside a string; true when the state it led to takes it again.
bool SatnogsJsonArray::step(char c) {
    switch (m_state) {
    case State::FirstElement:
    case State::NextElement:
        if (isBlank(c)) return false;
        if (c == ']' && m_state == State::FirstElement) m_state = State::Closed;
        else startElement(c);
        return false;
    case State::AfterElement:
        if (isBlank(c)) return false;
        if (c == ',') m_state = State::NextElement;
        else if (c == ']') m_state = State::Closed;
        else broken(shown(c) + " stands where \",\" or \"]\" belongs");
        return false;
    case State::Closed:
        // A file written into preallocated space, or copied to a sparse
        // file, can end in NUL bytes.
        if (!isBlank(c) && c != '\0') broken(shown(c) + " follows the array's closing \"]\"");
        return false;
    case State::Stopped: return false;
    case State::Scalar:
        if (!endsScalar(c)) return false;
        notAnObject();
        return true;
    case State::Nested: nested(c); return false;
    case State::Value: return memberValue(c);
    default: return member(c);
    }
}

void SatnogsJsonArray::startElement(char c) {
    m_elementLine = m_line;
    m_inElement = true;
    if (c == '{') {
        m_inObject = true;
        m_time.reset();
        m_frame.reset();
        m_observer.clear();
        m_timeNotText = m_frameNotText = m_bad = false;
        m_state = State::FirstName;
    } else if (c == '[') {
        open(c);
        m_state = State::Nested;
    } else if (c == '"') {
        beginString(false, 0);  // its end ends the element
    } else if (startsScalar(c)) {
        m_state = State::Scalar;
    } else {
        m_inElement = false;
        broken(shown(c) + " stands where an entry begins");
    }
}

// Within brackets: only strings and brackets matter.
void SatnogsJsonArray::nested(char c) {
    if (c == '"') beginString(false, 0);
    else if (c == '[' || c == '{') open(c);
    else if (c == ']' || c == '}') close(c);
}

void SatnogsJsonArray::open(char c) {
    if (m_nesting.size() < kDeepest) {
        m_nesting.push_back(c == '{');
        return;
    }
    if (++m_tooDeep == 1 && m_inObject)
        badEntry("the object nests more than " + std::to_string(kDeepest) + " levels deep");
}

void SatnogsJsonArray::close(char c) {
    if (m_tooDeep != 0) {
        --m_tooDeep;
    } else if (m_nesting.back() != (c == '}')) {
        return broken(shown(c) + " closes a " + (m_nesting.back() ? "\"{\"" : "\"[\""));
    } else {
        m_nesting.pop_back();
    }
    if (m_tooDeep != 0 || !m_nesting.empty()) return;
    if (m_inObject) m_state = State::Value;
    else notAnObject();
}

// The structure of an object's members, up to each value.
bool SatnogsJsonArray::member(char c) {
    if (isBlank(c)) return false;
    switch (m_state) {
    case State::FirstName:
    case State::Name:
        if (c == '"') {
            beginString(true, kLongestName);
            return false;
        }
        if (c == '}' && m_state == State::FirstName) {
            finishEntry();
            return false;
        }
        break;
    case State::Colon:
        if (c == ':') {
            m_state = State::ValueStart;
            return false;
        }
        break;
    case State::ValueStart:
        if (m_member == Member::Other) {
            m_state = State::Value;
            return true;
        }
        if (c == '"') {
            beginString(true, kLongestText);
            return false;
        }
        notText();
        m_state = State::Value;
        return true;
    case State::AfterText:
        if (c != ',' && c != '}') notText();  // more than one text
        m_state = State::Value;
        return true;
    default: break;
    }
    badEntry(kNotMembers);
    m_state = State::Value;
    return true;
}

// A member's value passed over, up to the "," or "}" after it.
bool SatnogsJsonArray::memberValue(char c) {
    switch (c) {
    case '"': beginString(false, 0); break;
    case '[':
    case '{':
        open(c);
        m_state = State::Nested;
        break;
    case ',': m_state = State::Name; break;
    case '}': finishEntry(); break;
    case ']': broken("\"]\" closes a \"{\""); break;
    default: break;
    }
    return false;
}

void SatnogsJsonArray::beginString(bool keep, std::size_t limit) {
    m_inString = true;
    m_escaped = false;
    m_keep = keep;
    m_tooLong = false;
    m_limit = limit;
    m_raw.clear();
}

void SatnogsJsonArray::stringByte(char c) {
    if (m_escaped) {
        m_escaped = false;
    } else if (c == '\\') {
        m_escaped = true;
    } else if (c == '"') {
        m_inString = false;
        return stringEnded();
    }
    if (!m_keep) return;
    if (m_raw.size() < m_limit) m_raw.push_back(c);
    else m_tooLong = true;
}

void SatnogsJsonArray::stringEnded() {
    switch (m_state) {
    case State::FirstElement:
    case State::NextElement: return notAnObject();
    case State::FirstName:
    case State::Name: return nameEnded();
    case State::ValueStart: return textEnded();
    default: return;  // within a value passed over
    }
}

void SatnogsJsonArray::nameEnded() {
    m_member = Member::Other;
    m_state = State::Colon;
    if (m_tooLong || DecodeJsonString(m_raw, m_name) != JsonStringFault::None) return;
    if (m_name == "timestamp") m_member = Member::Timestamp;
    else if (m_name == "frame") m_member = Member::Frame;
    else if (m_name == "observer") m_member = Member::Observer;
}

void SatnogsJsonArray::textEnded() {
    m_state = State::AfterText;
    if (m_member == Member::Observer) {
        // Only named on the map: one that cannot be read costs no frame. A
        // byte that is not UTF-8 (a Latin-1 "é" in a call sign's comment) is
        // U+FFFD, as the map files write it; the station stays.
        JsonStringFault fault = m_tooLong ? JsonStringFault::None : DecodeJsonString(m_raw, m_observer);
        if (fault == JsonStringFault::NotUtf8) fault = DecodeJsonString(FileNameToUtf8(m_raw), m_observer);
        if (m_tooLong || fault != JsonStringFault::None) m_observer.clear();
        return;
    }
    if (m_tooLong) return badEntry("the JSON text holds a value longer than 64 KiB");
    const bool time = m_member == Member::Timestamp;
    std::optional<std::string>& text = time ? m_time : m_frame;
    if (!text) text.emplace();
    const JsonStringFault fault = DecodeJsonString(m_raw, *text);
    if (fault != JsonStringFault::None) {
        return badEntry(std::string("the \"") + (time ? "timestamp" : "frame") + "\" text " +
                        std::string(JsonStringFaultText(fault)));
    }
    (time ? m_timeNotText : m_frameNotText) = false;
}

// The member in hand is "timestamp" or "frame" with a value that is not one text.
void SatnogsJsonArray::notText() {
    if (m_member == Member::Timestamp) m_timeNotText = true;
    else if (m_member == Member::Frame) m_frameNotText = true;
}

// The first fault found within an object is the reason it is skipped.
void SatnogsJsonArray::badEntry(std::string reason) {
    if (m_bad) return;
    m_bad = true;
    m_badReason = std::move(reason);
}

void SatnogsJsonArray::finishEntry() {
    if (m_bad) {
        m_entries.unreadable(m_elementLine, std::move(m_badReason));
    } else if (!m_time || m_timeNotText) {
        m_entries.unreadable(m_elementLine, "the object has no \"timestamp\" text");
    } else if (!m_frame || m_frameNotText) {
        m_entries.unreadable(m_elementLine, "the object has no \"frame\" text");
    } else {
        m_entries.entry(m_elementLine, *m_time, *m_frame, m_observer);
    }
    elementDone();
}

void SatnogsJsonArray::notAnObject() {
    m_entries.unreadable(m_elementLine, "the array element is not an object");
    elementDone();
}

void SatnogsJsonArray::elementDone() {
    ++m_elements;
    m_inElement = m_inObject = false;
    m_state = State::AfterElement;
}

void SatnogsJsonArray::broken(std::string detail) {
    m_stop = SatnogsSkip{m_line, "the JSON text is not valid: " + std::move(detail)};
    m_state = State::Stopped;
}

}  // namespace kavrell
