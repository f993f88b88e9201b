// SPDX-License-Identifier: GPL-3.0-or-later
// The Workspace: everything decoded since the program started, the records
// of the three groups (record_store.h) and the lists of texts (text_list.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/store/channels.h"
#include "core/store/position_log.h"
#include "core/store/record_store.h"
#include "core/store/text_list.h"

namespace kavrell {

class Workspace {
public:
    Workspace() = default;
    // The records refer to this workspace's raw lines.
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    TextList RawLineList;
    // A record's frame is kept where it stands in its raw line, when the
    // line is one.
    RecordStore HealthRecords{ChannelGroup::Health, &RawLineList};
    RecordStore CpuRecords{ChannelGroup::Cpu, &RawLineList};
    RecordStore PskRecords{ChannelGroup::Psk, &RawLineList};

    SortedTextList IGateList;
    TextList PositionReportList;
    TextList SatPositionList;
    // One entry beside each PositionReportList entry: its time and
    // positions as numbers.
    PositionLog Positions{&PositionReportList};
    std::string OloLog;
    std::array<std::string, 3> BulletinText;
    SortedTextList KissFileList;  // file names, as the file system gives them
    // Every file a load has read since the start, once each, as
    // CurrentFile names it: what the window's outputs must not replace.
    std::vector<std::string> LoadedFiles;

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
    // later part appended by AppendDecoded are reported when they are
    // appended (see AppendDecoded).
    std::function<void(ChannelGroup, int)> RecordStored;

    int HealthCount() const { return HealthRecords.count(); }
    int CpuCount() const { return CpuRecords.count(); }
    int PskCount() const { return PskRecords.count(); }

    RecordStore& store(ChannelGroup group);
    const RecordStore& store(ChannelGroup group) const;

    // Empties the three record stores, so that every count is 0, and
    // recomposes StatisticsLine ("T: 0 | S: 0 | PSK: 0"). The lists (raw
    // lines, position reports, IGates, OLO messages) are kept.
    void ClearRecords();
    // At the end of a load (which began with ClearRecords): what it added to
    // the raw lines, the position reports and the predicted positions is
    // stored once where it repeats what the load before it added, as when
    // a file is loaded again. The lists read as before.
    void ShareRepeatedLoad();
    // Grows by one at every ClearRecords: whoever appends records on top of a
    // load (a live session) sees that the load started afresh.
    std::uint64_t ResetGeneration() const { return m_resetGeneration; }
    // Appends a record to the group's store, recomposes StatisticsLine and
    // gives the new record's number.
    int AddRecord(ChannelGroup group, const RecordView& record);
    int AddRecord(ChannelGroup group, const FrameRecord& record) { return AddRecord(group, record.view()); }

    // Composed from the counts as they stood at the last counted frame.
    std::string StatisticsLine() const;

    // Adds what `later` decoded from the input that follows the input of
    // this workspace, as if it had been decoded here: records, lists, OLO
    // messages, IGates and the statistics line. The texts of the line at
    // hand (CurrentTime, the state line, ...) are left to the caller.
    // `order`, when given, holds the group of each of `later`'s records in
    // the order they were stored, and RecordStored reports them in that
    // order; without it, group by group.
    void AppendDecoded(Workspace&& later, std::span<const ChannelGroup> order = {});
    // Appends only the records of `later`, counted as if decoded here.
    void AppendRecords(Workspace&& later, std::span<const ChannelGroup> order = {});

    // Adds a call sign to IGateList, once.
    void AddIGate(std::string_view call);
    // Adds a path to LoadedFiles, once.
    void NoteLoadedFile(const std::string& path) {
        if (std::find(LoadedFiles.begin(), LoadedFiles.end(), path) == LoadedFiles.end()) LoadedFiles.push_back(path);
    }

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
    void appendRecords(Workspace&& later, std::span<const ChannelGroup> order, int lineShift);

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
    // Where the lists stood when the load at hand began, and the load before.
    struct ListMarks {
        int rawLines = 0;
        int positionReports = 0;
        int satPositions = 0;
    };
    ListMarks m_loadMarks;
    std::uint64_t m_resetGeneration = 0;

    std::array<int, 3> m_statisticsCounts{};
    bool m_statisticsComposed = false;
};

}  // namespace kavrell
