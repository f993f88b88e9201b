// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled samples decode to exactly the JSON they have always given,
// and every value they hold is one the spacecraft can have.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/store/channels.h"
#include "core/read/loaders.h"
#include "files/json_export.h"
#include "core/read/satnogs_reader.h"
#include "tests/test_support.h"

using namespace kavrell;

namespace {

struct SampleCase {
    const char* sample;  // relative to the project folder, as the JSON names it
    const char* json;    // in tests/data
};

class SampleJsonTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleJsonTest, IsUnchanged) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(KAVRELL_SAMPLES).parent_path());
    Workspace ws;
    ws.DecimalMark = '.';
    kavrell::test::RecordingPlatform platform(&ws);
    const std::string sample = GetParam().sample;
    if (sample.ends_with(".kss")) RunKissBatch(ws, platform, {sample});
    else LoadTextLog(ws, platform, sample);
    std::filesystem::current_path(before);
    EXPECT_EQ(WorkspaceJsonText(ws), kavrell::test::ReadAll(std::string(KAVRELL_TEST_DATA) + "/" + GetParam().json));
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleJsonTest,
                         testing::Values(SampleCase{"samples/sample.kss", "sample.kss.json"},
                                         SampleCase{"samples/sample.log", "sample.log.json"}));

// What the spacecraft can report on each channel: temperatures of a small
// satellite in low orbit, its 8.4 V battery, the PSK31 transmitter's
// supply, current and amplifier, the one-digit flags of the CPU frame.
struct Plausible {
    Channel channel;
    double min, max;
};
// clang-format off
constexpr Plausible kPlausible[] = {
    {Channel::HealthFrame, 0, 999},
    {Channel::BatteryVolts, 8.0, 9.0},
    {Channel::SystemCurrent, 15, 120},    // mA
    {Channel::TempMinusZ, -30, 50},       // C
    {Channel::TempPlusZ, -30, 50},
    {Channel::TempCore, -30, 50},
    {Channel::OrbitNumber, 0, 9999},
    {Channel::Minute, 0, 99},             // of a 100-minute orbit
    {Channel::CoilCommand, 0, 1},
    {Channel::OrbitsLeft, 0, 9},
    {Channel::WodRate, 1, 2},
    {Channel::Posits, 0, 1},
    {Channel::SafePowerEclipse, 0, 1},
    {Channel::CmdRx, 83, 115},            // "S" or "s"
    {Channel::PskFrame, 0, 999},
    {Channel::PskDetection, 0, 100},      // %
    {Channel::AgcOperation, -110, -70},   // dBm
    {Channel::SupplyVolts, 7.0, 9.0},
    {Channel::PaCurrent, 100, 400},       // mA
    {Channel::PaTemp, -30, 50},
};
// clang-format on

// A record holding channels that were not written, and which.
struct Unwritten {
    ChannelGroup group;
    std::string frame;
    std::vector<Channel> channels;
    bool operator==(const Unwritten&) const = default;
};
void PrintTo(const Unwritten& u, std::ostream* os) {
    *os << GroupName(u.group) << " \"" << u.frame << "\":";
    for (const Channel c : u.channels) *os << " " << ChannelName(c);
}

std::vector<Channel> Channels(ChannelGroup group) {
    const auto all = ChannelsOf(group);
    return {all.begin(), all.end()};
}

struct SampleFile {
    const char* name;
    enum { Text, Kiss, Satnogs } reader;
    // Records of the deliberate bad lines that leave channels unwritten.
    std::vector<Unwritten> unwritten;
};

class SampleValuesTest : public testing::TestWithParam<SampleFile> {};

TEST_P(SampleValuesTest, AreOnesTheSpacecraftCanHave) {
    std::map<Channel, Plausible> ranges;
    for (const Plausible& p : kPlausible) ranges.emplace(p.channel, p);
    for (const ChannelGroup g : kRecordGroups)
        for (const Channel c : ChannelsOf(g)) ASSERT_TRUE(ranges.contains(c)) << ChannelName(c);
    Workspace ws;
    kavrell::test::RecordingPlatform platform(&ws);
    const std::string path = std::string(KAVRELL_SAMPLES) + "/" + GetParam().name;
    switch (GetParam().reader) {
    case SampleFile::Text: LoadTextLog(ws, platform, path); break;
    case SampleFile::Kiss: RunKissBatch(ws, platform, {path}); break;
    case SampleFile::Satnogs: RunSatnogsBatch(ws, platform, {path}); break;
    }
    ASSERT_GT(ws.HealthCount(), 10);
    std::vector<Unwritten> unwritten;
    for (const ChannelGroup g : kRecordGroups) {
        const RecordStore& store = ws.store(g);
        for (int n = 1; n <= store.count(); ++n) {
            Unwritten missing{g, std::string(store.frameText(n)), {}};
            for (const Channel c : ChannelsOf(g)) {
                if (!store.isWritten(n, c)) {
                    missing.channels.push_back(c);
                    continue;
                }
                const double v = store.value(n, c);
                const Plausible& range = ranges.at(c);
                EXPECT_TRUE(v >= range.min && v <= range.max) << ChannelName(c) << " = " << v << " in " << GroupName(g)
                                                              << " record " << n << " \"" << store.frameText(n) << "\"";
            }
            // A position report ends in "s#" with the orbit and minute: it is
            // also a CPU record of those alone, without the five flags.
            const bool positionReport = g == ChannelGroup::Cpu && missing.frame.size() == 8;  // "s#OOOOMM"
            if (positionReport)
                EXPECT_EQ(missing.channels,
                          (std::vector<Channel>{Channel::CoilCommand, Channel::OrbitsLeft, Channel::WodRate,
                                                Channel::Posits, Channel::SafePowerEclipse}))
                    << missing.frame;
            else if (!missing.channels.empty()) unwritten.push_back(std::move(missing));
        }
    }
    EXPECT_EQ(unwritten, GetParam().unwritten);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleValuesTest,
    testing::Values(SampleFile{"sample.log",
                               SampleFile::Text,
                               // A battery reading above 10 V is a bad frame: its volts stay
                               // unwritten. A W3ADO-5 line that is not a beacon ("PSK31 QSO in
                               // progress") and one without any words after the call are kept
                               // as PSK records without values.
                               {{ChannelGroup::Health, "T#143,1234,30,742,706,846,01010101", {Channel::BatteryVolts}},
                                {ChannelGroup::Psk, "", Channels(ChannelGroup::Psk)},
                                {ChannelGroup::Psk, "W3ADO-5", Channels(ChannelGroup::Psk)}}},
                    SampleFile{"sample.kss", SampleFile::Kiss, {}}, SampleFile{"archive.log", SampleFile::Text, {}},
                    SampleFile{"archive-satnogs.txt", SampleFile::Satnogs, {}},
                    SampleFile{"archive-satnogs.json", SampleFile::Satnogs, {}},
                    SampleFile{"archive-grsat.kss", SampleFile::Kiss, {}}),
    [](const testing::TestParamInfo<SampleFile>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
