#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kavrell without any display: --help and --version print and exit 0, and a
# usage error is printed with status 2, as with a display and as in
# kavrell-cli; nothing aborts for the want of a window it would not show.
set -u
kavrell=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$kavrell" "$@" >"$dir/out" 2>"$dir/err"; }

for option in --help -h --help-all; do
  run "$option"
  status=$?
  [ $status -eq 0 ] || fail "$option: status $status"
  grep -q "^Usage: .*kavrell \[options\] \[FILE...\]" "$dir/out" || fail "$option: $(cat "$dir/out")"
  grep -q -- "--plot-file <FILE>" "$dir/out" || fail "$option: no --plot-file"
done
for option in --version -v; do
  run "$option"
  status=$?
  [ $status -eq 0 ] || fail "$option: status $status"
  grep -q "^Kavrell [0-9]" "$dir/out" || fail "$option: $(cat "$dir/out")"
  grep -q "License GPL-3.0-or-later" "$dir/out" || fail "$option names no licence: $(cat "$dir/out")"
done
run --no-such-option
status=$?
[ $status -eq 2 ] || fail "unknown option: status $status"
grep -q "Unknown option 'no-such-option'" "$dir/err" || fail "unknown option: $(cat "$dir/err")"
echo "without a display: all passed"
