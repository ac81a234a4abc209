#!/usr/bin/env bash
# Go Live as two users meet it: "demo" signs in with the test capture, opens
# the Go Live BETA window from the Go Live page and goes live; the publishing
# point of the demo network receives the push. A second client, signed in as
# "advertiser" on a display and accessibility bus of its own, refreshes the
# Go Live page, finds "demo" and watches the broadcast in its player; what a
# viewer receives is checked with ffprobe (codecs, size, rate). "demo" goes
# offline and the broadcast ends. The windows are driven by the names of
# their controls.
# Usage: golive_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
step() { echo "$(date +%T.%3N) $*"; }
command_in() { grep -q " command .*/$2" "$1" 2>/dev/null; }
wait_command() { for _ in $(seq 150); do command_in "$1" "$2" && return 0; sleep 0.1; done; return 1; }

step starting the demo network
start_demo_network

step signing in as demo with the test capture
client_args=(--test-capture)
sign_in_demo sound=0 renderingmode=2
atspi tab "Go Live" || fail "no Go Live page"
wait_command "$work/client.log" psls || fail "the live list was not asked for"
atspi press "push button" "Go Live" || fail "no Go Live button"
export ATSPI_WINDOW="Go Live BETA"
atspi wait "push button" "Go Live!" || fail "no Go Live BETA window"
step going live
atspi click "push button" "Go Live!" || fail "no Go Live! button"
atspi wait "label" "you are now live!" || fail "the broadcast did not start: $(ATSPI_WINDOW="Kestrel TV" atspi --timeout 2 message 2>&1)"
unset ATSPI_WINDOW
wait_command "$work/client.log" "golvdemo" || fail "no permission request"
wait_command "$work/client.log" "phstdemo" || fail "no broadcast start"
grep -q "go live: pushing to" "$work/client.log" || fail "nothing pushed"
# The keep-alive runs on a thread of its own and hands its views text back.
for _ in $(seq 100); do grep -q "go live: keep-alive, views [0-9]*/[0-9]*$" "$work/client.log" && break; sleep 0.1; done
grep -q "go live: keep-alive, views [0-9]*/[0-9]*$" "$work/client.log" || fail "no keep-alive"
# The publishing server is the central host on port 80, which is the demo network's own port here.
viewer="http://127.0.0.1:$port/demo"

step checking what a viewer receives
sleep 3
probe=$(ffprobe -v error -rw_timeout 10000000 -show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels \
    -of default=nw=1 "$viewer" 2>&1) || fail "ffprobe could not read the broadcast: $probe"
echo "$probe" | grep -q '^codec_name=wmv2$' || fail "no WMV2 video: $probe"
echo "$probe" | grep -q '^codec_name=wmav2$' || fail "no WMA2 sound: $probe"
echo "$probe" | grep -q '^width=320$' && echo "$probe" | grep -q '^height=240$' || fail "not 320x240: $probe"
echo "$probe" | grep -q '^r_frame_rate=25/1$' || fail "not 25 frames per second: $probe"
echo "$probe" | grep -q '^sample_rate=22050$' || fail "not 22050 Hz: $probe"

step signing in a second client as advertiser, on a bus and home of its own
first_home=$HOME first_bus=$DBUS_SESSION_BUS_ADDRESS first_display=$DISPLAY
# A display of its own too: the accessibility bus is found through the display.
exec {x2fd}<> <(:)
Xvfb -displayfd "$x2fd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$x2fd" display2 || fail "the second Xvfb did not start"
export DISPLAY=":$display2"
export HOME="$work/home2" XDG_RUNTIME_DIR="$work/run2" XDG_CONFIG_HOME="$work/home2/.config"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec {b2fd}<> <(:)
dbus-daemon --config-file="$work/session.conf" --nofork --nopidfile --print-address="$b2fd" >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$b2fd" DBUS_SESSION_BUS_ADDRESS || fail "the second session bus did not start"
export DBUS_SESSION_BUS_ADDRESS
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=("-$!")
data2="$HOME/Documents/Kestrel TV"
mkdir -p "$data2"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\nsound=0\r\nrenderingmode=2\r\n[Login]\r\nuser=advertiser\r\npass=advertiser\r\n' \
    >"$data2/kestreltv.ini"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/viewer.log" 2>>"$work/viewer-stderr.log" &
pids+=($!)
for _ in $(seq 300); do command_in "$work/viewer.log" gspd && break; sleep 0.1; done
command_in "$work/viewer.log" gspd || fail "the second client did not sign in"
atspi tab "Go Live" || fail "no Go Live page for the viewer"
atspi press "push button" "Refresh"
atspi wait "list item" "demo" || fail "demo is not in the live list"

step watching demo through the directory
sleep 2.5 # past the start guard
atspi activate "Live broadcasts" "demo" || fail "demo could not be watched"
wait_command "$work/viewer.log" "pscoadvertiser|demo" || fail "no viewer registration"
# The player is handed the broadcast as a live channel titled "golive" + the broadcaster.
for _ in $(seq 100); do grep -q " play http://127.0.0.1:$port/demo (golivedemo)$" "$work/viewer.log" && break; sleep 0.1; done
grep -q " play http://127.0.0.1:$port/demo (golivedemo)$" "$work/viewer.log" || fail "the broadcast was not played"
# ... and shows its picture (the player adds its options with a second "?", which
# the publishing point takes).
for _ in $(seq 200); do grep -q ' first-frame ' "$work/viewer.log" && break; sleep 0.1; done
grep -q ' first-frame ' "$work/viewer.log" || fail "the viewer shows no picture of the broadcast"
sleep 2
import -window root "${shot%.png}-viewer.png"

step recording the watched broadcast from the Recording page
atspi tab Recording || fail "no Recording page for the viewer"
atspi choose "Select Channel" "Go Live" || fail "no Go Live entry to record"
atspi press "push button" Start || fail "no Start button"
for _ in $(seq 100); do grep -q ' record-start ' "$work/viewer.log" && break; sleep 0.1; done
grep -q " record-start .* from http://127.0.0.1:$port/demo" "$work/viewer.log" || fail "Start did not record the broadcast"
sleep 6
atspi press "push button" Stop || fail "no Stop button"
for _ in $(seq 100); do grep -q ' record-stop ' "$work/viewer.log" && break; sleep 0.1; done
grep -q ' record-stop .* after [1-9][0-9]* samples' "$work/viewer.log" || fail "nothing was recorded: $(grep ' record' "$work/viewer.log")"
recorded=$(ls "$data2"/recordings/*.asf 2>/dev/null | head -n1)
[ -n "$recorded" ] || fail "no recording file in $data2/recordings"
probe=$(ffprobe -v error -show_entries stream=codec_name:format=duration -of default=nw=1 "$recorded" 2>&1)
echo "$probe" | grep -q '^codec_name=wmv2$' || fail "the recording holds no WMV2 video: $probe"
ffmpeg -v error -i "$recorded" -f null - || fail "the recording does not decode"

step going offline
export HOME=$first_home DBUS_SESSION_BUS_ADDRESS=$first_bus XDG_RUNTIME_DIR="$work/run" DISPLAY=$first_display
ATSPI_WINDOW="Go Live BETA" atspi press "push button" "Go Offline" || fail "no Go Offline button"
ATSPI_WINDOW="Go Live BETA" atspi wait "label" "you are now offline..." || fail "the broadcast did not stop"
wait_command "$work/client.log" "phcldemo" || fail "no broadcast end"
import -window root "$shot"
step done
