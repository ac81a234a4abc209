#!/usr/bin/env bash
# Signing in as a user does: the local demo network on loopback, the client
# on a private X display with automatic log-on of the demo account. Checks
# the commands the client sent, the channel list it showed, the settings it
# saved and a clean exit on SIGTERM. Leaves a screenshot in the build folder.
# Usage: signin_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network --no-streams --verbose
sign_in_demo
sleep 1

sent=$(sed -n 's|.* command http://127.0.0.1:[0-9]*/\([a-z@]*\).*|\1|p' "$work/client.log" | tr '\n' ' ')
[ "$sent" = "list@demo ispq nocmdemo adrqdemo crdsdemo recademo nmsgdemo gspddemo top " ] || fail "commands sent: $sent"
grep -q " command http://127.0.0.1:$port/list@demo^\*\*\*^512^190" "$work/client.log" || fail "login command"
grep -q 'demo' "$work/server.log" || fail "the server saw no request"
expected='@Now on Kestrel TV, Cinema 1, Docu, Kestrel News, Kids, Music Box, Radio Velmar, Retro TV, RO_Stiri, Sport Plus, Travel, Video on Demand>, Weather, XXX'
grep -qF " channels $expected" "$work/client.log" || fail "channel list shown"
grep -q " advert http://127.0.0.1:$port/ktvads/sponsor.htm" "$work/client.log" || fail "no advertisement"
grep -qE ' (advert no browser|sound no player|keyring not loaded)' "$work/client.log" && fail "a module did not load"
xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' >/dev/null || fail "no main window"
import -window root "$shot" 2>/dev/null || true

kill -TERM "$client"
for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
rc=0; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
# The end of a session is told to the server once.
[ "$(grep -c " command http://127.0.0.1:$port/logfdemo|" "$work/client.log")" = 1 ] || fail "no single sign-off notice"
# The first sign-in fetched the pictures the server has; none for those it lacks.
[ -s "$data/thumbs/Kestrel News.bmp" ] && [ -s "$data/thumbs/Sport Plus.bmp" ] || fail "thumbnails not downloaded"
[ -e "$data/thumbs/Docu.bmp" ] && fail "a failed thumbnail download left a file"
ini=$(cat "$data/kestreltv.ini")
grep -q 'mainserver=velmar' <<<"$ini" || fail "mainserver not saved"
grep -q '^pass=demo' <<<"$ini" && fail "password stored in clear"
echo "PASS"
