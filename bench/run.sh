#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and memory figures of Kavrell, as ratios measured side by side in one
# run on this machine. Builds in Release (build-bench/), generates the large
# inputs once (build-bench/data/), then prints one table.
#   bench/run.sh [ROUNDS]    ROUNDS: rounds of three runs per timed command (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
build=build-bench
data=$build/data

scripts/install-deps.sh
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELL_BUILD_TESTS=OFF -DKAVRELL_BUILD_BENCH=ON >/dev/null
cmake --build $build >/dev/null

mkdir -p $data
for lines in 2000000 1000000; do
  [ -f $data/log-$lines.log ] || $build/bench/make_inputs $lines $data/log-$lines.log $data/log-$lines.kss
done
[ -f $data/satnogs-1000000.txt ] ||
  $build/bench/make_inputs --satnogs 1000000 $data/satnogs-1000000.txt $data/satnogs-1000000.log
# A million health frames over years of passes, some heard twice (Plots).
[ -f $data/health-1000000.log ] || $build/bench/kavrell-plots-bench --write 1000000 $data/health-1000000.log
health=$data/health-1000000.log
# A million health records of one time, every fifth a repeat (merging).
[ -f $data/one-time-1000000.log ] || $build/bench/make_inputs --one-time 1000000 $data/one-time-1000000.log
one_time=$data/one-time-1000000.log
# The shortest inputs that make records, for the memory a record costs:
# 5M lines "PSAT s#" (a CPU record without values each) and 1e7 empty KISS
# data frames.
# A million position reports a minute apart along an orbit's ground track
# (the map files).
positions=$data/positions-1000000.log
[ -f $positions ] || $build/bench/make_inputs --positions 1000000 $positions
cpu_log=$data/cpu-lines-5000000.log
empty_kss=$data/empty-kiss-10000000.kss
[ -f $cpu_log ] || $build/bench/make_inputs --cpu-lines 5000000 $cpu_log
[ -f $empty_kss ] || $build/bench/make_inputs --empty-kiss 10000000 $empty_kss
big=$data/log-2000000
half=$data/log-1000000
cli=$build/kavrell-cli
measure=$build/bench/measure

# Each round runs every command three times in a row (the first run of a
# command may wait for memory the system has to fetch; the next ones show
# the program's own cost), and the rounds take turns so that a slow spell of
# the machine does not fall on one command alone. Each keeps its best time.
health_text_s=1e9 health_csv_s=1e9 health_plot_s=1e9 one_time_csv_s=1e9 one_time_merged_s=1e9
wc_s=1e9 text_s=1e9 kiss_s=1e9 half_text_s=1e9 half_kiss_s=1e9 frames_text_s=1e9 satnogs_s=1e9 json_s=1e9
cpu_s=1e9 empty_kiss_s=1e9 positions_s=1e9 geojson_s=1e9 kml_s=1e9 gpx_s=1e9
keep() {  # variable name, "seconds KiB median" -> keeps the lower time and its memory
  local s k
  read -r s k _ <<<"$2"
  if awk -v a="$s" -v b="${!1}" 'BEGIN { exit !(a < b) }'; then
    printf -v "$1" '%s' "$s"
    [ "$1" = wc_s ] || printf -v "${1%_s}_kib" '%s' "$k"
  fi
}
frames_text_medians=() satnogs_medians=()
for ((round = 0; round < runs; round++)); do
  keep wc_s "$($measure 9 wc -l $big.log)"
  keep text_s "$($measure 3 $cli --quiet --text $big.log)"
  keep kiss_s "$($measure 3 $cli --quiet --kiss $big.kss)"
  keep half_text_s "$($measure 3 $cli --quiet --text $half.log)"
  keep half_kiss_s "$($measure 3 $cli --quiet --kiss $half.kss)"
  # The SatNOGS figure compares median times: the export and the text log
  # take turns, and every run of both counts.
  r=$($measure 3 $cli --quiet --text $data/satnogs-1000000.log)
  keep frames_text_s "$r"
  frames_text_medians+=("${r##* }")
  r=$($measure 3 $cli --quiet --satnogs $data/satnogs-1000000.txt)
  keep satnogs_s "$r"
  satnogs_medians+=("${r##* }")
  # The whole workspace as JSON on standard output (measure sends it to
  # /dev/null): the writer's own cost, without the disk's.
  keep json_s "$($measure 3 $cli --quiet --text $big.log --json -)"
  # The tidy CSV and the plot command against the decode of the same log.
  keep health_text_s "$($measure 3 $cli --quiet --text $health)"
  keep health_csv_s "$($measure 3 $cli --quiet --text $health --csv -)"
  keep health_plot_s "$(QT_QPA_PLATFORM=offscreen $measure 3 $build/kavrell --plot "Battery Volts" --plot-file $data/plot.png $health)"
  # Merging repeated receptions where every record is within 30 s of every other.
  keep one_time_csv_s "$($measure 3 $cli --quiet --text $one_time --csv -)"
  keep one_time_merged_s "$($measure 3 $cli --quiet --text $one_time --csv - --merge-repeats)"
  # The map files of a million position reports against their decode,
  # written to /dev/null: the writers' own cost, without the disk's.
  keep positions_s "$($measure 3 $cli --quiet --text $positions)"
  keep geojson_s "$($measure 3 $cli --quiet --text $positions --geojson /dev/null)"
  keep kml_s "$($measure 3 $cli --quiet --text $positions --kml /dev/null)"
  keep gpx_s "$($measure 3 $cli --quiet --text $positions --gpx /dev/null)"
  # Peak memory over records that hold next to nothing: one run a round.
  keep cpu_s "$($measure 1 $cli --quiet --text $cpu_log)"
  keep empty_kiss_s "$($measure 1 $cli --quiet --kiss $empty_kss)"
done
log_kib=$(( $(stat -c %s $big.log) / 1024 ))
cpu_log_kib=$(( $(stat -c %s $cpu_log) / 1024 ))
empty_kss_kib=$(( $(stat -c %s $empty_kss) / 1024 ))

ui=$(QT_QPA_PLATFORM=offscreen $build/bench/kavrell-ui-bench $big.log 1000000 $runs 2>/dev/null)
plots=$(QT_QPA_PLATFORM=offscreen $build/bench/kavrell-plots-bench $health $runs 2>/dev/null)
plots_ms() { awk -v k="$1" '$1 == k { print $2 }' <<<"$plots"; }
map=$(QT_QPA_PLATFORM=offscreen $build/bench/kavrell-map-bench $positions $runs 2>/dev/null)
map_ms() { awk -v k="$1" '$1 == k { print $2 }' <<<"$map"; }

# Live input: the data frames of the KISS log pushed over loopback as fast
# as kavrell-cli --tnc takes them (one connection per run; the session ends
# when the pusher closes it), and the window following 1,000 frames a second
# for 10 s.
portfile=$data/tnc-port
rm -f $portfile
$build/bench/tnc_push $half.kss $((3 * runs)) $portfile >$data/tnc-frames &
push_pid=$!
for ((i = 0; i < 100; i++)); do [ -s $portfile ] && break; sleep 0.1; done
tnc_s=1e9
for ((round = 0; round < runs; round++)); do
  keep tnc_s "$($measure 3 $cli --quiet --tnc 127.0.0.1:$(cat $portfile))"
done
wait $push_pid
tnc_frames=$(cat $data/tnc-frames)
live=$(QT_QPA_PLATFORM=offscreen $build/bench/kavrell-live-ui-bench 10 1000 2>/dev/null)
live_v() { awk -v k="$1" '$1 == k { print $2 }' <<<"$live"; }
ui_ms() { awk -v k="$1" '$1 == k { print $2 }' <<<"$ui"; }

# Go to Record by time as the window does it, the time order kept between
# lookups, over a million health records: "<time> <unit>" of one lookup.
goto=$($build/bench/decode_bench --benchmark_filter='^BM_GoToRecordByTime/0$' --benchmark_color=false 2>/dev/null |
  awk '$1 == "BM_GoToRecordByTime/0" { print $2, $3 }')
[ -n "$goto" ] || { echo "decode_bench printed no BM_GoToRecordByTime/0" >&2; exit 1; }
goto_ms=$(awk -v t="${goto% *}" -v u="${goto#* }" \
  'BEGIN { f = u == "ns" ? 1e-6 : u == "us" ? 1e-3 : u == "ms" ? 1 : 1000; printf "%.6f", t * f }')

at_least() {  # figure, measured, value, target (">= x")
  local met
  met=$(awk -v r="$3" -v t="$4" 'BEGIN { print (r >= t) ? "yes" : "NO" }')
  printf '| %-52s | %-22s | %7.0f | >= %-6s | %-3s |\n' "$1" "$2" "$3" "$4" "$met"
}
row() {  # figure, measured, ratio, target ("<= x")
  local met
  met=$(awk -v r="$3" -v t="$4" 'BEGIN { print (r <= t) ? "yes" : "NO" }')
  printf '| %-52s | %-22s | %7.3f | <= %-6s | %-3s |\n' "$1" "$2" "$3" "$4" "$met"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
within() { awk -v r="$1" 'BEGIN { d = r - 2; if (d < 0) d = -d; printf "%.4f", d / 2 }'; }

echo
echo "Kavrell benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, best of $runs rounds of 3 runs"
echo "Input: $(wc -l < $big.log) lines, $((log_kib / 1024)) MiB text log; $(( $(stat -c %s $big.kss) / 1048576 )) MiB KISS log"
echo
printf '| %-52s | %-22s | %-7s | %-9s | %-3s |\n' "Figure" "Measured" "Ratio" "Target" "Met"
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..54})" "$(printf -- '-%.0s' {1..24})" "---------" "-----------" "-----"
row "1 text decode / wc -l" "${text_s} s / ${wc_s} s" "$(ratio $text_s $wc_s)" 10
row "2 KISS decode / text decode" "${kiss_s} s / ${text_s} s" "$(ratio $kiss_s $text_s)" 1.5
row "3 peak memory of text decode / log size" "$((text_kib / 1024)) MiB / $((log_kib / 1024)) MiB" "$(ratio $text_kib $log_kib)" 1.6
window_s=$(awk -v m="$(ui_ms window_load)" 'BEGIN { printf "%.4f", m / 1000 }')
row "4a window load until refresh / text decode" "${window_s} s / ${text_s} s" "$(ratio $window_s $text_s)" 1.5
row "4b browser step at 1M records / refresh" "$(ui_ms browser_step) ms / $(ui_ms refresh) ms" "$(ratio "$(ui_ms browser_step)" "$(ui_ms refresh)")" 0.001
text_ms=$(awk -v s="$text_s" 'BEGIN { printf "%.1f", s * 1000 }')
row "4c history redraw 1M rows, bars / text decode" "$(ui_ms redraw_bars) ms / $text_ms ms" "$(ratio "$(ui_ms redraw_bars)" "$text_ms")" 0.25
row "4d history redraw 1M rows, line / text decode" "$(ui_ms redraw_line) ms / $text_ms ms" "$(ratio "$(ui_ms redraw_line)" "$text_ms")" 0.25
row "5a text time 2x input: |ratio - 2| / 2" "${text_s} s / ${half_text_s} s" "$(within "$(ratio $text_s $half_text_s)")" 0.1
row "5b text memory 2x input: |ratio - 2| / 2" "${text_kib} / ${half_text_kib} KiB" "$(within "$(ratio $text_kib $half_text_kib)")" 0.1
row "5c KISS time 2x input: |ratio - 2| / 2" "${kiss_s} s / ${half_kiss_s} s" "$(within "$(ratio $kiss_s $half_kiss_s)")" 0.1
row "5d KISS memory 2x input: |ratio - 2| / 2" "${kiss_kib} / ${half_kiss_kib} KiB" "$(within "$(ratio $kiss_kib $half_kiss_kib)")" 0.1
satnogs_m=$(median "${satnogs_medians[@]}") frames_text_m=$(median "${frames_text_medians[@]}")
row "6 SatNOGS export 1M frames / text log, median wall" "${satnogs_m} s / ${frames_text_m} s" "$(ratio $satnogs_m $frames_text_m)" 1.5
row "8a text decode and --json - / text decode" "${json_s} s / ${text_s} s" "$(ratio $json_s $text_s)" 2
row "8b peak memory, decode and --json - / decode" "$((json_kib / 1024)) MiB / $((text_kib / 1024)) MiB" "$(ratio $json_kib $text_kib)" 1.2
row "9a Plots first drawing, 1M health / their decode" "$(plots_ms plots_first_draw) ms / $(plots_ms text_decode) ms" "$(ratio "$(plots_ms plots_first_draw)" "$(plots_ms text_decode)")" 0.2
row "9b Plots wheel step at 1M health records, ms" "$(plots_ms health_records) records" "$(plots_ms plots_wheel_step)" 30
row "9c --plot-file PNG, 1M health / text decode" "${health_plot_s} s / ${health_text_s} s" "$(ratio $health_plot_s $health_text_s)" 1.5
row "9d text decode and --csv - / text decode" "${health_csv_s} s / ${health_text_s} s" "$(ratio $health_csv_s $health_text_s)" 1.3
row "9e 1M health of one time: --merge-repeats / --csv -" "${one_time_merged_s} s / ${one_time_csv_s} s" "$(ratio $one_time_merged_s $one_time_csv_s)" 2
tnc_fps=$(awk -v n="$tnc_frames" -v s="$tnc_s" 'BEGIN { printf "%.0f", n / s }')
at_least "7a kavrell-cli --tnc over loopback, frames/s" "$tnc_frames frames / ${tnc_s} s" "$tnc_fps" 50000
row "7b window follow at 1000 frames/s: longest step, ms" "$(live_v live_frames) frames, $(live_v live_seconds) s" "$(live_v live_longest_step_ms)" 50
row "10a peak memory, 5M \"PSAT s#\" CPU records, MiB" "$((cpu_kib / 1024)) MiB, $((cpu_log_kib / 1024)) MiB log" "$(ratio $cpu_kib 1024)" 250
# The target of 10b is a placeholder: the figure is followed (about 11x today).
row "10b peak memory, 1e7 empty KISS frames / file" "$((empty_kiss_kib / 1024)) MiB / $((empty_kss_kib / 1024)) MiB" "$(ratio $empty_kiss_kib $empty_kss_kib)" 4
row "11 Ctrl+G by time, 1,000 lookups, ms each" "$goto a lookup" "$goto_ms" 1
row "12a 1M position reports: --geojson / text decode" "${geojson_s} s / ${positions_s} s" "$(ratio $geojson_s $positions_s)" 1.5
row "12b 1M position reports: --kml / text decode" "${kml_s} s / ${positions_s} s" "$(ratio $kml_s $positions_s)" 1.5
row "12c 1M position reports: --gpx / text decode" "${gpx_s} s / ${positions_s} s" "$(ratio $gpx_s $positions_s)" 1.5
row "12d Map first drawing, 1M positions / their decode" "$(map_ms map_first_draw) ms / $(map_ms text_decode) ms" "$(ratio "$(map_ms map_first_draw)" "$(map_ms text_decode)")" 0.3
row "12e Map wheel step at 1M positions, ms" "$(map_ms map_positions) positions" "$(map_ms map_wheel_step)" 30
echo
echo "Per-function figures (Google Benchmark):"
$build/bench/decode_bench --benchmark_min_time=0.2 2>/dev/null | grep -E '^BM_'
