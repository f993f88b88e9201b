#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes share/world-land-50m.kvmap, the land the Map window draws, from
# Natural Earth's 1:50m land polygons as the npm package world-atlas 2.0.2
# ships them (land-50m.json, TopoJSON). Natural Earth data is in the public
# domain; the package itself is ISC-licensed.
#
# Run once by hand when the map should change; the result is committed and
# the build never fetches anything.
#   scripts/make_world_map.sh [OUTPUT]
# Needs npm (the package is fetched with `npm pack` into a temporary folder,
# nothing is installed) and node.
#
# The TopoJSON is decoded as its format defines it: the arcs' positions are
# quantized and delta-encoded when the topology has a transform (position =
# running sum * scale + translate), a ring lists arcs by index, ~i (that is
# -i-1) for arc i walked backwards, and each arc after the first begins
# where the one before it ended. Every ring of every polygon is kept,
# outer boundaries and holes alike, in the order the file gives them.
#
# The TopoJSON describes a sphere; the file is for a flat map. A ring that
# crosses the antimeridian (an edge of more than 180 degrees of longitude:
# Chukotka, Wrangel Island, a Fiji islet) is cut there into a piece at each
# edge of the map. A ring that goes once round a pole is closed along it:
# Antarctica comes as its coast and a second ring along 89.999 S, which
# together bound the land between them; each closed along 90 S, they still
# do under either fill rule.
#
# The file written (little-endian):
#   8 bytes   "KVMAP1\0\0"
#   uint32    ring count R, uint32 total point count P
#   R uint32  points of each ring, in order
#   P pairs   int32 longitude, int32 latitude, in 1e-5 degree
# Rings are written open: the closing point, equal to the first, is dropped,
# and so is any point equal to the one before it once rounded. Rings of
# fewer than 3 distinct points or of no area are left out.
set -euo pipefail

package=world-atlas
version=2.0.2
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$root/share/world-land-50m.kvmap"}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package@$version" >/dev/null)
tar -xzf "$work/$package-$version.tgz" -C "$work"
got=$(node -p "require('$work/package/package.json').version")
[ "$got" = "$version" ] || { echo "expected $package $version, got $got" >&2; exit 1; }

node - "$work/package/land-50m.json" "$out" <<'JS'
const fs = require("fs");
const [input, output] = process.argv.slice(2);
const topology = JSON.parse(fs.readFileSync(input, "utf8"));

// Arcs in degrees.
const t = topology.transform;
const arcs = topology.arcs.map((arc) => {
  let x = 0, y = 0;
  return arc.map(([a, b]) => {
    if (!t) return [a, b];
    x += a;
    y += b;
    return [x * t.scale[0] + t.translate[0], y * t.scale[1] + t.translate[1]];
  });
});

const E5 = 1e5;
const TURN = 360 * E5;
const HALF = 180 * E5;
const POLE = 90 * E5;
const rings = [];

const same = (a, b) => a[0] === b[0] && a[1] === b[1];

// Without repeated points, the closing one included.
function open(points) {
  const ring = [];
  for (const p of points)
    if (!ring.length || !same(ring[ring.length - 1], p)) ring.push(p);
  while (ring.length > 1 && same(ring[0], ring[ring.length - 1])) ring.pop();
  return ring;
}

// Twice the signed area, exact.
function area2(ring) {
  let sum = 0n;
  for (let i = 0; i < ring.length; ++i) {
    const a = ring[i], b = ring[(i + 1) % ring.length];
    sum += BigInt(a[0]) * BigInt(b[1]) - BigInt(b[0]) * BigInt(a[1]);
  }
  return sum;
}

function keep(ring) {
  ring = open(ring);
  if (new Set(ring.map((p) => p[0] + "," + p[1])).size < 3 || area2(ring) === 0n) return;
  rings.push(ring);
}

// What of `ring` lies on the side of the meridian x that keepEast says
// (Sutherland-Hodgman against one line). A ring crossing the line more than
// twice would come out as pieces joined along it, so such a ring stops the
// script instead.
function clip(ring, x, keepEast) {
  const inside = (p) => (keepEast ? p[0] >= x : p[0] <= x);
  const out = [];
  for (let i = 0; i < ring.length; ++i) {
    const a = ring[i], b = ring[(i + 1) % ring.length];
    if (inside(a)) out.push(a);
    if (inside(a) !== inside(b) && a[0] !== x && b[0] !== x)
      out.push([x, Math.round(a[1] + ((x - a[0]) * (b[1] - a[1])) / (b[0] - a[0]))]);
  }
  return out;
}

// The flat map has an edge where the globe has none: a ring that crosses
// the antimeridian is unwrapped into one continuous run of longitudes, then
// cut into what falls within each 360-degree band, moved back into
// -180..180. A ring that goes once round a pole is closed along that pole.
function addFlat(ring) {
  // The step in longitude from a to b, the short way round.
  const step = (a, b) => {
    const d = b[0] - a[0];
    return d > HALF ? d - TURN : d < -HALF ? d + TURN : d;
  };
  const flat = [ring[0]];
  for (let i = 1; i < ring.length; ++i) flat.push([flat[i - 1][0] + step(ring[i - 1], ring[i]), ring[i][1]]);
  const first = flat[0], net = flat[flat.length - 1][0] + step(ring[ring.length - 1], ring[0]) - first[0];
  if (net !== 0) {
    if (Math.abs(net) !== TURN) throw new Error(`ring winds ${net / E5} degrees round the globe`);
    const pole = flat.reduce((s, p) => s + p[1], 0) < 0 ? -POLE : POLE;
    flat.push([first[0] + net, first[1]], [first[0] + net, pole], [first[0], pole]);
  }
  const xs = flat.map((p) => p[0]);
  const west = Math.min(...xs), east = Math.max(...xs);
  if (west >= -HALF && east <= HALF) return keep(flat);
  let pieces = 0;
  for (let k = Math.floor((west + HALF) / TURN); k * TURN - HALF < east; ++k) {
    const edge = k * TURN + HALF;
    const crossings = flat.filter((a, i) => a[0] > edge !== flat[(i + 1) % flat.length][0] > edge).length;
    if (crossings > 2) throw new Error(`ring of ${ring.length} points crosses the antimeridian ${crossings} times`);
    const before = rings.length;
    keep(clip(clip(flat, edge - TURN, true), edge, false).map(([x, y]) => [x - k * TURN, y]));
    pieces += rings.length - before;
  }
  console.log(`  ring of ${ring.length} points over ${west / E5}..${east / E5} degrees: ${pieces} pieces`);
}

function addRing(indexes) {
  const raw = [];
  for (const i of indexes) {
    const arc = i >= 0 ? arcs[i] : arcs[~i].slice().reverse();
    if (raw.length) raw.pop();  // the shared point where the arcs meet
    raw.push(...arc);
  }
  const ring = open(raw.map(([lon, lat]) => [
    Math.max(-HALF, Math.min(HALF, Math.round(lon * E5))), Math.max(-POLE, Math.min(POLE, Math.round(lat * E5)))]));
  if (new Set(ring.map((p) => p[0] + "," + p[1])).size < 3) return;
  addFlat(ring);
}

function addGeometry(g) {
  switch (g.type) {
    case "GeometryCollection": g.geometries.forEach(addGeometry); break;
    case "Polygon": g.arcs.forEach(addRing); break;
    case "MultiPolygon": g.arcs.forEach((polygon) => polygon.forEach(addRing)); break;
  }
}
Object.values(topology.objects).forEach(addGeometry);

const pointCount = rings.reduce((n, r) => n + r.length, 0);
const buf = Buffer.alloc(16 + 4 * rings.length + 8 * pointCount);
buf.write("KVMAP1\0\0", 0, "latin1");
buf.writeUInt32LE(rings.length, 8);
buf.writeUInt32LE(pointCount, 12);
let at = 16;
for (const r of rings) { buf.writeUInt32LE(r.length, at); at += 4; }
let box = [Infinity, Infinity, -Infinity, -Infinity];
for (const r of rings)
  for (const [lon, lat] of r) {
    buf.writeInt32LE(lon, at);
    buf.writeInt32LE(lat, at + 4);
    at += 8;
    box = [Math.min(box[0], lon), Math.min(box[1], lat), Math.max(box[2], lon), Math.max(box[3], lat)];
  }
fs.writeFileSync(output, buf);
console.log(`${output}: ${rings.length} rings, ${pointCount} points, ${buf.length} bytes, ` +
            `longitude ${box[0] / E5}..${box[2] / E5}, latitude ${box[1] / E5}..${box[3] / E5}`);
JS
