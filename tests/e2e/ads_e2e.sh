#!/usr/bin/env bash
# Personal ads as a user meets them: sign in to the local demo network as
# "advertiser"; click the link of the sponsor page twice within a second (one
# redirect page in the desktop's browser, one click report) and once more
# later; open the My Ads page, "Add New", fill the New Ad window,
# choose the two pictures through "...", press OK; the files travel to the
# demo network's FTP server, the ad is registered and charged, and the My Ads
# list shows it. A title the server's folders cannot hold is refused first.
# The windows are driven by the names of their controls.
# Usage: ads_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
step() { echo "$(date +%T.%3N) $*"; }
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1"; }
# The message box on screen (its title is the program's name), then its OK.
message() { ATSPI_WINDOW="Kestrel TV" atspi message; }
dismiss() { ATSPI_WINDOW="Kestrel TV" atspi press "push button" "OK"; }

step starting the demo network
start_demo_network
admin ftp | grep -q '^ads=' || fail "the demo network has no FTP server: $(admin ftp)"
pics="$work/My Pictures"
mkdir -p "$pics"
convert -size 640x480 gradient:navy-orange "$pics/bike web.jpg"
convert -size 240x180 gradient:navy-orange "$pics/bike mobile.jpg"

# The desktop's opener (xdg-open, which the client calls for addresses and
# files) notes what it is given instead of starting a browser.
mkdir -p "$work/bin"
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
# The web page's links on the accessibility bus too.
export QTWEBENGINE_CHROMIUM_FLAGS="--force-renderer-accessibility"

step signing in as advertiser
# The first [Login] section of the settings wins.
sign_in_demo sound=0 renderingmode=2 '[Login]' user=advertiser pass=advertiser
atspi tab "My Ads" || fail "no My Ads page"
for _ in $(seq 50); do grep -q ' command .*/malsadvertiser|' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/malsadvertiser|' "$work/client.log" || fail "the ads were not asked for"
atspi wait "list item" "you have no active ads..." || fail "the empty list was not shown"

step clicking the link of the sponsor page twice within a second
atspi click "link" "See the offer" || fail "no link in the advertisement page"
atspi click "link" "See the offer"
for _ in $(seq 50); do [ -s "$work/opened.txt" ] && break; sleep 0.1; done
sleep 1.5
redirect="http://127.0.0.1:$port/redirect.php?url=http%3A%2F%2F127.0.0.1%3A$port%2Fktvads%2Foffer.htm"
[ "$(cat "$work/opened.txt" 2>/dev/null)" = "$redirect" ] \
    || fail "the browser was not given the redirect page once: $(cat "$work/opened.txt" 2>/dev/null)"
[ "$(admin ad-clicks | grep -c $'\tadck\t')" = 1 ] || fail "not one click report: $(admin ad-clicks)"
# A later click is a click of its own.
atspi click "link" "See the offer"
for _ in $(seq 50); do [ "$(wc -l <"$work/opened.txt")" = 2 ] && break; sleep 0.1; done
[ "$(wc -l <"$work/opened.txt")" = 2 ] || fail "a later click opened nothing"
for _ in $(seq 50); do [ "$(admin ad-clicks | grep -c $'\tadck\t')" = 2 ] && break; sleep 0.1; done
[ "$(admin ad-clicks | grep -c $'\tadck\t')" = 2 ] || fail "a later click was not reported: $(admin ad-clicks)"

step opening the New Ad window
atspi click "push button" "Add New"
atspi wait "*" "Cost to publish ad: 20 credits" || fail "no price in the New Ad window"
atspi type "Title (ex: iPhone 3GS)" "Red bike"
atspi type "Message (ex: selling iPhone 3GS, 200 EUR)" "selling a red bike, 90 EUR"
atspi type "Link or email (ex: john.smith@example.com)" "advertiser@example.net"
for which in web mobile; do
    atspi click "push button" "Choose the picture for $which ads"
    ATSPI_WINDOW="Open" atspi type "File name:" "$pics/bike $which.jpg"
    ATSPI_WINDOW="Open" atspi press "push button" "Open"
    atspi gone "*" "File name:" || fail "the file dialog stayed open"
done
[ "$(atspi text "Image (JPG) for mobile ads (max 320x240, 4:3, 30 kb)")" = "$pics/bike mobile.jpg" ] \
    || fail "the mobile picture was not entered"

step a title that names a folder is refused
atspi type "Title (ex: iPhone 3GS)" ".."
ATSPI_WINDOW="New Ad" atspi click "push button" "OK"
message | grep -qxF "Please use only letters and numbers for the message title..." || fail "'..' was not refused"
dismiss
atspi type "Title (ex: iPhone 3GS)" "Red bike"

step publishing
ATSPI_WINDOW="New Ad" atspi click "push button" "OK"
answer=$(message)
[ "$answer" = "Your ad was published. It will be shown for 15 days..." ] || fail "published? $answer"
sleep 0.5
import -window root "$shot"
dismiss
atspi gone "*" "Title (ex: iPhone 3GS)" || fail "the New Ad window stayed open"
admin ftp-files | grep -q '^ads/advertiser/Red bike.ini' || fail "no description on the FTP server: $(admin ftp-files)"
admin ftp-files | grep -q '^ads/advertiser/bike web.jpg' || fail "no web picture on the FTP server"
admin ftp-files | grep -q '^ads/advertiser/bike mobile.jpg' || fail "no mobile picture on the FTP server"
admin ads | grep -qF "$(printf 'advertiser\tRed bike\tselling a red bike, 90 EUR\tadvertiser@example.net\tbike web.jpg\tbike mobile.jpg\t20')" \
    || fail "the ad was not registered as sent: $(admin ads)"
[ "$(admin 'credits?user=advertiser')" = "80" ] || fail "charged wrongly: $(admin 'credits?user=advertiser')"
# The list was asked for again: the new ad is in it, and its details show.
atspi pick "My Ads" 'advertiser\Red bike' || fail "the new ad is not listed"
atspi wait "label" "Message: selling a red bike, 90 EUR" || fail "the ad's details were not shown"

step closing the client
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
