#!/usr/bin/env bash
# Subscriptions as a user buys them: sign in to the local demo network as
# demo (100 credits), open "Subscriptions" from the Account page, put "Sports
# Pack" on the list for one month and press OK; the balance after the
# purchase shows on the Account page. Then redeem an SMS code the demo
# network issues, and press "Pay with PayPal" with a stand-in `xdg-open` in
# PATH that records the address the desktop's browser would get: one click,
# one page, the user name percent-encoded. The SMS code never reaches the
# client's log. The windows are driven by the names of their controls.
# Usage: subs_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

# The desktop's browser: records each address it is asked to open.
mkdir -p "$work/browser"
cat >"$work/browser/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened.txt"
STUB
chmod +x "$work/browser/xdg-open"
export PATH="$work/browser:$PATH"

start_demo_network --no-streams
sign_in_demo "paypalbase=http://127.0.0.1:$port" "epaymentbase=http://127.0.0.1:$port"
in_window() { local title=$1; shift; ATSPI_WINDOW="$title" atspi "$@"; }
subs() { in_window Subscriptions "$@"; }
answer() { # the message box's text (its title is the application's), then OK
    local text
    text=$(in_window "Kestrel TV" message) || fail "no message box"
    in_window "Kestrel TV" press "push button" OK || fail "no OK in the message box"
    echo "$text"
}

atspi tab Account || fail "no Account page"
atspi wait label "Credits: 100" || fail "the balance is not 100"
atspi click "push button" Subscriptions || fail "no Subscriptions button"
subs wait label "Available credits: 100" || fail "the window does not show the balance"
subs pick "Available Packages" "Sports Pack" || fail "no Sports Pack"
subs press "push button" "Add to your list" || fail "no Add to your list"
subs press "push button" "Add to your list"
[ "$(subs text Total)" = 12 ] || fail "one month of Sports Pack costs $(subs text Total)"
import -window root "$shot"
subs click "push button" OK
said=$(answer)
[ "$said" = "You are now subscribed to Sports Pack for 1 month. Credits spent: 12" ] || fail "sbac answered: $said"
grep -q ' command .*/sbacdemo^\*\*\*^0^1^Sports~Pack^$' "$work/client.log" || fail "no sbac as expected"
subs gone "push button" OK || fail "the window stays open after the purchase"
# The balance after the purchase reaches the Account page.
atspi wait label "Credits: 88" || fail "the balance after the purchase is not shown"

# An SMS code, as the operator's text message would bring it.
code=$(curl -sf "http://127.0.0.1:$port/__admin/sms-issue?option=3%20EUR") || fail "no SMS code issued"
[ -n "$code" ] || fail "an empty SMS code"
atspi click "push button" Subscriptions
subs wait label "Available credits: 88" || fail "the window does not show 88"
subs type "Input the code you received via SMS:" "$code" || fail "no SMS code field"
subs press "push button" "Validate Code" || fail "no Validate Code"
said=$(answer)
[ "$said" = "50 credits were added to your account. Thank you!" ] || fail "chrg answered: $said"
subs wait label "Available Credits: 138" || fail "the window's balance is not 138"
subs press "push button" "Validate Code"
said=$(answer)
[ "$said" = "The code you have entered is not valid. Please try again..." ] || fail "a used code answered: $said"

# PayPal: the chosen amount's page, once, in the desktop's browser.
subs tab PayPal || fail "no PayPal page"
subs choose Amount "20 EUR" || fail "no 20 EUR amount"
subs press "push button" "Pay with PayPal" || fail "no Pay with PayPal"
for _ in $(seq 50); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
sleep 0.5
[ "$(wc -l <"$work/opened.txt")" = 1 ] || fail "not one page opened: $(cat "$work/opened.txt")"
expected="http://127.0.0.1:$port/cgi-bin/webscr?hosted_button_id=KTVPP20&on0=Your%20Kestrel%20TV%20username&os0=demo&cmd=_s-xclick"
[ "$(cat "$work/opened.txt")" = "$expected" ] || fail "opened $(cat "$work/opened.txt")"
curl -sf -o /dev/null "$expected" || fail "the demo network does not serve the page the client opened"
subs press "push button" Cancel

atspi wait label "Credits: 138" || fail "the Account page's balance is not 138"
! grep -q -i -F "$code" "$work/client.log" || fail "the SMS code reached the log"
grep -q ' command .*/chrg (3 fields)' "$work/client.log" || fail "no masked chrg in the log"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
