#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of Kavrell: a Release build of the two programs
# with Debian's compiler and linker flags (hardening included), then cpack.
# Prints the path of the .deb; install it with "sudo apt install ./<path>".
#
#   scripts/make_package.sh [BUILD_DIR]      (default: build-package)
#
# KAVRELL_BUILD_JOBS limits the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}

# The flags Debian builds its own packages with: -O2 (Release's -O3 comes
# after it and wins), the stack protector, _FORTIFY_SOURCE, format checks,
# and a read-only relocation table bound at start.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

# The prefix of the package, so that the manual pages name its paths.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKAVRELL_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build "$dir" ${KAVRELL_BUILD_JOBS:+--parallel "$KAVRELL_BUILD_JOBS"} >&2
rm -f "$dir"/kavrell_*.deb
(cd "$dir" && cpack -G DEB) >&2
ls "$dir"/kavrell_*.deb
