#!/usr/bin/env bash
# A prepaid call as a user places it: sign in to the local demo network as
# demo (100 credits) with the network's SIP account, open the Phone page, wait
# for the registration, key in the tone line 00999100 and Dial; the price
# shows, the call connects and is charged at once (98 credits), a digit keyed
# during the call changes nothing that is charged, Hang Up ends it, the call history
# has the number and the call's duration and the demo network has the charge.
# A second call is up when the program ends: it ends first and keeps its line.
# The window is driven by the names of its controls (atspi.py).
# Usage: phone_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network --sip
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1"; }
sip=$(admin sip)
grep -q '^server=' <<<"$sip" || { echo "SKIP: the demo network has no SIP side: $sip"; exit 77; }
sipserver=$(sed -n 's/^server=//p' <<<"$sip")
sipuser=$(sed -n 's/^user=//p' <<<"$sip")
sippass=$(sed -n 's/^pass=//p' <<<"$sip")
# The network's SIP account goes into the settings' [VOIP] section.
sign_in_demo sound=0 renderingmode=1 '[VOIP]' "sipserver=$sipserver" "sipuser=$sipuser" "sippass=$sippass"

atspi tab "Phone" || fail "no Phone page"
for _ in $(seq 100); do
    [ "$(atspi text Status 2>/dev/null)" = "success to register" ] && break
    sleep 0.1
done
[ "$(atspi text Status)" = "success to register" ] || fail "not registered: $(atspi text Status)"

atspi type "Phone Number" "00999100" || fail "no number field"
atspi press "push button" "Dial" || fail "no Dial"
for _ in $(seq 100); do grep -q ' command .*/pmin00999100|demo|' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/rqph00999100|demo|' "$work/client.log" || fail "no price check"
grep -q ' command .*/pmin00999100|demo|' "$work/client.log" || fail "the call was not charged at connect"
[ "$(atspi text Status)" = "success to connect" ] || fail "status: $(atspi text Status)"
[ "$(atspi text 'Country - Operator')" = "Kestrel Demo - Tone line" ] || fail "destination: $(atspi text 'Country - Operator')"
[ "$(atspi text 'Credits / Min')" = "2" ] || fail "rate: $(atspi text 'Credits / Min')"
for _ in $(seq 50); do [ "$(atspi text 'Your Credits')" = "98" ] && break; sleep 0.1; done
[ "$(atspi text 'Your Credits')" = "98" ] || fail "credits: $(atspi text 'Your Credits')"

# A digit during the call goes down the line and into the box; the charges
# and the history line below still name the number dialled.
atspi press "push button" "Key 5" || fail "no key 5"
[ "$(atspi text 'Phone Number')" = "009991005" ] || fail "the key is not in the number box: $(atspi text 'Phone Number')"
sleep 3
[ "$(atspi text Timer)" != "00:00" ] || fail "the call clock did not run"
import -window root "$shot"
atspi press "push button" "Hang Up" || fail "no Hang Up"
[ "$(atspi text Status)" = "disconnected" ] || fail "status after Hang Up: $(atspi text Status)"
[ "$(atspi text Timer)" = "00:00" ] || fail "the call clock was not reset"

line=$(tail -n 1 "$data/history.txt" | tr -d '\r')
grep -q -E ' - 00999100 - 00:0[3-9]$' <<<"$line" || fail "history line: $line"
charges=$(admin phone-charges)
[ "$(grep -c -P '\tdemo\t00999100\t' <<<"$charges")" -eq 1 ] || fail "charges: $charges"
grep -q ' sound .*/pickup.mp3' "$work/client.log" || fail "no pick-up tone"
grep -q ' sound .*/hangup.mp3' "$work/client.log" || fail "no hang-up tone"

# The program ends during a call: the call ends first and keeps its line.
atspi type "Phone Number" "00999100" || fail "no number field for the second call"
atspi press "push button" "Dial" || fail "no Dial for the second call"
for _ in $(seq 100); do [ "$(grep -c ' command .*/pmin00999100|demo|' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' command .*/pmin00999100|demo|' "$work/client.log")" -ge 2 ] || fail "the second call was not charged"
sleep 2
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
line=$(tail -n 1 "$data/history.txt" | tr -d '\r')
grep -q -E ' - 00999100 - 00:0[1-9]$' <<<"$line" || fail "the call cut by the program's end has no duration: $line"
echo "PASS"
