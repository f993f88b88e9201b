// SPDX-License-Identifier: GPL-3.0-or-later
// A load in two parts answers to one pass: the same file, loaded once in one
// pass and once with a two-part size of one byte (so that every file whose
// reader finds a cut is decoded in two parts), gives the same workspace
// JSON, the same time at hand, the same messages and ended loads, and
// reports its records in the same order. The first byte of the input picks
// a text log, a KISS log or a SatNOGS file (see fuzz_files.h).
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "files/json_export.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_files.h"

using namespace kavrell;

namespace {

struct Outcome {
    std::string json;
    std::string currentTime;
    std::vector<std::string> messages;
    int loadsEnded = 0;
    std::vector<std::pair<ChannelGroup, int>> stored;  // as RecordStored reported them
};

Outcome load(fuzz::LogKind kind, const std::string& path, std::uint64_t twoPartSize) {
    Workspace ws;
    fuzz::RecordingPlatform platform(&ws);
    Outcome o;
    ws.RecordStored = [&o](ChannelGroup group, int n) { o.stored.emplace_back(group, n); };
    fuzz::LoadLog(ws, platform, kind, path, twoPartSize);
    o.json = WorkspaceJsonText(ws);
    o.currentTime = ws.CurrentTime;
    o.loadsEnded = platform.loadsEnded();
    for (const auto& m : platform.messages) o.messages.push_back(m.title + "\n" + m.text);
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::LogInput input = fuzz::SplitLogInput(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string& path = fuzz::WriteScratchFile(input.bytes);
    const Outcome one = load(input.kind, path, std::numeric_limits<std::uint64_t>::max());
    const Outcome two = load(input.kind, path, 1);
    FUZZ_CHECK(one.json == two.json);
    FUZZ_CHECK(one.currentTime == two.currentTime);
    FUZZ_CHECK(one.messages == two.messages);
    FUZZ_CHECK(one.loadsEnded == two.loadsEnded);
    FUZZ_CHECK(one.stored == two.stored);
    return 0;
}
