#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the main window after loading samples/sample.kss and
# samples/sample.log, one PNG per page of SSTab1, into docs/, the
# "Telemetry" page as the window opens at 200 % on a 1920 x 1080 screen
# (docs/window-telemetry-2x.png), and the window during a live session
# (docs/window-live.png), and the Plots window over a day of passes
# (docs/plots-window.png), also as it opens at 200 % on a 1600 x 1200 screen
# (docs/plots-window-2x.png), and the Map window over samples/archive.log
# (docs/map-window.png).
#   scripts/render_screenshots.sh [BUILD_DIR]
# Needs a configured build tree (default: build/) and the generated samples.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
cmake --build "$build" --target kavrell-render-pages kavrell-render-live kavrell-render-plots kavrell-render-map
mkdir -p "$root/docs"
# Relative paths, so the status line in the pictures shows no local folder.
cd "$root"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/tests/ui/kavrell-render-pages" samples docs
QT_QPA_PLATFORM="offscreen:configfile=$root/tests/ui/data/screen_1080.json" QT_SCALE_FACTOR=2 \
  "$build/tests/ui/kavrell-render-pages" samples docs -2x
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/tests/ui/kavrell-render-live" docs/window-live.png
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/tests/ui/kavrell-render-plots" docs/plots-window.png
QT_QPA_PLATFORM="offscreen:configfile=$root/tests/ui/data/screen_1600.json" QT_SCALE_FACTOR=2 \
  "$build/tests/ui/kavrell-render-plots" docs/plots-window-2x.png --as-opened
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/tests/ui/kavrell-render-map" samples docs/map-window.png
