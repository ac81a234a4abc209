#!/usr/bin/env bash
# A live stream that stops delivering during a recording: the stream server
# keeps the connection open and sends nothing; about 61 s after the last
# packet the no-data watchdog stops the recording with its message, and the
# file is finished with the length of what was received.
# Usage: record_watchdog_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/recording.sh"

start_demo_network
sign_in_demo sound=0
play_kestrel_news
grep -q ' first-frame ' "$work/client.log" || fail "the channel did not play"
recording_tab
press_start
for _ in $(seq 100); do grep -q ' record-start ' "$work/client.log" && break; sleep 0.1; done
grep -q ' record-start ' "$work/client.log" || fail "Start did not record"
sleep 6
curl -s --max-time 5 "http://127.0.0.1:$port/__admin/stream-fault?path=live/kestrel-news&mode=stall" >/dev/null
stalled_at=$(date +%Y-%m-%dT%H:%M:%S.%3N)
for _ in $(seq 900); do grep -q ' record no data for 60 seconds' "$work/client.log" && break; sleep 0.1; done
grep -q ' record no data for 60 seconds' "$work/client.log" || fail "the watchdog did not stop the recording"
sleep 1
import -window root "$shot"
xdotool key Return # the message box
file=$(ls "$data/recordings"/*.asf)
check_file "$file" "$( (grep ' record-start ' "$work/client.log"; echo "$stalled_at x") | elapsed)"
[ ! -e "$data/recordings.pending" ] || fail "the stopped recording is still listed as unfinished"
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
