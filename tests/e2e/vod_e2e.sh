#!/usr/bin/env bash
# Buying and playing a title as a user does: sign in to the local demo
# network as demo (100 credits), open the catalogue from its entry in the
# channel list, choose "The Long Road", answer Yes to the price question, and
# check the purchase, the play, the first frame, the balance of 75 on the
# Account page and a seek with the position slider. The window is driven by
# the names of its controls (atspi.py).
# Usage: vod_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network
# Mode 1: the window's own player bar with the position slider.
sign_in_demo sound=0 renderingmode=1
sleep 2.5 # past the start guard
# A click on the entry opens the catalogue menu at the mouse. Qt keeps pop-up
# menus out of the accessibility tree, so the title is chosen with the keys,
# as a keyboard user does: the first category ("Movies"), its first title.
atspi pick Channels "Video on Demand>" || fail "no catalogue entry in the list"
sleep 0.5
xdotool key Down Right Return
question=$(atspi message) || fail "no price question"
grep -q -F "25 credits are required to view this material. Continue?" <<<"$question" \
    || fail "the question was: $question"
import -window root "${shot%.png}-question.png"
grep -q ' command .*/vodedemo|\*\*\*^none^The~Long~Road^512' "$work/client.log" || fail "no price request"
! grep -q ' command .*Video~on~Demand>' "$work/client.log" || fail "the catalogue entry was requested as a channel"
adverts=$(grep -c ' advert video in front' "$work/client.log" || true)
atspi press "push button" "Yes" || fail "no Yes"

for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/vodademo|\*\*\*^none^The~Long~Road^512' "$work/client.log" || fail "no purchase"
grep -q ' play mms://127.0.0.1:.*/vod/the-long-road.asf' "$work/client.log" || fail "no play"
grep -q ' first-frame ' "$work/client.log" || fail "no first frame"
for _ in $(seq 50); do grep -q ' command .*/crds' "$work/client.log" && [ "$(grep -c ' command .*/crds' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' command .*/crds' "$work/client.log")" -ge 2 ] || fail "no balance request after the purchase"
atspi tab "Account" || fail "no Account page"
atspi wait label "Credits: 75" || fail "the balance is not 75"

# The video comes forward after the sponsor's page; a click on it shows the player bar.
for _ in $(seq 120); do
    [ "$(grep -c ' advert video in front' "$work/client.log")" -gt "$adverts" ] && break
    sleep 0.1
done
main_window_geometry
xdotool mousemove $((X + 150)) $((Y + 150)) click 1
# The middle of the 30 s title.
atspi value Position 500 || fail "the position slider cannot be moved"
for _ in $(seq 50); do grep -q ' seek to 1[0-9]' "$work/client.log" && break; sleep 0.1; done
grep -q ' seek to 1[0-9]' "$work/client.log" || fail "the slider did not seek to the middle"
sleep 1
import -window root "$shot"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
