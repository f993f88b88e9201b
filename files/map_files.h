// SPDX-License-Identifier: GPL-3.0-or-later
// The map's layers as files for other programs: GeoJSON (RFC 7946) for GIS
// tools and web maps, KML 2.2 for Google Earth, GPX 1.1 for GPS programs.
// All three are UTF-8; coordinates have 5 decimals (about a metre, finer
// than the hundredths of a minute a report gives), times are ISO 8601 UTC.
// Positions that cannot be read are never written (and never as 0,0):
// UnplacedText(layers) names them.
//
// GeoJSON, one FeatureCollection, a feature a line; the property `kind`
// tells the layer:
//   reported   a Point per reported position: time (absent without one),
//              frame (the report's information field), orbit (when the
//              report names one), stations (the call signs that heard it,
//              when any are known)
//   predicted  a Point per position a KISS log's metadata predicted: time
//   pass       a LineString per pass of two positions or more: from, to,
//              positions; a pass that crosses the antimeridian is a
//              MultiLineString cut there (RFC 7946, section 3.1.9)
//   other-station  a Point per position another station reported through
//              the satellite (PSAT digipeats them): station (its call
//              sign), time, frame, stations; never part of a pass
//   station    a Point at the centre of a receiving station's locator:
//              call, locator, frames (a station whose locator cannot be
//              read is named in `stations` but has no Point)
//
// KML, a Document with a Folder per layer ("Reported positions", "Predicted
// positions", "Passes", "Other stations' positions", "Stations"): Placemarks with a TimeStamp, passes as
// a LineString (a MultiGeometry of LineStrings when cut at the
// antimeridian) with a TimeSpan; orbit, stations, locator, frames and
// positions as ExtendedData.
//
// GPX, the form GPS programs read as tracks and waypoints: a `trk` per pass
// (a single position is a pass of one point), a `trkseg` per piece of it
// between antimeridian crossings, a `trkpt` per reported position with its
// time and frame. Positions without a time belong to no pass and are
// waypoints of type "reported"; predicted positions are waypoints of type
// "predicted" (a prediction is no point the satellite reported on its
// track); other stations' reports are waypoints of type "other-station"
// named by their sender; stations are waypoints of type "station", named by their call
// sign, the locator and frame count in `desc`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/failure.h"
#include "core/derive/map_layers.h"
#include "core/store/position_log.h"

namespace kavrell {

// `layers` were built from `log`, which gives the reports' texts. Each
// hands the file to `out` in pieces.
using MapFileSink = std::function<void(std::string_view piece)>;
void WriteGeoJson(const MapLayers& layers, const PositionLog& log, const MapFileSink& out);
void WriteKml(const MapLayers& layers, const PositionLog& log, const MapFileSink& out);
void WriteGpx(const MapLayers& layers, const PositionLog& log, const MapFileSink& out);

// The map file a name's ending asks for: ".geojson" (or ".json"), ".kml",
// ".gpx", in any letter case; none for any other name.
enum class MapFileKind { GeoJson, Kml, Gpx };
std::optional<MapFileKind> MapFileKindOf(std::string_view path);
// Writes the file of `kind` to `path` through the output step; the reason
// when it could not be written (the file is then left as it was).
std::optional<Failure> WriteMapFile(const MapLayers& layers, const PositionLog& log, MapFileKind kind,
                                    const std::string& path);

}  // namespace kavrell
