// The Workspace: everything decoded since the program started. Its records
// (RecordView, FrameRecord) and their RecordStore, the text lists, and the
// arena they keep their texts in are declared here too; the channels are in
// channels.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "channels.h"
#include "memory_block.h"

namespace kavrell {

enum class Digipeater : std::uint8_t { None, On, Off };

// The engineering values of one frame, by channel. A value that the frame
// did not write reads as 0 and knows it was not written.
struct ChannelValues {
    std::array<double, kChannelCount> values{};
    std::uint32_t written = 0;

    void setValue(Channel c, double v) {
        values[ChannelSlot(c)] = v;
        written |= 1u << ChannelSlot(c);
    }
    bool isWritten(Channel c) const { return (written >> ChannelSlot(c)) & 1u; }
    double value(Channel c) const { return values[ChannelSlot(c)]; }
};

// One decoded telemetry frame as the decoders hand it to a store: the texts
// refer to the decoder's buffers and are copied by the store.
struct RecordView : ChannelValues {
    std::string_view time;
    std::string_view frame;
    std::string_view bits;
    std::string_view solar;
    Digipeater digipeater = Digipeater::None;
};

// One decoded telemetry frame with texts of its own, as the views read it.
struct FrameRecord : ChannelValues {
    RecordView view() const;  // refers to this record's texts

    std::string time;
    std::string frame;
    std::string digipeater;
    std::string bits;
    std::string solar;
};

inline constexpr std::string_view kDigipeaterOn = "PSAT  Digipeater ON";
inline constexpr std::string_view kDigipeaterOff = "PSAT-1  Digipeater OFF";

std::string_view DigipeaterText(Digipeater d);
Digipeater DigipeaterOf(std::string_view text);

// Texts stored back to back in large chunks: no reallocation copies the
// texts already stored, and no text costs a heap block of its own.
class TextArena {
public:
    using Handle = std::uint64_t;
    // Stores `count` texts contiguously; gives the handle of the first.
    Handle append(const std::string_view* texts, std::size_t count);
    Handle append(std::string_view text) { return append(&text, 1); }
    std::string_view get(Handle h, std::uint64_t length) const {
        return std::string_view(m_chunks[h >> 32].block.data() + (h & 0xFFFFFFFFu), length);
    }
    void clear();
    // Drops the texts from handle `h` on (texts stored after it included).
    void rewind(Handle h);
    // Takes over the chunks of `later`; gives what to add to its handles
    // (see moved()).
    Handle takeChunks(TextArena&& later);
    static Handle moved(Handle h, Handle shift) { return h + shift; }

private:
    static constexpr std::size_t kFirstChunkSize = std::size_t{4} << 10;
    static constexpr std::size_t kChunkSize = std::size_t{4} << 20;
    struct Chunk {
        MemoryBlock block;
        std::size_t used = 0;
    };
    std::vector<Chunk> m_chunks;
};

// The records of one group, numbered from 1. Texts live in one arena and only
// the values of the group's own channels are kept, so millions of records
// stay compact.
class RecordStore {
public:
    explicit RecordStore(ChannelGroup group);

    ChannelGroup group() const { return m_group; }
    int count() const { return static_cast<int>(m_slots.size()); }

    // Record n (1..count); any other number reads as an empty record.
    FrameRecord record(int n) const;
    // The same without copies: its texts refer to this store and stay valid
    // until the store changes.
    RecordView view(int n) const;
    std::string_view timeText(int n) const { return text(n, 0); }
    std::string_view frameText(int n) const { return text(n, 1); }
    std::string_view bitsText(int n) const { return text(n, 2); }
    std::string_view solarLetters(int n) const { return text(n, 3); }
    std::string_view digipeaterText(int n) const;
    double value(int n, Channel channel) const;
    bool isWritten(int n, Channel channel) const;

    void append(const RecordView& r);
    // Appends the records of `later`, a store of the same group.
    void append(RecordStore&& later);
    void clear();

private:
    struct Slot {
        TextArena::Handle texts;
        std::uint32_t lengths[4];  // time, frame, bits, solar
        std::uint8_t digipeater;   // 0 none, 1 on, 2 off
        std::uint8_t written;      // bit i: the group's channel i
    };
    bool valid(int n) const { return n >= 1 && n <= count(); }
    std::string_view text(int n, int field) const;

    ChannelGroup m_group;
    std::span<const Channel> m_channels;
    SegmentedArray<Slot> m_slots;
    SegmentedArray<double> m_values;  // one per channel of the group, per record
    TextArena m_texts;
};

// An arrival-ordered list of texts, stored back to back.
class TextList {
public:
    void append(std::string_view text);
    // Appends one entry made of these parts, without building it first.
    void append(std::initializer_list<std::string_view> parts);
    int count() const { return static_cast<int>(m_entries.size()); }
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

private:
    void truncate(int n);

    struct Entry {
        TextArena::Handle text;
        std::uint64_t length;
    };
    TextArena m_texts;
    SegmentedArray<Entry> m_entries;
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

class Workspace {
public:
    RecordStore HealthRecords{ChannelGroup::Health};
    RecordStore CpuRecords{ChannelGroup::Cpu};
    RecordStore PskRecords{ChannelGroup::Psk};

    TextList RawLineList;
    SortedTextList IGateList;
    TextList PositionReportList;
    TextList SatPositionList;
    std::string OloLog;
    std::array<std::string, 3> BulletinText;
    SortedTextList KissFileList;  // file names, as the file system gives them

    // The time text of the line decoded last, and the file being read.
    std::string CurrentTime;
    std::string CurrentFile;  // a file name, as the file system gives it
    // File names and the words around them: the file system's bytes, not
    // Windows-1252, and shown as file names are.
    std::string StatusLine;
    std::string TimeSpanText;
    std::string StateLine;
    Channel SelectedChannel = Channel::HealthFrame;

    // Which texts of the line at hand the decoders wrote (DecodeLine: the
    // time and the bulletins; the KISS reader: the time and the state line).
    // They are "last one wins": a part of a file decoded in a workspace of
    // its own hands on only those it wrote (see two_part.cpp).
    struct LineAtHandWrites {
        bool currentTime = false;
        bool stateLine = false;
        std::array<bool, 3> bulletins{};
    };
    LineAtHandWrites LineAtHandWritten;

    // The decimal mark of the user's regional settings, used by every
    // number shown or exported.
    char DecimalMark = '.';

    // Called after every record stored, with its group and number, for
    // output that streams records as they are decoded. The records of a
    // later part appended by AppendDecoded are reported group by group.
    std::function<void(ChannelGroup, int)> RecordStored;

    int HealthCount() const { return HealthRecords.count(); }
    int CpuCount() const { return CpuRecords.count(); }
    int PskCount() const { return PskRecords.count(); }

    RecordStore& store(ChannelGroup group);
    const RecordStore& store(ChannelGroup group) const;

    // Sets all three counts to 0 and recomposes StatisticsLine.
    void ResetCounts();
    // Grows by one at every ResetCounts: whoever appends records on top of a
    // load (a live session) sees that the load started afresh.
    std::uint64_t ResetGeneration() const { return m_resetGeneration; }
    // Stores the next record of the group, recomposes StatisticsLine and
    // gives the new record number.
    int CountFrame(ChannelGroup group, const RecordView& record);
    int CountFrame(ChannelGroup group, const FrameRecord& record) { return CountFrame(group, record.view()); }

    // Composed from the counts as they stood at the last counted frame.
    std::string StatisticsLine() const;

    // Adds what `later` decoded from the input that follows the input of
    // this workspace, as if it had been decoded here: records, lists, OLO
    // messages, IGates and the statistics line. The texts of the line at
    // hand (CurrentTime, the state line, ...) are left to the caller.
    void AppendDecoded(Workspace&& later);
    // Appends only the records of `later`, counted as if decoded here.
    void AppendRecords(Workspace&& later);

    // Adds a call sign to IGateList, once.
    void AddIGate(std::string_view call);

    // The paste box is decoded again at every change, but adds its text to
    // the lists once: what its earlier text added (raw lines, position
    // reports, OLO messages, IGates no load or live frame also gave) is taken
    // out before its new text is decoded between these two calls.
    void BeginPastedText();
    void EndPastedText();

    // The 14-digit stamps of the raw lines, earliest and latest, for the
    // time span; kept up to date by ScanRawLineStamps.
    struct StampRange {
        int scanned = 0;  // raw lines looked at so far
        std::string earliest;
        std::string latest;
        std::pair<std::uint64_t, std::uint64_t> earliestKey{};
        std::pair<std::uint64_t, std::uint64_t> latestKey{};
    };
    const StampRange& ScanRawLineStamps();

private:
    StampRange m_stamps;
    // The share of the lists that the paste box's text gave.
    struct PastedShare {
        StampRange stampsBefore;  // of the raw lines before the box's
        int rawLinesFrom = 0;
        int rawLines = 0;
        int positionReportsFrom = 0;
        int positionReports = 0;
        std::size_t oloFrom = 0;
        std::size_t oloSize = 0;
        std::unordered_set<std::string> igates;  // given by the box alone
        std::vector<std::string> igatesBefore;   // while decoding: the list before
    };
    PastedShare m_pasted;
    std::uint64_t m_resetGeneration = 0;

    std::array<int, 3> m_statisticsCounts{};
    bool m_statisticsComposed = false;
};

}  // namespace kavrell
