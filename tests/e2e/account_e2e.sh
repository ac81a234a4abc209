#!/usr/bin/env bash
# A new account as a user makes it: "Free Signup" in the login window, the
# Registration Form filled by the names of its fields, a sign-in with the new
# account, its password changed in Password Admin, a logout and a sign-in
# with the new password. The user name begins with "partner", which the demo
# network's velmar answers the first time with its maintenance text: the
# client asks the partner network, omnira (the same demo server here), once.
# Leaves screenshots of both windows in SHOT_DIR.
# Usage: account_e2e.sh BIN_DIR SHOT_DIR
set -euo pipefail
bin=$1
shots=$2
source "$(dirname "$0")/session.sh"

start_demo_network --no-streams --verbose
mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\n' >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --server "omnira=http://127.0.0.1:$port" \
    --log "$work/client.log" &
client=$!
pids+=("$client")

user="partner$RANDOM$RANDOM"
first="Start-$RANDOM"
second="Next.$RANDOM"
in_window() { local title=$1; shift; ATSPI_WINDOW="$title" atspi "$@"; }
answer() { # the message box's text (its title is the application's), then OK
    local text
    text=$(in_window "Kestrel TV" message) || fail "no message box"
    in_window "Kestrel TV" press "push button" OK || fail "no OK in the message box"
    echo "$text"
}
signed_in_count() { grep -c ' command .*/gspd' "$work/client.log" 2>/dev/null || true; }
wait_signed_in() {
    for _ in $(seq 300); do [ "$(signed_in_count)" -ge "$1" ] && return 0; sleep 0.1; done
    fail "sign-in $1 did not end"
}

# Registration, from the login window.
atspi --timeout 30 click "push button" "Free Signup" || fail "no Free Signup"
form="Registration Form"
in_window "$form" wait "push button" Send || fail "no registration window"
in_window "$form" type Username "$user"
in_window "$form" type "E-Mail Address" "$user@example.com"
in_window "$form" type Password "$first"
in_window "$form" type "Repeat Password" "$first"
in_window "$form" press "check box" "I agree with the terms and conditions below" || fail "no terms box"
import -window root "$shots/registration.png" 2>/dev/null || true
in_window "$form" click "push button" Send
said=$(answer)
[ "$said" = "Your account has been created successfully!" ] || fail "registration answered: $said"
[ "$(grep -c " command http://127.0.0.1:$port/newua (13 fields)" "$work/client.log")" = 2 ] \
    || fail "not sent once to velmar and once to omnira"
grep -q ' network switching to omnira' "$work/client.log" || fail "no switch to the partner network"

# The login window holds the new account: sign in with it.
atspi click "push button" Logon || fail "no Logon"
wait_signed_in 1
grep -q " command http://127.0.0.1:$port/list@$user^\*\*\*^" "$work/client.log" || fail "not signed in as $user"

# Password Admin from the Options page.
atspi tab Options || fail "no Options page"
atspi click "push button" "Password Admin" || fail "no Password Admin button"
admin="Password Admin"
in_window "$admin" type "Previous password:" "$first"
in_window "$admin" type "New password:" "$second"
in_window "$admin" type "Repeat new password:" "$second"
import -window root "$shots/password_admin.png" 2>/dev/null || true
in_window "$admin" click "push button" Change
said=$(answer)
[ "$said" = "The password was successfully changed!" ] || fail "password change answered: $said"
in_window "$admin" press "push button" Close || fail "no Close"
grep -q " command http://127.0.0.1:$port/chpa (3 fields)" "$work/client.log" || fail "chpa not logged as code and field count"

# Later commands of the session carry the new password: "Refresh CH" signs in again.
atspi press "push button" "Refresh CH" || fail "no Refresh CH"
wait_signed_in 2
# A logout empties the password field; the user signs in with the new password.
atspi press "push button" Logout || fail "no Logout"
atspi wait "push button" Logon || fail "no login window after the logout"
atspi type Password "$second"
atspi click "push button" Logon
wait_signed_in 3

for secret in "$first" "$second" "$user@example.com"; do
    grep -qF -- "$secret" "$work/client.log" && fail "the log shows $secret"
done
grep -qF -- "$second" "$data/kestreltv.ini" && fail "the settings hold the password in clear"
echo "PASS"
