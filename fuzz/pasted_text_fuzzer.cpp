// SPDX-License-Identifier: GPL-3.0-or-later
// A whole paste box through LoadPastedText, twice on one Workspace: the
// second load must reset the counts and store exactly the same records, and
// leave the lists as the first did (the box's text in them once).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/read/loaders.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

namespace {

void checkSameRecords(const RecordStore& a, const RecordStore& b) {
    FUZZ_CHECK(a.count() == b.count());
    for (int n = 1; n <= a.count(); ++n) {
        const FrameRecord x = a.record(n), y = b.record(n);
        FUZZ_CHECK(x.time == y.time && x.frame == y.frame && x.digipeater == y.digipeater);
        FUZZ_CHECK(x.bits == y.bits && x.solar == y.solar && x.written == y.written);
        // Bitwise, so that a NaN read from a frame compares equal to itself.
        FUZZ_CHECK(std::memcmp(x.values.data(), y.values.data(), sizeof x.values) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = fuzz::PasteLines(text);

    Workspace ws;
    fuzz::RecordingPlatform platform;
    LoadPastedText(ws, platform, text);
    FUZZ_CHECK(platform.loadsEnded() == 1);
    FUZZ_CHECK(platform.messages.empty());
    fuzz::CheckLines(ws, lines);
    fuzz::CheckStatistics(ws);
    fuzz::CheckJson(ws);

    Workspace first;
    for (const ChannelGroup g : kRecordGroups) {
        for (int n = 1; n <= ws.store(g).count(); ++n) first.AddRecord(g, ws.store(g).record(n));
    }
    const int raw = ws.RawLineList.count();
    const int reports = ws.PositionReportList.count();
    const std::string olo = ws.OloLog;
    const std::vector<std::string> igates = ws.IGateList.items();
    LoadPastedText(ws, platform, text);
    FUZZ_CHECK(platform.loadsEnded() == 2);
    FUZZ_CHECK(ws.RawLineList.count() == raw && ws.PositionReportList.count() == reports);
    FUZZ_CHECK(ws.OloLog == olo && ws.IGateList.items() == igates);
    fuzz::CheckLines(ws, lines);
    fuzz::CheckStatistics(ws);
    for (const ChannelGroup g : kRecordGroups) checkSameRecords(first.store(g), ws.store(g));
    return 0;
}
