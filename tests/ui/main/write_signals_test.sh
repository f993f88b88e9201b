#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window program started as a shell starts it (SIGXFSZ and SIGPIPE kill)
# must ignore both once it runs: an export beyond the file size limit or a
# snapshot into a pipe without a reader then fails with a message instead of
# ending the program with everything it loaded.
#   write_signals_test.sh KAVRELL
set -euo pipefail
program=$1
export QT_QPA_PLATFORM=offscreen
trap - XFSZ PIPE
"$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
# Wait until the window runs its event loop: its main thread then sleeps.
for _ in $(seq 100); do
  state=$(awk '/^State:/ { print $2 }' /proc/$pid/status 2>/dev/null || echo gone)
  [ "$state" = S ] && break
  sleep 0.1
done
ignored=$(awk '/^SigIgn:/ { print $2 }' /proc/$pid/status)
for signal in XFSZ PIPE; do
  number=$(kill -l $signal)
  if (( (16#$ignored >> (number - 1)) & 1 )); then
    echo "SIG$signal ignored"
  else
    echo "SIG$signal not ignored (SigIgn $ignored)"
    exit 1
  fi
done
