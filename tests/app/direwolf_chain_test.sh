#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real chain of a ground station: gen_packets turns PSAT packets into
# audio, Dire Wolf decodes that audio from its standard input and serves the
# frames as KISS over TCP, and kavrell-cli --tnc decodes them as they arrive.
# The records must equal those of a text log of the same packets (all but
# the time, which is the time of arrival), and the session's recording read
# back as a KISS log must give the same records, times included. Bounded in
# time; the test starts and stops its own direwolf.
#   direwolf_chain_test.sh KAVRELL_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
dw_pid="" cli_pid=""
cleanup() {
  [ -n "$cli_pid" ] && kill "$cli_pid" 2>/dev/null || true
  [ -n "$dw_pid" ] && kill "$dw_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
  local tenths=$1
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }

packets=(
  'PSAT>APRSON,ARISS:T#317,829,072,934,825,409,00011000'
  'PSAT-1>APOFF,ARISS*:T#318,781,045,160,171,121,00110101'
  'PSAT>APRSON:S#123456,10210,ABCDEFGHIJKLabcdefghijklMNOPQRSTUVWXmnopqrstuvwx!'
  'PSAT>APRSON,ARISS:W3ADO-5 beacon B 007  8 44 785 247 +25'
  'DL1ABC-7>APRS,WIDE1-1:!4903.50N/07201.75W>moving along'
  'PSAT>APRSON,ARISS:T#319,830,070,930,820,400,11111111'
)

# gen_packets keeps a line end in the information field, so each packet is
# made from a file of its own; Dire Wolf reads the raw samples.
for p in "${packets[@]}"; do
  printf '%s' "$p" >one.txt
  gen_packets -r 44100 -o one.wav one.txt >/dev/null 2>&1
  tail -c +45 one.wav >>audio.raw
  printf '20170517212300,%s\r\n' "$p" >>packets.log
done
# A second of silence, so that the last frame is heard before the end of the audio.
head -c 88200 /dev/zero >>audio.raw

# A free port on 127.0.0.1.
for ((port = 20000 + RANDOM % 20000; ; port++)); do listening || break; done
printf 'ADEVICE stdin null\nARATE 44100\nKISSPORT %d\nAGWPORT 0\n' "$port" >direwolf.conf

# The audio starts once kavrell-cli is connected ("go").
(
  wait_for 300 test -e go || exit 1
  cat audio.raw
) | direwolf -c direwolf.conf -t 0 >direwolf.log 2>&1 &
dw_pid=$!
wait_for 100 listening || { echo "direwolf did not listen on $port"; cat direwolf.log; exit 1; }

"$cli" --tnc "127.0.0.1:$port" --for 60 --record live.kss --jsonl live.jsonl --json live.json >cli.out 2>cli.err &
cli_pid=$!
wait_for 100 grep -q "Connected to 127.0.0.1:$port" cli.err || { echo "kavrell-cli did not connect"; cat cli.err; exit 1; }
touch go

records=5  # three health frames, one CPU frame, one PSK beacon
decoded() { [ "$(wc -l <live.jsonl)" -ge $records ]; }
wait_for 300 decoded || {
  echo "kavrell-cli decoded $(wc -l <live.jsonl) of $records records"
  cat direwolf.log cli.err
  exit 1
}
# Ctrl+C ends the session cleanly, with its outputs.
kill -INT "$cli_pid"
wait "$cli_pid" || { echo "kavrell-cli ended with status $?"; cat cli.err; exit 1; }
cli_pid=""
grep -q '"health": 3' live.json || { echo "no JSON written at the end of the session"; exit 1; }

"$cli" --quiet --text packets.log --jsonl text.jsonl
untimed() { sed 's/"time":"[^"]*",//' "$1"; }
if ! diff <(untimed text.jsonl) <(untimed live.jsonl); then
  echo "live records differ from the text log's"
  exit 1
fi
"$cli" --quiet --kiss live.kss --jsonl back.jsonl
if ! diff live.jsonl back.jsonl; then
  echo "the recording read back gives other records than the session"
  exit 1
fi
echo "direwolf chain: $records records, equal to the text log's and to the recording's read back"
