#!/usr/bin/env bash
# Installs what is missing, builds Kavrell and opens its window. Open
# samples/sample.log with "File > Open Text File" or samples/sample.kss with
# "File > Open KISS File" to see decoded data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELL_BUILD_TESTS=OFF
cmake --build build
exec build/kavrell "$@"
