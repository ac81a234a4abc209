#!/usr/bin/env bash
# The remote control from a real browser: sign in to the local demo network
# with the remote switched on, let headless Chromium open the page with the
# PIN from another address of this computer, follow "volume +" and a channel
# link as a user would, and check in the client's log that the volume rose
# and the channel started. Requests from the loopback address and with a
# wrong PIN are checked with curl. With a tray host on the display, the
# page's "minimize app" sends the window to the tray and a click on the
# tray icon brings it back; ending the program while it is in the tray keeps
# the volume set during the session.
# Usage: remote_e2e.sh BIN_DIR [SCREENSHOT]
set -euo pipefail
bin=$1
shot=${2:-}
source "$(dirname "$0")/session.sh"
command -v chromium >/dev/null || fail "chromium is not installed (scripts/install-deps)"
command -v trayer >/dev/null || fail "trayer is not installed (scripts/install-deps)"

# Another address of this computer: requests to it do not come from 127.0.0.1.
host=$(ip -4 -o addr show scope global | awk '{split($4, a, "/"); print a[1]; exit}')
[ -n "$host" ] || fail "no non-loopback address to reach the remote control from"
remote_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')

start_demo_network
trayer --edge top --align right --widthtype request --height 32 >"$work/trayer.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
client_args=(--remote-port "$remote_port")
sign_in_demo sound=2000 remotepin=4321 remoteactive=1
for _ in $(seq 50); do grep -q " remote listening on port $remote_port" "$work/client.log" && break; sleep 0.1; done
grep -q " remote listening on port $remote_port" "$work/client.log" || fail "the remote control is not listening"
page="http://$host:$remote_port/4321"

headless() { # CHROMIUM-ARGUMENTS...
    timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
        --disable-background-networking --disable-component-update --disable-sync \
        --user-data-dir="$work/chromium" "$@" 2>>"$work/chromium.log"
}
browse() { headless --dump-dom "$1"; } # URL -> the DOM as Chromium built it
# The address a link leads to, resolved against the page as the browser does.
link() { # DOM-FILE LINK-TEXT
    python3 - "$1" "$2" "$page" <<'PY'
import html.parser, sys, urllib.parse
dom, wanted, base = open(sys.argv[1]).read(), sys.argv[2], sys.argv[3]
class P(html.parser.HTMLParser):
    href, text, found = None, "", None
    def handle_starttag(self, tag, attrs):
        if tag == "a": self.href, self.text = dict(attrs).get("href"), ""
    def handle_data(self, data):
        if self.href is not None: self.text += data
    def handle_endtag(self, tag):
        if tag == "a" and self.href is not None:
            if self.text.strip() == wanted and self.found is None: self.found = self.href
            self.href = None
p = P(); p.feed(dom)
if p.found is None: sys.exit("no link " + wanted)
print(urllib.parse.urljoin(base, p.found))
PY
}

browse "$page" >"$work/page.html" || fail "Chromium could not load the page"
grep -q 'Kestrel TV Remote' "$work/page.html" || fail "the page has no heading"
grep -q '>Kestrel News<' "$work/page.html" || fail "the page lists no channels"

volume_up=$(link "$work/page.html" "volume +") || fail "no volume link"
[ "$volume_up" = "$page"_volu ] || fail "the volume link leads to $volume_up"
browse "$volume_up" >"$work/after-volume.html" || fail "Chromium could not follow volume +"
grep -q '>Kestrel News<' "$work/after-volume.html" || fail "volume + did not answer with the page"
for _ in $(seq 30); do grep -q ' volume 90$' "$work/client.log" && break; sleep 0.1; done
grep -q ' remote .* \*\*\*\*_volu -> page volu' "$work/client.log" || fail "the request is not in the log"
grep -q ' volume 90$' "$work/client.log" || fail "volume + did not raise the volume from 80 to 90"

news=$(link "$work/page.html" "Kestrel News") || fail "no channel link"
browse "$news" >/dev/null || fail "Chromium could not follow the channel link"
for _ in $(seq 100); do grep -q ' play mms://' "$work/client.log" && break; sleep 0.1; done
grep -q ' remote-command channel Kestrel News' "$work/client.log" || fail "the channel link chose nothing"
grep -q ' command .*\^Kestrel~News\^' "$work/client.log" || fail "no channel request for Kestrel News"
grep -q ' play mms://' "$work/client.log" || fail "the channel did not start"

if [ -n "$shot" ]; then
    headless --window-size=360,640 --screenshot="$shot" "$page" || fail "no screenshot of the page"
fi

# "minimize app" hides the window to the tray; the tray icon's click shows it again.
grep -q ' tray icon shown' "$work/client.log" || fail "no tray icon"
curl -s -o /dev/null --max-time 5 "$page"_mini
for _ in $(seq 30); do grep -q ' tray hidden' "$work/client.log" && break; sleep 0.1; done
grep -q ' tray hidden' "$work/client.log" || fail "minimize app did not hide the window"
[ -z "$(xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' 2>/dev/null)" ] || fail "the window is still shown"
tray=$(xdotool search --class trayer | tail -n1)
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
for _ in $(seq 30); do grep -q ' tray shown' "$work/client.log" && break; sleep 0.1; done
grep -q ' tray shown' "$work/client.log" || fail "a click on the tray icon did not show the window"

# A wrong PIN gets an empty answer; the computer itself gets the black page without one.
[ -z "$(curl -s --max-time 5 "http://$host:$remote_port/1111_volu")" ] || fail "a wrong PIN got an answer"
[ "$(curl -s --max-time 5 "http://127.0.0.1:$remote_port/Kestrel%20News" | head -n1 | tr -d '\r')" = '<style type="text/css">' ] \
    || fail "the loopback answer is wrong"

# Ending the program while the window sits in the tray saves the session's
# settings as a visible close does: the volume raised above is kept.
curl -s -o /dev/null --max-time 5 "$page"_mini
for _ in $(seq 30); do [ "$(grep -c ' tray hidden' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
[ "$(grep -c ' tray hidden' "$work/client.log")" -ge 2 ] || fail "minimize app did not hide the window again"
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q '^sound=1000'$'\r''\?$' "$data/kestreltv.ini" || fail "the settings were not saved at the end: $(grep '^sound=' "$data/kestreltv.ini")"
echo "PASS"
