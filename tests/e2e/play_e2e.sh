#!/usr/bin/env bash
# Watching a channel as a user does: sign in to the local demo network, pick
# "Kestrel News" in the channel list with the keyboard, and check that the
# stream plays: the channel request, the play, the first frame in the log,
# and a video area that is not black on screen.
# Usage: play_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network
# Mode 2: the window's own controls (mode 0 shows the player's).
sign_in_demo sound=0 renderingmode=2
play_kestrel_news
grep -q ' command .*/demo|\*\*\*^none^Kestrel~News^512^' "$work/client.log" || fail "no channel request"
grep -q ' play mms://127.0.0.1:.*/live/' "$work/client.log" || fail "no play"
grep -q ' first-frame ' "$work/client.log" || fail "no first frame"
grep -q ' command .*/cmtcdemo|\*\*\*|Kestrel News' "$work/client.log" || fail "no comment count asked"
# The sponsor's page stays in front for 8 s, then the video comes forward.
for _ in $(seq 120); do grep -q ' advert video in front' "$work/client.log" && break; sleep 0.1; done
grep -q ' advert video in front' "$work/client.log" || fail "the advertisement never made way for the video"
grep -q ' advert http://127.0.0.1:.*/ktvads/' "$work/client.log" || fail "no advertisement before the play"
sleep 1
import -window root "$shot"
# The video area (left of the channel list, above the pages) must show a picture.
mean=$(convert "$shot" -crop "$((WIDTH - 220))x300+$((X + 20))+$((Y + 40))" -format '%[fx:mean]' info:)
python3 -c "import sys; sys.exit(0 if float('$mean') > 0.15 else 1)" || fail "the video area is black (mean $mean)"

# Volume from the keyboard (numeric keypad), then mute with the strip's button.
xdotool key KP_Subtract
for _ in $(seq 30); do grep -q ' volume 90$' "$work/client.log" && break; sleep 0.1; done
grep -q ' volume 90$' "$work/client.log" || fail "keypad minus did not lower the volume"
xdotool key KP_Add
for _ in $(seq 30); do grep -q ' volume 100$' "$work/client.log" && break; sleep 0.1; done
grep -q ' volume 100$' "$work/client.log" || fail "keypad plus did not raise the volume"

# The strip's mute picture (the fourth picture button, 206 pixels from the
# right edge, 353 above the bottom with the pages shown) mutes and unmutes.
xdotool mousemove $((X + WIDTH - 206 + 8)) $((Y + HEIGHT - 353 + 3 * 22 + 8)) click 1
for _ in $(seq 30); do grep -q ' volume 0 muted$' "$work/client.log" && break; sleep 0.1; done
grep -q ' volume 0 muted$' "$work/client.log" || fail "the mute button did not mute"
xdotool click 1
for _ in $(seq 30); do [ "$(grep -c ' volume 100$' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' volume 100$' "$work/client.log")" -ge 2 ] || fail "the mute button did not unmute"

# Ctrl+, is a system-wide key: it seeks back one second.
grep -q ' hotkeys system-wide' "$work/client.log" || fail "the system-wide keys were not registered"
xdotool key ctrl+comma
for _ in $(seq 30); do grep -q ' seek -1$' "$work/client.log" && break; sleep 0.1; done
grep -q ' seek -1$' "$work/client.log" || fail "Ctrl+, did not seek"

# A live stream that breaks is opened again.
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1" >/dev/null; }
admin "stream-fault?path=live/kestrel-news&mode=close"
for _ in $(seq 150); do grep -q ' reconnect ' "$work/client.log" && break; sleep 0.1; done
grep -q ' reconnect ' "$work/client.log" || fail "a broken stream was not reconnected"
admin "stream-fault?path=live/kestrel-news&mode=none"
for _ in $(seq 150); do [ "$(grep -c ' first-frame ' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' first-frame ' "$work/client.log")" -ge 2 ] || fail "the reconnected stream did not play"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
# The web engine of the sponsor page shares its GL contexts with the video, as it asks.
! grep -q "initialized from a plugin" "$work/client-stderr.log" || fail "the web engine started without shared GL contexts"
echo "PASS"
