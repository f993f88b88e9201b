#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Kavrell and opens its window with
# samples/sample.kss and samples/sample.log loaded, so decoded data shows at
# once. Files named on the command line are opened instead:
#   scripts/run.sh [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELL_BUILD_TESTS=OFF
cmake --build build
if [ $# -eq 0 ]; then
  set -- samples/sample.kss samples/sample.log
fi
exec build/kavrell "$@"
