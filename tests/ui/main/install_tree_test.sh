#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what a desktop needs:
# both programs, a valid desktop entry offering Kavrell for KISS logs, the
# icon it names, a MIME type that the freedesktop tools compile, and the
# world map file.
# Usage: install_tree_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in kavrell kavrell-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing or not executable"
done
"$prefix/bin/kavrell-cli" --version | grep -q . || fail "installed kavrell-cli does not run"

# An installed program keeps its settings and its files in the user's
# folders, never beside itself: a conf.ini in bin/ would make every user's
# copy read the one file no user can write.
[ ! -e "$prefix/bin/conf.ini" ] || fail "the install put a conf.ini beside the programs"
[ ! -e "$prefix/bin/CMakeCache.txt" ] || fail "the install put a CMakeCache.txt beside the programs"

desktop=$prefix/share/applications/kavrell.desktop
[ -f "$desktop" ] || fail "desktop entry missing"
desktop-file-validate "$desktop" || fail "desktop entry invalid"
grep -qx 'Exec=kavrell %F' "$desktop" || fail "desktop entry does not pass files to kavrell"
grep -q '^MimeType=.*application/x-kiss-log;' "$desktop" || fail "desktop entry does not offer KISS logs"
grep -q '^MimeType=.*text/x-log;' "$desktop" || fail "desktop entry does not offer text logs (text/x-log)"
# Claiming text/plain would make Kavrell the first program for every text
# file on a desktop without a default of its own.
! grep -q '^MimeType=.*text/plain' "$desktop" || fail "desktop entry claims every text file (text/plain)"

icon_name=$(sed -n 's/^Icon=//p' "$desktop")
icon=$prefix/share/icons/hicolor/scalable/apps/$icon_name.svg
[ -f "$icon" ] || fail "icon $icon_name.svg missing"
grep -q '<svg' "$icon" || fail "icon is not SVG"

mime=$prefix/share/mime/packages/kavrell-kiss-log.xml
[ -f "$mime" ] || fail "MIME package missing"
# The install step compiles the database when the tool exists; either way,
# the compiled globs must map *.kss to the type.
if [ ! -f "$prefix/share/mime/globs2" ]; then
  update-mime-database "$prefix/share/mime" || fail "MIME package rejected"
fi
grep -q ':application/x-kiss-log:\*\.kss$' "$prefix/share/mime/globs2" || fail "*.kss not mapped to application/x-kiss-log"

map=$prefix/share/kavrell/world-land-50m.kvmap
[ -f "$map" ] || fail "world map missing"
head -c 6 "$map" | grep -qx KVMAP1 || fail "world map is not a map file"

echo "install tree complete: $prefix"
