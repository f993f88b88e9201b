#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The bash completion of both programs, called as bash calls it: the options
# it offers are the ones --help lists, each file option offers the files of
# its kind, and --plot offers the channel names the program takes.
#
#   completion_test.sh COMPLETION_FILE KAVRELL_CLI KAVRELL
set -uo pipefail
completion=$(realpath "$1") cli=$(realpath "$2") gui=$(realpath "$3")
export QT_QPA_PLATFORM=offscreen LC_ALL=C

helpers=/usr/share/bash-completion/bash_completion
if [ ! -r "$helpers" ]; then
  echo "SKIP: bash-completion is not installed (apt-get install bash-completion)"
  exit 77
fi
# shellcheck source=/dev/null
source "$helpers"
# shellcheck source=/dev/null
source "$completion"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# What bash offers for the command line WORD..., the last word being
# completed: one candidate a line, sorted.
complete_words() {
  local function
  function=$(complete -p "$1" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [ -n "$function" ] || {
    echo "no completion for $1"
    return
  }
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local want=$1 got
  shift
  got=$(complete_words "$@")
  [ "$got" = "$want" ] || fail "completing '$*': expected [$(tr '\n' '|' <<<"$want")], got [$(tr '\n' '|' <<<"$got")]"
}

# The long options a --help text lists.
help_options() {
  awk '/^ +-/ { sub(/^ +/, ""); split($0, cols, /   */); print cols[1] }' |
    grep -oE '(^|[ ,])--[A-Za-z][A-Za-z0-9-]*' | sed 's/^[ ,]//' | sort -u
}

# Options: exactly what each program's --help lists.
expect "$("$cli" --help | help_options)" kavrell-cli --
expect "$("$gui" --help 2>/dev/null | help_options)" kavrell --
expect "--plot
--plot-file" kavrell --pl

# Files by their kind, in a folder of one file of each.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.kss B.KSS c.log d.json e.txt f.csv g.png h.geojson i.jsonl
mkdir folder
expect "B.KSS
a.kss
folder" kavrell-cli --kiss ""
# --kiss takes every file up to the next option.
expect "B.KSS
a.kss
folder" kavrell-cli --kiss a.kss ""
expect "d.json
e.txt
folder" kavrell-cli --satnogs ""
expect "c.log
e.txt
folder" kavrell-cli --text ""
expect "d.json
folder
h.geojson" kavrell-cli --kiss a.kss --geojson ""
expect "folder" kavrell-cli --out ""
expect "B.KSS
a.kss
c.log
e.txt
folder" kavrell ""
expect "folder
g.png" kavrell --plot pass.log --plot-file ""
# After a one-file option's value, options again.
expect "--tnc
--tnc-serial" kavrell-cli --text c.log --tn

# Channel names: completed after the last comma, letter case ignored,
# escaped for the shell unless the word is quoted.
expect 'Battery\ Volts' kavrell --plot batt
expect 'Battery\ Volts,Temp\ +Z
Battery\ Volts,Temp\ -Z
Battery\ Volts,Temp\ core' kavrell --plot 'Battery\ Volts,te'
expect 'frame number (health)
frame number (psk)' kavrell --plot '"Frame'
expect 'PA Temp,PA Curr' kavrell --plot "'PA Temp,PA C"

# The names are the ones the program takes, in its order.
listing=$("$gui" --plot no-such-channel --plot-file /nonexistent/x.png 2>&1 >/dev/null | sed -n 's/.*Channels: //p')
[ -n "$listing" ] || fail "kavrell --plot with an unknown name lists no channels"
# shellcheck disable=SC2154  # set by the completion file
completed=$(printf '%s\n' "${_kavrell_channels[@]}")
[ "$completed" = "${listing//, /$'\n'}" ] ||
  fail "the completion's channels [$(tr '\n' '|' <<<"$completed")] are not the program's [$listing]"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
