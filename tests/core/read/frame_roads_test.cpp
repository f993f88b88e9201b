// SPDX-License-Identifier: GPL-3.0-or-later
// The same frames by every road a frame can take — a text log line, a KISS
// log with text metadata, a gr-satellites KISS file, a SatNOGS export and API
// answer, a live TNC stream and its recording read back — give the same
// workspace: records, raw lines, IGates, position reports and satellite
// positions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/ax25_frames.h"
#include "core/read/kiss_deframer.h"
#include "core/read/live_session.h"
#include "files/output/live_recording.h"
#include "core/read/loaders.h"
#include "core/read/received_frame.h"
#include "files/json_export.h"
#include "core/read/satnogs_reader.h"
#include "files/tidy_csv.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;
using kavrell::test::UiFrame;

namespace {

constexpr std::int64_t kFirstMs = 1495056600000;  // 2017-05-17 21:30:00 UTC

struct Received {
    std::int64_t ms;
    std::string frame;  // AX.25, without KISS command byte
    std::string line;   // the text log line of the same packet
    bool readable = true;
};

std::string hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out.push_back(kDigits[static_cast<unsigned char>(c) >> 4]);
        out.push_back(kDigits[static_cast<unsigned char>(c) & 15]);
    }
    return out;
}

// "2017-05-17 21:30:00" and its 14-digit stamp.
std::string satnogsTime(std::int64_t ms) {
    std::string t = MetadataTimeText(UtcMs{ms, 0}).substr(0, 19);
    t[4] = t[7] = '-';
    return t;
}

std::string stamp(std::int64_t ms) {
    std::string s;
    AppendLogStamp(s, UtcMs{ms, 0});
    return s;
}

// PSAT, PSAT-1 via APOFF, another station's telemetry and position report
// digipeated by PSAT (neither is the satellite's), a path of
// three digipeaters with a has-been-repeated bit, a position report, a CPU
// frame, and a frame whose address field cannot be read.
std::vector<Received> frames() {
    struct Packet {
        const char* source;
        const char* destination;
        std::initializer_list<std::string_view> path;
        const char* header;
        const char* info;
    };
    const Packet packets[] = {
        {"PSAT", "APRSON", {"ARISS"}, "PSAT>APRSON,ARISS", "T#101,849,025,177,168,122,00010101"},
        {"PSAT-1", "APOFF", {"ARISS"}, "PSAT-1>APOFF,ARISS", "T#102,812,048,160,185,125,00100100"},
        {"DL1ABC-9", "APRS", {"PSAT*"}, "DL1ABC-9>APRS,PSAT*", "T#001,849,025,177,168,122,00010101"},
        {"PSAT",
         "APRSON",
         {"ARISS", "WIDE1-1", "WIDE2-1*"},
         "PSAT>APRSON,ARISS,WIDE1-1,WIDE2-1*",
         "T#103,825,025,159,172,127,01100011"},
        {"PSAT", "APRSON", {"ARISS"}, "PSAT>APRSON,ARISS", "!4035.58N/01426.87E- PSAT W3ADO-1 s#471104"},
        {"PSAT", "APRSON", {"ARISS"}, "PSAT>APRSON,ARISS", "S#471210,13210,UmPGpYcvqJDswZkhMCNRBuislqWiYIjuAupg!"},
        {"DL1ABC-9", "APRS", {"PSAT*"}, "DL1ABC-9>APRS,PSAT*", "!5012.34N/00812.34E- s#471199"},
    };
    std::vector<Received> out;
    std::int64_t ms = kFirstMs;
    for (const Packet& p : packets) {
        out.push_back(
            {ms, UiFrame(p.source, p.destination, p.path, p.info), stamp(ms) + "," + p.header + ":" + p.info});
        ms += 10000;
    }
    // Only the destination, with its last-address bit: a KISS log takes the
    // information field from byte 24 of the frame, as with one digipeater.
    const std::string info = "T#104,836,035,178,163,115,11111100";
    out.push_back({ms, kavrell::test::Ax25AddressBytes("APRSON", true) + std::string(16, 'B') + info,
                   stamp(ms) + ",PSAT>APRSON,KISS:" + info, false});
    return out;
}

std::string kissData(std::string_view frame) {
    std::string out;
    AppendKissFrame(out, std::string(1, '\0') + std::string(frame));
    return out;
}

std::string kissMetadata(std::string_view text) {
    std::string out;
    AppendKissFrame(out, "\x09" + std::string(text));
    return out;
}

// The workspace as JSON, without what names the file or the road.
nlohmann::json decoded(const Workspace& ws, bool keepSatPositions = true) {
    nlohmann::json j = nlohmann::json::parse(WorkspaceJsonText(ws));
    for (const char* key : {"status_line", "kiss_files", "state_line", "current_time"}) j.erase(key);
    if (!keepSatPositions) j.erase("sat_positions");
    return j;
}

// Workspaces are not copied or moved: their records refer to their lines.
using Decoded = std::unique_ptr<Workspace>;

struct Roads {
    TempDir dir;
    std::vector<Received> all = frames();

    std::vector<Received> readable() const {
        std::vector<Received> out;
        for (const Received& r : all)
            if (r.readable) out.push_back(r);
        return out;
    }

    Decoded textLog(const std::vector<Received>& received) {
        std::string text;
        for (const Received& r : received) text += r.line + "\r\n";
        Decoded made = std::make_unique<Workspace>();
        Workspace& ws = *made;
        RecordingPlatform platform(&ws);
        LoadTextLog(ws, platform, dir.write("roads.log", text));
        return made;
    }

    Decoded kissFile(const std::string& name, const std::string& bytes) {
        Decoded made = std::make_unique<Workspace>();
        Workspace& ws = *made;
        RecordingPlatform platform(&ws);
        RunKissBatch(ws, platform, {dir.write(name, bytes)});
        EXPECT_TRUE(platform.messages.empty());
        return made;
    }

    Decoded kissWithTextMetadata() {
        std::string bytes;
        for (const Received& r : all)
            bytes += kissMetadata(MetadataTimeText(UtcMs{r.ms, 0}) + ";;;;;") + kissData(r.frame);
        return kissFile("text-metadata.kss", bytes);
    }

    Decoded grSatellites() {
        std::string bytes;
        for (const Received& r : all) {
            std::string ms(8, '\0');
            for (int i = 0; i < 8; ++i) ms[7 - i] = static_cast<char>(static_cast<std::uint64_t>(r.ms) >> (8 * i));
            bytes += kissMetadata(ms) + kissData(r.frame);
        }
        return kissFile("gr-satellites.kss", bytes);
    }

    Decoded satnogs(const std::string& text, std::uint64_t skipped) {
        Decoded made = std::make_unique<Workspace>();
        Workspace& ws = *made;
        std::size_t at = 0;
        const SatnogsResult result = DecodeSatnogs(ws, [&]() -> std::string_view {
            const std::string_view rest = std::string_view(text).substr(at);
            at = text.size();
            return rest;
        });
        EXPECT_EQ(result.skipped, skipped);
        UpdateTimeSpan(ws);
        return made;
    }

    Decoded satnogsExport() {
        std::string text;
        for (const Received& r : all) text += satnogsTime(r.ms) + "|" + hex(r.frame) + "\n";
        return satnogs(text, 1);
    }

    Decoded satnogsApi() {
        nlohmann::json array = nlohmann::json::array();
        for (const Received& r : all) {
            std::string time = satnogsTime(r.ms);
            time[10] = 'T';
            // SatNOGS writes microseconds.
            if (r.ms % 1000 != 0) time += "." + std::to_string(1000 + r.ms % 1000).substr(1) + "456";
            array.push_back({{"norad_cat_id", 40654}, {"frame", hex(r.frame)}, {"timestamp", time + "Z"}});
        }
        return satnogs(array.dump(), 1);
    }

    // A live session, recording into `recording`.
    Decoded live(const std::string& recording) {
        Decoded made = std::make_unique<Workspace>();
        Workspace& ws = *made;
        std::int64_t now = 0;
        LiveSession session(ws, [&now] { return now; });
        LiveRecording file = LiveRecording::SingleFile(recording);
        session.setRecording(&file);
        for (const Received& r : all) {
            now = r.ms;
            session.feed(kissData(r.frame));
        }
        session.setRecording(nullptr);
        UpdateTimeSpan(ws);
        return made;
    }
};

TEST(FrameRoads, EveryRoadGivesTheSameWorkspace) {
    Roads roads;
    const nlohmann::json text = decoded(*roads.textLog(roads.all), false);
    const std::string recording = roads.dir.path() + "/live.kss";
    struct Road {
        const char* name;
        Decoded ws;
    };
    Road frameRoads[] = {
        {"KISS log with text metadata", roads.kissWithTextMetadata()},
        {"gr-satellites KISS file", roads.grSatellites()},
        {"live session", roads.live(recording)},
    };
    Road recorded{"live recording read back", roads.kissFile("live.kss", kavrell::test::ReadAll(recording))};

    // The lines name their packets' own senders: only PSAT's frames (and the
    // frame without a readable address field, read as PSAT's) are records, and
    // no digipeater alias is an IGate.
    EXPECT_EQ(text["counts"], (nlohmann::json{{"health", 4}, {"cpu", 2}, {"psk", 0}}));
    EXPECT_EQ(text["igates"], nlohmann::json::array());
    EXPECT_EQ(text["health"][1]["digipeater"], "PSAT-1  Digipeater OFF");

    const nlohmann::json kiss = decoded(*frameRoads[0].ws);
    ASSERT_EQ(kiss["sat_positions"].size(), 1u);
    EXPECT_EQ(kiss["sat_positions"][0],
              "2017/05/17 21:30:40.000 UTC : SAT: 0000000 | 0000000 |  POS: 40\xC2\xB0N | 014\xC2\xB0"
              "E");
    for (Road* road : {&frameRoads[0], &frameRoads[1], &frameRoads[2], &recorded}) {
        EXPECT_EQ(decoded(*road->ws, false), text) << road->name;
        EXPECT_EQ(decoded(*road->ws), kiss) << road->name;
    }
}

// Every road that knows when a frame was received to the millisecond keeps
// the milliseconds: the tidy CSV, the JSON lines and the merge of repeats
// have them. (A text log's stamp has whole seconds.)
TEST(FrameRoads, TheMillisecondsOfAReceptionReachTheCsvAndTheJsonLines) {
    Roads roads;
    for (Received& r : roads.all) r.ms += 123;
    struct Road {
        const char* name;
        Decoded ws;
        std::size_t records;
    };
    Road msRoads[] = {
        {"KISS log with text metadata", roads.kissWithTextMetadata(), 6},
        {"gr-satellites KISS file", roads.grSatellites(), 6},
        {"live session", roads.live(roads.dir.path() + "/live.kss"), 6},
        {"SatNOGS API answer", roads.satnogsApi(), 5},  // without the unreadable frame
    };
    for (const Road& road : msRoads) {
        const std::string csv = TidyCsvText(*road.ws, {});
        std::size_t rows = 0;
        for (std::size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1, ++rows)
            EXPECT_EQ(csv.substr(at + 19, 6), ".123Z,") << road.name << ": " << csv.substr(at, 40);
        EXPECT_EQ(rows, road.records) << road.name;
        EXPECT_NE(RecordJsonLine(road.ws->HealthRecords, 1).find("\"time\":\"2017/05/17 21:30:00.123 UTC\""),
                  std::string::npos)
            << road.name;
        EXPECT_EQ(IsoUtcText(*road.ws->CpuRecords.time(1)), "2017-05-17T21:30:40.123Z") << road.name;
    }
}

// SatNOGS archives skip a frame whose address field cannot be read (and say
// so); every other frame gives what the other roads give.
TEST(FrameRoads, SatnogsArchivesGiveTheSameWorkspaceForReadableFrames) {
    Roads roads;
    const nlohmann::json text = decoded(*roads.textLog(roads.readable()), false);
    const Decoded live = roads.live(roads.dir.path() + "/live.kss");
    nlohmann::json satPositions = decoded(*live)["sat_positions"];
    EXPECT_EQ(decoded(*roads.satnogsExport(), false), text);
    EXPECT_EQ(decoded(*roads.satnogsApi(), false), text);
    EXPECT_EQ(decoded(*roads.satnogsExport())["sat_positions"], satPositions);
}

}  // namespace
