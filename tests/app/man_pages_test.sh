#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages against the programs: every option a program's --help
# lists is described in its page, every channel name "kavrell --plot" takes
# is in kavrell(1), and man renders both pages without a warning. The pages
# and the README count the channels as the program does, the pages name the
# data folder of the build's prefix, and both programs' --version name the
# same build and the licence.
#
#   man_pages_test.sh KAVRELL_CLI KAVRELL PAGE_DIR SOURCE_DIR DATADIR
#
# PAGE_DIR holds the built pages kavrell-cli.1 and kavrell.1; DATADIR is
# the build's share folder (/usr/local/share).
set -euo pipefail
cli=$(realpath "$1") gui=$(realpath "$2") pages=$(realpath "$3") source=$(realpath "$4") datadir=$5
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

if ! command -v man >/dev/null; then
  echo "SKIP: man is not installed (apt-get install man-db)"
  exit 77
fi

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The options of a --help text: the option column of every line that starts
# with one ("  -h,--help  ...", "  --plot <CHANNELS>  ...").
help_options() {
  awk '/^ +-/ { sub(/^ +/, ""); split($0, cols, /   */); print cols[1] }' |
    grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[ ,]//' | sort -u
}

# The page as a reader sees it: one long line a paragraph, no hyphenation.
render() { MANWIDTH=2000 MANROFFOPT=-rHY=0 man -l "$1" 2>/dev/null; }

check_page() {
  local program=$1 page=$2 text warnings help options option
  text=$(render "$page")
  [ -n "$text" ] || fail "$page renders to nothing"
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null || true)
  [ -z "$warnings" ] || fail "$page: man warns: $warnings"
  help=$("$program" --help 2>/dev/null) || fail "$program --help exits with status $?"
  options=$(help_options <<<"$help")
  [ "$(wc -l <<<"$options")" -ge 8 ] || fail "$program --help lists too few options: $options"
  for option in $options; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|\$)" <<<"$text" ||
      fail "$page does not describe $option, which $program --help lists"
  done
  for section in SYNOPSIS OPTIONS "EXIT STATUS" FILES EXAMPLES; do
    grep -qx "$section" <<<"$text" || fail "$page has no section $section"
  done
  echo "$page: $(wc -w <<<"$options") options checked"
}

check_page "$cli" "$pages/kavrell-cli.1"
check_page "$gui" "$pages/kavrell.1"

# The channels, as the program lists them after a name it does not know.
listing=$("$gui" --plot no-such-channel --plot-file /nonexistent/x.png 2>&1 >/dev/null | sed -n 's/.*Channels: //p' || true)
[ -n "$listing" ] || fail "kavrell --plot with an unknown name lists no channels"
text=$(render "$pages/kavrell.1" | tr -s ' \n' ' ')
count=0
while IFS= read -r channel; do
  count=$((count + 1))
  # The whole name, as an item of the list: ", " or "; " or " (" after it.
  pattern=$(sed 's/[][\.*^$+?(){}|/]/\\&/g' <<<"$channel")
  grep -qE -- "(^| )$pattern(,|;| \()" <<<"$text" || fail "kavrell.1 does not name the channel \"$channel\""
done <<<"${listing//, /$'\n'}"
echo "kavrell.1: $count channels checked"

# Wherever the documents count the channels ("the 20 channels"), they count
# as many as the program lists.
for document in "$source/README.md" "$source"/docs/*.md; do
  [ -f "$document" ] || continue
  while read -r said; do
    [ "$said" = "$count" ] || fail "$(basename "$document") speaks of $said channels; kavrell --plot takes $count"
  done < <(tr -s ' \n' ' ' <"$document" | grep -oE '(^|[ (])[0-9]+ channels' | grep -oE '[0-9]+' || true)
done

# The world map where this build installs it, not another prefix's.
render "$pages/kavrell.1" | grep -qF "$datadir/kavrell/world-land-50m.kvmap" ||
  fail "kavrell.1 does not name $datadir/kavrell/world-land-50m.kvmap"
! render "$pages/kavrell.1" | grep -qF ".config/Kavrell" || fail "kavrell.1 names the old settings folder"

# One version text for both programs: the build and the licence.
cli_version=$("$cli" --version) gui_version=$("$gui" --version 2>/dev/null)
[ "$cli_version" = "$gui_version" ] || fail "the programs' --version differ: '$cli_version' and '$gui_version'"
grep -q "^Kavrell [0-9][0-9.]*" <<<"$gui_version" || fail "--version: $gui_version"
grep -q "License GPL-3.0-or-later" <<<"$gui_version" || fail "--version names no licence: $gui_version"
if commit=$(git -C "$source" log -1 --format='%h %cs' --abbrev=12 2>/dev/null); then
  # Reproducible: the commit and its day (or SOURCE_DATE_EPOCH's), never the day of the build.
  if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    grep -qF "(commit ${commit% *}, ${commit#* })" <<<"$gui_version" || fail "--version does not name commit and day '$commit': $gui_version"
  fi
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
