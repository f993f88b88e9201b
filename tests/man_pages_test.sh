#!/usr/bin/env bash
# The manual pages against the programs: every option a program's --help
# lists is described in its page, every channel name "kavrell --plot" takes
# is in kavrell(1), and man renders both pages without a warning.
#
#   man_pages_test.sh KAVRELL_CLI KAVRELL PAGE_DIR
#
# PAGE_DIR holds the built pages kavrell-cli.1 and kavrell.1.
set -euo pipefail
cli=$(realpath "$1") gui=$(realpath "$2") pages=$(realpath "$3")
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

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
