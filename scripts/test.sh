#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the layout of the sources, builds Kavrell
# with its tests and runs every test: the normal build, the Debian package
# checked by lintian, then the same suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (window tests included, headless), then every
# fuzz target for 60 seconds. Exits non-zero on any failure or finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

echo "== format"
# Every source file as .clang-format lays it out.
find app bench core files fuzz tests tnc ui \( -name '*.cpp' -o -name '*.h' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

echo "== tests"
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRELL_WERROR=ON
cmake --build build-test
(cd build-test && ctest --output-on-failure -j2)

echo "== Debian package"
# A Release build of its own, cpack, lintian, and the unpacked programs.
tests/app/package_test.sh build-package

echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer"
# Unoptimised: it compiles much faster, and the tests are small.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVRELL_WERROR=ON -DKAVRELL_SANITIZE=ON
cmake --build build-asan
(
  cd build-asan
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:check_initialization_order=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  ctest --output-on-failure -j2
)

echo "== fuzzing"
fuzz/run.sh 60
