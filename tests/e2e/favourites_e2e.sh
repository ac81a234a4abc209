#!/usr/bin/env bash
# The conveniences of the channel list as a user meets them: sign in, narrow
# the list by typing, mark a favourite from the list's menu, turn on "Start
# with the last channel", watch the favourite, quit; then start the client
# again and find the favourite playing at once and still marked.
# Usage: favourites_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network
sign_in_demo sound=0 renderingmode=2
sleep 2.5 # past the start guard
rows() { atspi rows Channels | sort | tr '\n' '|'; }

# Typing narrows the list to the captions holding the text; the now-on and catalogue entries stay.
all=$(rows)
atspi type "Find a channel" "kid"
for _ in $(seq 30); do [ "$(rows)" != "$all" ] && break; sleep 0.1; done
[ "$(rows)" = "@Now on Kestrel TV|Kids|Video on Demand>|" ] || fail "the filter shows: $(rows)"

# Kids becomes a favourite through the list's menu.
atspi pick Channels Kids
sleep 1 # the click started Kids: the list is usable again once the server answered
# Pop-up menus are not on the accessibility bus: the keyboard chooses the
# menu's last item, "Add to favourites".
atspi menu Channels Kids
sleep 0.5
xdotool key Up Return
for _ in $(seq 30); do [ -s "$data/favourites/velmar/demo.txt" ] && break; sleep 0.1; done
[ "$(cat "$data/favourites/velmar/demo.txt")" = "Kids" ] || fail "the favourite was not kept"
# An empty filter shows the whole list again; the toggle shows the favourites only.
atspi type "Find a channel" ""
for _ in $(seq 30); do [ "$(rows)" = "$all" ] && break; sleep 0.1; done
[ "$(rows)" = "$all" ] || fail "an empty filter did not bring the list back: $(rows)"
atspi press "check box" "Favourites"
for _ in $(seq 30); do [ "$(rows)" = "@Now on Kestrel TV|Kids|Video on Demand>|" ] && break; sleep 0.1; done
[ "$(rows)" = "@Now on Kestrel TV|Kids|Video on Demand>|" ] || fail "the favourites toggle shows: $(rows)"
import -window root "$shot"

# The option on; Kids (started by the click that chose it) plays.
atspi tab Options
atspi tab Video
atspi press "check box" "Start with the last channel"
for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/demo|\*\*\*^none^Kids^' "$work/client.log" || fail "Kids was not asked for"
grep -q ' first-frame ' "$work/client.log" || fail "Kids did not play"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q '^startlast=1' "$data/kestreltv.ini" || fail "the option was not saved: $(grep -a startlast "$data/kestreltv.ini")"
grep -q '^channel=Kids' "$data/kestreltv.ini" || fail "the last channel was not saved"

# A new start signs in by itself and plays Kids without a click.
mv "$work/client.log" "$work/first-client.log"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" 2>>"$work/client-stderr.log" &
client=$!
pids+=("$client")
for _ in $(seq 300); do grep -q ' first-frame ' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/demo|\*\*\*^none^Kids^' "$work/client.log" || fail "the last channel was not started after the sign-in"
grep -q ' first-frame ' "$work/client.log" || fail "the last channel did not play"
atspi press "check box" "Favourites"
for _ in $(seq 30); do [ "$(rows)" = "@Now on Kestrel TV|Kids|Video on Demand>|" ] && break; sleep 0.1; done
[ "$(rows)" = "@Now on Kestrel TV|Kids|Video on Demand>|" ] || fail "the favourite was lost across the restart: $(rows)"
echo "PASS"
