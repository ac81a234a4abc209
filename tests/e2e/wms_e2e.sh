#!/usr/bin/env bash
# Live TV from a Windows Media server that nobody here wrote: VLC serves a
# looping clip over HTTP with the MMS framing (its "asfh" output answers as
# such a server does), and the demo network hands out its mms:// address for
# "Kestrel News", live and as a re-run. A user watches it in rendering modes 1
# and 0 (a picture on screen), records it live across the restarts of VLC's
# source (every turn of the clip), and records it as a re-run; every file
# plays.
# Usage: wms_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
command -v cvlc >/dev/null || { echo "SKIP: VLC is not installed (scripts/install-deps)"; exit 77; }
source "$(dirname "$0")/session.sh"
source "$(dirname "$0")/recording.sh"
source "$(dirname "$0")/vlc.sh"

# Rendering mode 0 asks for the address with the title after it, which VLC
# serves as a path of its own.
start_vlc_server live.asf live.asf/Kestrel%20News
wms="mms://127.0.0.1:$vport/live.asf"
start_demo_network --outside-stream "live/kestrel-news=$wms" --outside-stream "rerun/kestrel-news_1.asf=$wms" \
    --outside-stream "rerun/kestrel-news_2.asf=$wms" --outside-stream "rerun/kestrel-news_3.asf=$wms"

# The video area (left of the channel list, above the pages) shows a picture.
picture_on_screen() { # SCREENSHOT
    local mean
    # The sponsor's page stays in front for 8 s after a play.
    for _ in $(seq 120); do grep -q ' advert video in front' "$work/client.log" && break; sleep 0.1; done
    grep -q ' advert video in front' "$work/client.log" || fail "the advertisement never made way for the video"
    main_window_geometry
    # VLC's source starts over every 8 s and the player opens the stream
    # again, a few seconds without a picture: look a few times.
    for _ in $(seq 8); do
        sleep 1
        import -window root "$1"
        mean=$(convert "$1" -crop "$((WIDTH - 220))x300+$((X + 20))+$((Y + 40))" -format '%[fx:mean]' info:)
        python3 -c "import sys; sys.exit(0 if float('$mean') > 0.15 else 1)" && return
    done
    fail "the video area is black (mean $mean)"
}
# The seconds the files hold together; every one must decode. A new start
# of VLC's stream may begin inside a frame, which a player skips.
recorded_seconds() { # FILES...
    local total=0 d
    for f in "$@"; do
        [ -f "$f" ] || fail "no file $f"
        ffmpeg -v error -i "$f" -f null - 2>/dev/null || fail "$f does not decode"
        d=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$f")
        [[ $d =~ ^[0-9.]+$ ]] || fail "$f has no duration (an empty file?)"
        total=$(python3 -c "print($total + $d)")
    done
    echo "$total"
}
# Presses BUTTON and waits until the recording has started (4 s); the
# record-start line must hold TEXT. A start while VLC begins its clip again
# finds no server for a moment and fails as the user sees it ("an error
# occured..."): the user presses again.
start_recording() { # BUTTON TEXT
    local attempt starts failures
    for attempt in 1 2 3; do
        starts=$(grep -c ' record-start ' "$work/client.log" || true)
        failures=$(grep -c ' record start failed' "$work/client.log" || true)
        atspi press "push button" "$1" || fail "no $1 button"
        for _ in $(seq 100); do [ "$(grep -c ' record-start ' "$work/client.log")" -gt "$starts" ] && break; sleep 0.1; done
        grep ' record-start ' "$work/client.log" | tail -n1 | grep -q -- "$2" || return 1
        sleep 4
        [ "$(grep -c ' record start failed' "$work/client.log" || true)" -eq "$failures" ] && return 0
    done
    fail "the recording did not start: $(grep ' record start failed' "$work/client.log")"
}
stop_client() {
    kill -TERM "$client"
    local rc=0
    for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
    wait "$client" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}

# Rendering mode 1: the client speaks MMS over HTTP to the mms:// address,
# with the address text as the service builds it.
sign_in_demo sound=0 renderingmode=1
start_channel "Kestrel News"
grep -q " play mmsh://127.0.0.1:$vport/live.asf?WMBufferTime=3000?WMReconnect=-1$" "$work/client.log" \
    || fail "the mms:// channel was not played over MMSH"
grep -q ' first-frame ' "$work/client.log" || fail "no picture from the Windows Media server"
picture_on_screen "$shot"

# A live recording goes on across the restarts of the source: VLC starts the
# clip over every 8 s and the writer reconnects.
recording_tab
start_recording Start "Kestrel News-.*\.asf from $wms" || fail "Start did not record"
sleep 16
press_stop
for _ in $(seq 100); do grep -q ' record-stop ' "$work/client.log" && break; sleep 0.1; done
grep -q ' record-stop ' "$work/client.log" || fail "Stop did not stop"
grep -q ' record-log Reconnected to the source' "$work/client.log" || fail "the recording did not follow a restart"
recordings="$data/recordings"
total=$(recorded_seconds "$recordings"/*.asf)
python3 -c "import sys; sys.exit(0 if $total > 14 else 1)" || fail "20 s recorded gave $total s: $(ls "$recordings")"

# A re-run recording of the same server.
atspi tab Re-Run || fail "no Re-Run page"
atspi choose "Select Weekday" Monday || fail "no weekday"
atspi choose "Select Time" "20:00 - 21:00" || fail "no time"
start_recording "Rec Start" "from mmsh://127.0.0.1:$vport/live.asf" || fail "the re-run was not recorded over MMSH"
sleep 2
atspi press "push button" "Rec Stop" || fail "no Rec Stop"
for _ in $(seq 100); do [ "$(grep -c ' record-stop ' "$work/client.log")" -ge 2 ] && break; sleep 0.1; done
total=$(recorded_seconds "$recordings"/*\(re-run\)*.asf)
python3 -c "import sys; sys.exit(0 if $total > 3 else 1)" || fail "6 s of re-run recorded gave $total s"
stop_client

# Rendering mode 0 (the player's own controls, the title in the address).
mv "$work/client.log" "$work/client-mode1.log"
sign_in_demo sound=0 renderingmode=0
start_channel "Kestrel News"
grep " play mmsh://127.0.0.1:$vport/live.asf" "$work/client.log" | tail -n1 | grep -q 'Kestrel' \
    || fail "mode 0 did not play over MMSH with the title"
grep -q ' first-frame ' "$work/client.log" || fail "no picture in mode 0"
picture_on_screen "${shot%.png}-mode0.png"
stop_client
echo "PASS"
