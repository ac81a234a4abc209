#!/usr/bin/env bash
# The client as a user starts it, on a private X display: first start writes
# the data folder, a second start is refused with exit code 0, SIGTERM ends
# the run like closing the window, and automatic log-on probes the server
# named with --server.
# Usage: client_e2e.sh BIN_DIR SOURCE_DIR
set -euo pipefail
bin=$1
src=$2
source "$(dirname "$0")/session.sh"

wait_window() { # pid -> visible window id
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1) && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
wait_exit() { # pid seconds -> exit code
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
        sleep 0.1
    done
    return 124
}

echo "-- first start writes the data folder"
"$bin/kestreltv" --log "$work/client.log" &
first=$!; pids+=("$first")
wait_window "$first" >/dev/null || fail "no login window"
for f in kestreltv.lng busy.mp3 calling.mp3 hangup.mp3 pickup.mp3 welcome.mp3 profile.prx profile0.prx \
         profile1.prx kestrelicon.ico zelcomicon.ico; do
    cmp -s "$data/$f" "$src/src/resources/$f" || fail "$f differs from the embedded file"
done
cmp -s "$data/thumbs/default.bmp" "$src/src/resources/default.bmp" || fail "thumbs/default.bmp"
[ -d "$data/temp" ] && [ -d "$data/recordings" ] || fail "temp and recordings folders"

echo "-- a second start is refused"
"$bin/kestreltv" &
second=$!; pids+=("$second")
box=$(wait_window "$second") || fail "the second start showed no message"
xdotool windowfocus --sync "$box"
xdotool key --clearmodifiers Return
rc=0; wait_exit "$second" 10 || rc=$?
[ "$rc" -eq 0 ] || fail "second start ended with $rc"
kill -0 "$first" || fail "the first client ended too"

echo "-- SIGTERM closes the client"
kill -TERM "$first"
rc=0; wait_exit "$first" 10 || rc=$?
[ "$rc" -eq 0 ] || fail "SIGTERM: exit code $rc"
grep -q ' exit program end' "$work/client.log" || fail "no program end in the log"

echo "-- automatic log-on probes the server given with --server"
python3 -m http.server --bind 127.0.0.1 0 >"$work/http.out" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 50); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$work/http.out" | head -n1)
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || fail "no local HTTP server"
printf '[General]\r\nlanguage=English\r\nmainserver=zelcom\r\n[Login]\r\nuser=demo\r\npass=%s\r\n' "plain" \
    >"$data/kestreltv.ini"
: >"$work/client.log"
"$bin/kestreltv" --server "zelcom=http://127.0.0.1:$port" --log "$work/client.log" &
third=$!; pids+=("$third")
for _ in $(seq 100); do grep -q ' probe ' "$work/client.log" && break; sleep 0.1; done
grep -q " probe 127.0.0.1:$port reached" "$work/client.log" || fail "the start-up timer did not log on to the local server"
kill -TERM "$third"
wait_exit "$third" 10 || fail "third start did not end"
echo "PASS"
