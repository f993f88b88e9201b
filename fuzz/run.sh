#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang, ASan + UBSan) and runs each for SECONDS
# (default 60) from its seed corpus. Exits non-zero when any target finds a
# crash, a leak or a sanitizer report; prints the executions per target.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
fuzz=$root/fuzz

if [[ ! -f $build/build.ninja ]]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DKAVRELL_FUZZ=ON \
    -DKAVRELL_BUILD_TESTS=OFF -DKAVRELL_BUILD_GUI=OFF
fi
cmake --build "$build" --target kavrell_fuzzers

# target, longest input, the sample files that seed it besides fuzz/corpus;
# P@FILE is the sample with the byte P before it (the byte that picks the
# kind of log, see fuzz/fuzz_files.h)
logs="t@samples/sample.log t@samples/archive.log k@samples/sample.kss k@samples/archive-grsat.kss"
logs+=" s@samples/archive-satnogs.txt s@samples/archive-satnogs.json"
targets=(
  "decode_line 4096 -"
  "kiss_log 65536 samples/sample.kss samples/archive-grsat.kss"
  "pasted_text 65536 samples/sample.log"
  "settings 4096 -"
  "ax25 1024 -"
  "satnogs 65536 samples/archive-satnogs.txt samples/archive-satnogs.json"
  "markers 4096 samples/sample.log"
  "two_part 65536 $logs"
  "map_files 65536 $logs"
  "record_store 4096 -"
)

runs=$build/fuzz-runs
rm -rf "$runs"
mkdir -p "$runs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
summary=()
for entry in "${targets[@]}"; do
  read -r name maxLen sample <<<"$entry"
  work=$runs/$name
  # libFuzzer adds what it finds to the first corpus folder: a scratch one,
  # so the checked-in seeds stay as they are.
  mkdir -p "$work/corpus" "$work/artifacts"
  for s in $sample; do
    if [[ $s == ?@* ]]; then
      { printf '%s' "${s%%@*}"; cat "$root/${s#*@}"; } >"$work/corpus/${s%%@*}-$(basename "${s#*@}")"
    elif [[ $s != - ]]; then
      cp "$root/$s" "$work/corpus/"
    fi
  done
  corpora=("$work/corpus")
  if [[ -d $fuzz/corpus/$name ]]; then corpora+=("$fuzz/corpus/$name"); fi
  echo "== fuzz_$name for ${seconds}s"
  status=0
  (cd "$work" && "$build/fuzz/fuzz_$name" \
    -max_total_time="$seconds" -max_len="$maxLen" -rss_limit_mb=2048 -timeout=25 \
    -dict="$fuzz/kavrell.dict" -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
    "${corpora[@]}") >"$work/log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n 1)
  findings=$(find "$work/artifacts" -type f | wc -l)
  if [[ $status -ne 0 || $findings -ne 0 ]] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$work/log"; then
    failed=1
    echo "fuzz_$name FAILED (exit $status); log: $work/log"
    grep -E 'ERROR:|runtime error:|invariant broken|Test unit written' "$work/log" | head -n 20 || true
  fi
  summary+=("fuzz_$name: ${execs:-?} executions")
done

echo "== executions in ${seconds}s per target"
printf '%s\n' "${summary[@]}"
exit $failed
