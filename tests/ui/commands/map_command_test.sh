#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kavrell --map-file: the map of the positions without a window, also with no
# display at all; positions that cannot be placed are said; usage errors
# write nothing.
set -u
kavrell=$1
samples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kavrell" "$@" >"$dir/out" 2>"$dir/err"; }

run --map-file "$dir/m.png" --size 640x480 "$samples/archive.log" || fail "map to PNG: $(cat "$dir/err")"
[ "$(head -c 8 "$dir/m.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$dir/m.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] || fail "not 640x480"
run --map-file "$dir/m.svg" --from "2017-04-01 04:19" --to "2017-04-01T04:22:00Z" "$samples/archive.log" \
  || fail "map to SVG: $(cat "$dir/err")"
grep -q "<svg" "$dir/m.svg" || fail "not an SVG"
run --map-file "$dir/m.pdf" "$samples/sample.kss" || fail "map to PDF: $(cat "$dir/err")"
[ "$(head -c 5 "$dir/m.pdf")" = "%PDF-" ] || fail "not a PDF"

# A report whose position cannot be read is left out and said.
printf '20170401041846,PSAT>APRSON,ARISS:!9939.81N/06342.48W- PSAT W3ADO-1 s#912303\r\n' >"$dir/bad.log"
run --map-file "$dir/bad.png" "$dir/bad.log" || fail "unplaced: status"
grep -qF "1 position report could not be placed on the map: its position cannot be read." "$dir/err" \
  || fail "unplaced: $(cat "$dir/err")"

refused() {  # expected message, then the arguments
  local message=$1; shift
  run "$@"
  [ $? -eq 2 ] || fail "$message: status"
  grep -qF -- "$message" "$dir/err" || fail "$message: $(cat "$dir/err")"
}
cp "$samples/archive.log" "$dir/in.log"
refused "--map-file $dir/in.log names a file that this run reads ($dir/in.log)" --map-file "$dir/in.log" "$dir/in.log"
cmp -s "$samples/archive.log" "$dir/in.log" || fail "the input was changed"
refused "--map-file: a picture is not written to standard output" --map-file - "$dir/in.log"
# Map data is kavrell-cli's; a picture's name is a usage error to get wrong.
refused "--map-file $dir/x.geojson: a picture's name ends in .png, .svg or .pdf (kavrell-cli --geojson" \
  --map-file "$dir/x.geojson" "$dir/in.log"
[ ! -e "$dir/x.geojson" ] || fail "a map picture was written as x.geojson"
refused "--map-file is drawn in a run of its own, without --plot" --map-file "$dir/x.png" --plot "Battery Volts" "$dir/in.log"
refused "--from must be earlier than --to" --map-file "$dir/x.png" --from 2017-04-02 --to 2017-04-01 "$dir/in.log"
[ ! -e "$dir/x.png" ] || fail "a refused run wrote a picture"
echo "map command: ok"
