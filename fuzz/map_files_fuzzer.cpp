// SPDX-License-Identifier: GPL-3.0-or-later
// The map files of the layers of a decoded log: a text log, a KISS log (its
// metadata predicts positions) or a SatNOGS file (its stations heard them),
// as the first byte of the input picks (see fuzz_files.h). The GeoJSON
// parses and holds a feature of each kind for each position, pass and
// station of the layers, with coordinates on the globe; the KML and the GPX
// are well-formed XML 1.0 (xml_check.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/decode/decoder.h"
#include "core/derive/map_layers.h"
#include "core/read/satnogs_reader.h"
#include "core/read/two_part.h"
#include "files/map_files.h"
#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_files.h"
#include "fuzz/xml_check.h"

using namespace kavrell;

namespace {

bool onGlobe(const nlohmann::json& position) {
    if (!position.is_array() || position.size() != 2 || !position[0].is_number() || !position[1].is_number())
        return false;
    const double lon = position[0], lat = position[1];
    return lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90;
}

bool lineOnGlobe(const nlohmann::json& line) {
    if (!line.is_array() || line.size() < 2) return false;
    for (const nlohmann::json& p : line)
        if (!onGlobe(p)) return false;
    return true;
}

void checkGeoJson(const std::string& text, const MapLayers& layers) {
    // parse() rejects malformed JSON and invalid UTF-8 by throwing.
    const nlohmann::json doc = nlohmann::json::parse(text);
    FUZZ_CHECK(doc.at("type") == "FeatureCollection");
    std::size_t reported = 0, predicted = 0, passes = 0, others = 0, stations = 0;
    for (const nlohmann::json& f : doc.at("features")) {
        FUZZ_CHECK(f.at("type") == "Feature");
        const nlohmann::json& g = f.at("geometry");
        const std::string kind = f.at("properties").at("kind");
        if (kind == "pass") {
            ++passes;
            if (g.at("type") == "LineString") {
                FUZZ_CHECK(lineOnGlobe(g.at("coordinates")));
            } else {
                FUZZ_CHECK(g.at("type") == "MultiLineString" && g.at("coordinates").size() >= 2);
                for (const nlohmann::json& line : g.at("coordinates")) FUZZ_CHECK(lineOnGlobe(line));
            }
            continue;
        }
        FUZZ_CHECK(g.at("type") == "Point" && onGlobe(g.at("coordinates")));
        if (kind == "reported") ++reported;
        else if (kind == "predicted") ++predicted;
        else if (kind == "other-station") ++others;
        else {
            FUZZ_CHECK(kind == "station");
            ++stations;
        }
    }
    std::size_t longPasses = 0, placed = 0;
    for (const auto& [first, end] : layers.passes) longPasses += end - first >= 2;
    for (const MapStation& s : layers.stations) placed += s.placed;
    FUZZ_CHECK(reported == layers.positions.size());
    FUZZ_CHECK(predicted == static_cast<std::size_t>(layers.predictedPositions));
    FUZZ_CHECK(passes == longPasses);
    FUZZ_CHECK(others == layers.others.size());
    FUZZ_CHECK(stations == placed);
}

std::string written(void (*write)(const MapLayers&, const PositionLog&, const MapFileSink&), const MapLayers& layers,
                    const PositionLog& log) {
    std::string text;
    write(layers, log, [&text](std::string_view piece) { text.append(piece); });
    return text;
}

// The workspace of the input. Text lines (at LF) and SatNOGS files are
// decoded from memory: a load from a file costs a block of a megabyte,
// slow under the sanitizers. A KISS log, whose metadata only its reader
// knows, is read from the scratch file.
void decode(Workspace& ws, const fuzz::LogInput& input) {
    switch (input.kind) {
    case fuzz::LogKind::Text:
        for (std::size_t from = 0; from < input.bytes.size();) {
            const std::size_t end = std::min(input.bytes.find('\n', from), input.bytes.size());
            DecodeLine(ws, input.bytes.substr(from, end - from));
            from = end + 1;
        }
        break;
    case fuzz::LogKind::Satnogs: {
        bool given = false;
        DecodeSatnogs(ws, [&]() -> std::string_view { return std::exchange(given, true) ? "" : input.bytes; });
        break;
    }
    case fuzz::LogKind::Kiss: {
        fuzz::RecordingPlatform platform(&ws);
        fuzz::LoadLog(ws, platform, input.kind, fuzz::WriteScratchFile(input.bytes), kTwoPartSize);
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::LogInput input = fuzz::SplitLogInput(std::string_view(reinterpret_cast<const char*>(data), size));
    Workspace ws;
    decode(ws, input);
    const MapLayers layers = BuildMapLayers(ws.Positions);

    checkGeoJson(written(WriteGeoJson, layers, ws.Positions), layers);
    for (const auto write : {WriteKml, WriteGpx}) {
        const std::string xml = written(write, layers, ws.Positions);
        if (!fuzz::WellFormedXml(xml)) {
            std::fwrite(xml.data(), 1, xml.size(), stderr);
            FUZZ_CHECK(fuzz::WellFormedXml(xml));
        }
    }
    return 0;
}
