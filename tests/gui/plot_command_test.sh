#!/usr/bin/env bash
# kavrell --plot ... --plot-file: a picture without a window, also with no
# display at all; usage errors name the channels and write nothing.
set -u
kavrell=$1
samples=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kavrell" "$@" >"$dir/out" 2>"$dir/err"; }

run --plot "battery volts,Temp +Z,PA Temp" --plot-file "$dir/p.png" --size 640x480 "$samples/sample.log" "$samples/sample.kss" \
  || fail "plot to PNG: $(cat "$dir/err")"
[ "$(head -c 8 "$dir/p.png" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "not a PNG"
# Width and height from the IHDR chunk.
[ "$(od -An -tu1 -j16 -N8 "$dir/p.png" | tr -s ' ')" = " 0 0 2 128 0 0 1 224" ] || fail "not 640x480"

run --plot "Supply Volts" --plot-file "$dir/p.svg" --from "2017-05-17 21:01" --to "2017-05-17T21:04:00Z" "$samples/sample.log" \
  || fail "plot to SVG: $(cat "$dir/err")"
grep -q "<svg" "$dir/p.svg" || fail "not an SVG"
run --plot "PA Curr" --plot-file "$dir/p.pdf" "$samples/sample.log" || fail "plot to PDF: $(cat "$dir/err")"
[ "$(head -c 5 "$dir/p.pdf")" = "%PDF-" ] || fail "not a PDF"

run --plot "Battery Volts,Batt" --plot-file "$dir/bad.png" "$samples/sample.log"
[ $? -eq 2 ] || fail "unknown channel: status"
grep -q 'Unknown channel "Batt". Channels: frame number (health), Battery Volts,' "$dir/err" || fail "unknown channel: $(cat "$dir/err")"
run --plot "frame number" --plot-file "$dir/bad.png" "$samples/sample.log"
[ $? -eq 2 ] || fail "ambiguous channel: status"
run --plot "Battery Volts" --plot-file "$dir/bad.png" --from "2017-05-32" "$samples/sample.log"
[ $? -eq 2 ] || fail "bad time: status"
grep -q '"2017-05-32" is not a UTC time (day 32 is not in 2017-05)' "$dir/err" || fail "bad time: $(cat "$dir/err")"
run --plot "Battery Volts" --plot-file "$dir/bad.png" --from "2017-05-18" --to "2017-05-17" "$samples/sample.log"
[ $? -eq 2 ] || fail "reversed range: status"
run --plot "Battery Volts" "$samples/sample.log"
[ $? -eq 2 ] || fail "--plot without --plot-file: status"
[ ! -e "$dir/bad.png" ] || fail "a usage error wrote a picture"
echo "plot command: all passed"
