#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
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
# Channels named as the Plots window lists them, with their units.
run --plot "Battery Volts [V],frame number (psk)" --plot-file "$dir/listed.png" "$samples/sample.log" \
  || fail "channels as listed: $(cat "$dir/err")"
[ "$(head -c 5 "$dir/p.pdf")" = "%PDF-" ] || fail "not a PDF"

# A range that holds no record still gives its picture, and says so.
run --plot "Battery Volts" --plot-file "$dir/empty.png" --from "2017-05-18" --to "2017-05-19" "$samples/sample.log" \
  || fail "empty range: status"
[ -s "$dir/empty.png" ] || fail "empty range: no picture"
grep -qF "no record of the channels chosen lies in the range drawn" "$dir/err" || fail "empty range: $(cat "$dir/err")"
# A range that holds records says nothing of the kind.
run --plot "Battery Volts" --plot-file "$dir/full.png" --from "2017-05-17 21:00" --to "2017-05-17 21:10" \
  "$samples/sample.log" || fail "the README's range: status"
! grep -q "no record\|nothing was read" "$dir/err" || fail "the README's range: $(cat "$dir/err")"
# A SatNOGS archive is read as one, whatever its ending.
for archive in archive-satnogs.json archive-satnogs.txt; do
  run --plot "Battery Volts" --plot-file "$dir/satnogs.png" "$samples/$archive" || fail "$archive: status"
  ! grep -q "nothing was read\|no record" "$dir/err" || fail "$archive: $(cat "$dir/err")"
done
# A file of no kind known gives nothing: said, not silent.
printf 'pass at 21:00, nothing heard\n' > "$dir/notes.txt"
run --plot "Battery Volts" --plot-file "$dir/notes.png" "$dir/notes.txt"
grep -qF "notes.txt: nothing was read" "$dir/err" || fail "a file of no kind: $(cat "$dir/err")"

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

# A range the plots cannot show names the limit and the bound given.
refused() {  # expected message, then the arguments
  local message=$1; shift
  run "$@"
  [ $? -eq 2 ] || fail "$message: status"
  grep -qF -- "$message" "$dir/err" || fail "$message: $(cat "$dir/err")"
}
refused "the range from --from to --to is wider than the plots can show (at most 100 years)" \
  --plot "Battery Volts" --plot-file "$dir/bad.png" --from 2000-01-01 --to 2200-01-01 "$samples/sample.log"
refused "the range from the first record to --to is wider than the plots can show (at most 100 years)" \
  --plot "Battery Volts" --plot-file "$dir/bad.png" --to 9999-12-31 "$samples/sample.log"
refused "--to must be later than the first record" \
  --plot "Battery Volts" --plot-file "$dir/bad.png" --to 2001-01-01 "$samples/sample.log"
# The picture never replaces what the run reads, nor goes by a name that is none.
cp "$samples/sample.log" "$dir/in.log"
refused "--plot-file $dir/in.log names a file that this run reads ($dir/in.log)" \
  --plot "Battery Volts" --plot-file "$dir/in.log" "$dir/in.log"
cmp -s "$samples/sample.log" "$dir/in.log" || fail "the input was changed"
refused "--plot-file: the file name is empty" --plot "Battery Volts" --plot-file "" "$dir/in.log"
refused "--plot-file: a picture is not written to standard output" --plot "Battery Volts" --plot-file - "$dir/in.log"
refused "--plot-file: expected a file name, got the option --size" --plot "Battery Volts" --plot-file --size 300x200 "$dir/in.log"
refused "--plot-file $dir/bad.csv: a picture's name ends in .png, .svg or .pdf" --plot "Battery Volts" --plot-file "$dir/bad.csv" "$dir/in.log"
[ ! -e "$dir/bad.csv" ] || fail "a picture was written under a name that is none"
[ ! -e "$dir/bad.png" ] || fail "a usage error wrote a picture"
[ ! -e ./- ] || fail "a file named - was written"

# An input that cannot be read: the message, status 1, and no picture.
run --plot "Battery Volts" --plot-file "$dir/missing.png" "$samples/sample.log" "$dir/no-such.log"
[ $? -eq 1 ] || fail "missing input: status"
grep -q "no-such.log" "$dir/err" || fail "missing input: $(cat "$dir/err")"
[ ! -e "$dir/missing.png" ] || fail "a picture was written although an input could not be read"

# A FIFO at the picture's name is written, not replaced.
mkfifo "$dir/fifo.png"
cat "$dir/fifo.png" >"$dir/got" &
run --plot "Battery Volts" --plot-file "$dir/fifo.png" "$dir/in.log" || fail "plot to FIFO: $(cat "$dir/err")"
wait
[ -p "$dir/fifo.png" ] || fail "the FIFO was replaced"
[ "$(head -c 4 "$dir/got" | od -An -tx1 | tr -d ' ')" = 89504e47 ] || fail "the FIFO's reader got no PNG"
echo "plot command: all passed"
