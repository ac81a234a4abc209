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

# A central server port with room for the side ports around it.
port=$(python3 -c 'import random,socket
for _ in range(50):
    p = random.randint(21000, 50000)
    try:
        for q in (p, p + 2, p + 10):
            s = socket.socket(); s.bind(("127.0.0.1", q)); s.close()
        print(p); break
    except OSError: pass')
"$bin/kestrel-devserver" --bind 127.0.0.1 --port "$port" --db "$work/state.db" --media "$work/media" \
    --no-streams --verbose >"$work/server.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q 'kestrel-devserver: ready' "$work/server.log" && break; sleep 0.1; done
grep -q 'kestrel-devserver: ready' "$work/server.log" || fail "the demo network did not start"

mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\n[Login]\r\nuser=demo\r\npass=demo\r\n' >"$data/kestreltv.ini"

"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" &
client=$!; pids+=("$client")
# The start-up timer presses Logon after 5 s; the bootstrap ends with "gspd".
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
sleep 1

sent=$(sed -n 's|.* command http://127.0.0.1:[0-9]*/\([a-z@]*\).*|\1|p' "$work/client.log" | tr '\n' ' ')
[ "$sent" = "list@demo ispq nocmdemo adrqdemo crdsdemo recademo nmsgdemo gspddemo " ] || fail "commands sent: $sent"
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
ini=$(cat "$data/kestreltv.ini")
grep -q 'mainserver=velmar' <<<"$ini" || fail "mainserver not saved"
grep -q '^pass=demo' <<<"$ini" && fail "password stored in clear"
echo "PASS"
