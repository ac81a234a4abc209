#!/usr/bin/env bash
# Switching channels as a user does, on an account without advertisements:
# the new channel's first picture is on screen while the buffer the user
# chose (8 s here) still fills, the picture moves only once it is full, and
# until the new channel has a picture the old one's stays (no black area),
# also while the new stream keeps it waiting. The server sees the requests
# of two plain switches and nothing more.
# Usage: zap_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1"; }
# "admin" sees no advertisement; a box of 10 seconds is a buffer of 8000 ms.
login_user=admin sign_in_demo sound=0 renderingmode=2 secbuffer=10
admin "requests?clear=1" >/dev/null
main_window_geometry

# Lines of the client's log that hold $1.
count() { grep -c -- "$1" "$work/client.log" || true; }
wait_for_line() {
    for _ in $(seq "${2:-150}"); do grep -q -- "$1" "$work/client.log" && return 0; sleep 0.1; done
    fail "no log line '$1'"
}
# Whether the video area of screenshot $1 shows a picture.
picture_in() {
    local mean
    mean=$(convert "$1" -crop "$((WIDTH - 220))x300+$((X + 20))+$((Y + 40))" -format '%[fx:mean]' info:)
    python3 -c "import sys; sys.exit(0 if float('$mean') > 0.15 else 1)"
}

sleep 2.5 # past the start guard
atspi pick Channels "Kestrel News" || fail "no Kestrel News in the list"
wait_for_line ' first-frame mms://.*/live/kestrel-news '
# The first picture stands while the buffer fills: it moves after about 8 s, not at once.
sleep 2
[ "$(count ' motion mms://.*/live/kestrel-news ')" = 0 ] || fail "the picture moved before the buffer was full"
import -window root "$shot"
picture_in "$shot" || fail "the first picture is not on screen while the buffer fills"
wait_for_line ' motion mms://.*/live/kestrel-news ' 150

# The next channel's stream holds back its data: the old picture stays.
admin "stream-fault?path=live/kids&mode=stall" >/dev/null
atspi pick Channels "Kids" || fail "no Kids in the list"
wait_for_line ' play mms://.*/live/kids '
for i in 1 2 3; do
    sleep 0.5
    import -window root "$work/held-$i.png"
    picture_in "$work/held-$i.png" || fail "the video area went black while the next channel was opening ($i)"
done
[ "$(count ' first-frame mms://.*/live/kids ')" = 0 ] || fail "a picture of a stream that sent none"
admin "stream-fault?path=live/kids&mode=none" >/dev/null
wait_for_line ' first-frame mms://.*/live/kids '
import -window root "$work/kids.png"
[ "$(count ' motion mms://.*/live/kids ')" = 0 ] || fail "Kids moved before its buffer was full"
picture_in "$work/kids.png" || fail "the new channel's first picture is not on screen"
wait_for_line ' motion mms://.*/live/kids ' 150

# Two switches: the channel request and the comment count each, nothing ahead of time.
sent=$(admin requests | cut -f1 | awk -F'^' '{ split($1, u, "|"); print (NF > 1 ? u[1] " " $2 ">" $3 : u[1]) }')
expected=$'admin none>Kestrel~News\ncmtcadmin\nadmin Kestrel~News>Kids\ncmtcadmin'
[ "$sent" = "$expected" ] || fail "the server saw: $sent"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
