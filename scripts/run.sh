#!/usr/bin/env bash
# Installs what is missing, builds Kavrell and runs it on the bundled samples:
# kavrell-cli decodes samples/sample.log and samples/sample.kss, prints its
# summary and writes the six export files into out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELL_BUILD_TESTS=OFF
cmake --build build
mkdir -p out
build/kavrell-cli --out out --text samples/sample.log --kiss samples/sample.kss
echo "Exports written to $(pwd)/out"
