#!/usr/bin/env bash
# Recording a live channel as a user does: sign in to the local demo network,
# start "Kestrel News", press Start on the Recording page, Stop after a few
# seconds, and check the file with ffprobe: both streams, the channel's
# "Title" copied from the stream, and a duration within 2 s of the time
# recorded. A second recording is cut by SIGKILL: it must play as it is and be
# repaired at the next start. A third is cut by closing the program (SIGTERM)
# and must be finished all the same. The window is driven by the names of its
# controls (atspi.py), never by screen positions.
# Usage: record_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/recording.sh"

start_demo_network
sign_in_demo sound=0 renderingmode=1
start_channel "Kestrel News"
grep -q ' first-frame ' "$work/client.log" || fail "the channel did not play"

recording_tab
press_start
for _ in $(seq 100); do grep -q ' record-start ' "$work/client.log" && break; sleep 0.1; done
grep -q ' record-start .*Kestrel News-.*\.asf from mms://127.0.0.1:.*/live/kestrel-news' "$work/client.log" \
    || fail "Start did not record"
sleep 8
import -window root "$shot"
press_stop
for _ in $(seq 100); do grep -q ' record-stop ' "$work/client.log" && break; sleep 0.1; done
grep -q ' record-stop ' "$work/client.log" || fail "Stop did not stop"

recordings="$data/recordings"
first=$(ls "$recordings"/*.asf)
check_file "$first" "$(grep -E ' record-(start|stop) ' "$work/client.log" | head -n2 | elapsed)"

# A recording cut by SIGKILL plays up to its last packet, and the next start
# repairs its header so that players show its length.
press_start
for _ in $(seq 100); do [ "$(grep -c ' record-start ' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' record-start ' "$work/client.log")" -ge 2 ] || fail "the second Start did not record"
sleep 6
kill -KILL "$client"
killed_at=$(date +%Y-%m-%dT%H:%M:%S.%3N)
wait "$client" 2>/dev/null || true
second=$(ls "$recordings"/*.asf | grep -v -F "$first")
ffmpeg -v error -xerror -i "$second" -f null - || fail "the killed recording does not decode"
grep -q -F "$second" "$data/recordings.pending" || fail "the killed recording is not listed as unfinished"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" &
client=$!
pids+=("$client")
for _ in $(seq 300); do [ "$(grep -c ' command .*/gspd' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
grep -q " record repaired $second" "$work/client.log" || fail "the killed recording was not repaired"
check_file "$second" "$( (grep ' record-start ' "$work/client.log" | tail -n1; echo "$killed_at x") | elapsed)"

# A recording running when the program is closed is finished too.
start_channel "Kestrel News"
recording_tab
press_start
for _ in $(seq 100); do [ "$(grep -c ' record-start ' "$work/client.log")" -ge 3 ] && break; sleep 0.1; done
[ "$(grep -c ' record-start ' "$work/client.log")" -ge 3 ] || fail "the third Start did not record"
sleep 5
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
third=$(ls "$recordings"/*.asf | grep -v -F -e "$first" -e "$second")
check_file "$third" "$(grep -E ' record-(start|stop) ' "$work/client.log" | tail -n2 | elapsed)"
[ ! -e "$data/recordings.pending" ] || fail "a finished recording is still listed as unfinished"
echo "PASS"
