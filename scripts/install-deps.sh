#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages that building and testing Kavrell needs,
# using sudo when not run as root. Packages already present are skipped.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libcli11-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libqcustomplot-dev
  desktop-file-utils shared-mime-info fonts-dejavu-core fonts-dejavu-extra
  clang libclang-rt-14-dev clang-format
  qt6-serialport-dev qt6-svg-dev direwolf
  libacl1-dev
  # The tests read the map files back with GDAL's ogrinfo.
  gdal-bin
  # The Debian package: cpack's dpkg-shlibdeps and file, and the checks of
  # the package, its manual pages and its bash completion.
  dpkg-dev file lintian man-db bash-completion
)
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
