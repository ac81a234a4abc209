#!/usr/bin/env bash
# Title times against mpv in one run, on the local demo network under a
# private Xvfb:
#  - buying: from the confirmation's "Yes" (the purchase request it sends) to
#    the title's first frame on screen, against mpv opening the same address
#    with the same cache (process start to first decoded frame);
#  - seeking: from a seek to the middle of the ten-minute "Mountain Year" with
#    the position slider to the first frame drawn there, against mpv seeking
#    the same address to the same point (its "playback-restart") while drawing
#    into a window of the same display with X11 images (--vo=x11); beside
#    it mpv without any video output, for what drawing costs, and mpv drawing
#    through OpenGL (EGL; its GLX context finds none under Xvfb) into a
#    window the size of the client's, as the client draws.
# Each buying run starts from an unbought title: the purchase is taken back in
# the demo network's store between runs.
# Usage: bench/title.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

start_demo_network
sign_in_demo sound=10000 renderingmode=1
cache=3 # the client's buffer for the default "5" seconds box: 3000 ms
sleep 2.5

# Opens the catalogue from its entry and walks its menu with the keys given.
catalogue() {
    atspi pick Channels "Video on Demand>" >/dev/null || fail "no catalogue entry"
    sleep 0.3
    xdotool key "$@"
}
count() { grep -c -- "$1" "$work/client.log" || true; }
wait_count() { for _ in $(seq 300); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.05; done; fail "no $1"; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

buy_ms=()
for i in $(seq "$runs"); do
    sqlite3 "$work/state.db" "DELETE FROM purchases WHERE account='demo'; UPDATE accounts SET credits=100 WHERE name='demo';"
    frames=$(count ' first-frame ')
    catalogue Down Right Return # Movies > The Long Road, 25 credits
    atspi message >/dev/null || fail "no price question"
    atspi press "push button" "Yes" || fail "no Yes"
    wait_count ' first-frame ' $((frames + 1))
    ms=$(python3 - "$work/client.log" <<'PY'
import sys, datetime
lines = open(sys.argv[1]).read().splitlines()
def t(l): return datetime.datetime.fromisoformat(l.split(' ')[0])
buy = [i for i, l in enumerate(lines) if " command " in l and "/vodademo|" in l][-1]
frame = next(l for l in lines[buy:] if " first-frame " in l)
print(round((t(frame) - t(lines[buy])).total_seconds() * 1000))
PY
)
    buy_ms+=("$ms")
    sleep 1
done
# The address as the client's player opened it (the second "play" line of a play).
title_url=$(grep ' play mms.*the-long-road.asf$' "$work/client.log" | tail -n1 | sed 's/.* play //')

mpv_open_ms=()
for i in $(seq "$runs"); do
    start=$(date +%s%N)
    mpv --no-config --really-quiet --vo=null --ao=null --frames=1 --cache=yes --cache-secs=$cache \
        --cache-pause-initial=no "$title_url" >/dev/null 2>&1 || true
    mpv_open_ms+=($(( ($(date +%s%N) - start) / 1000000 )))
done

# Seeking: Documentaries > Mountain Year (free, 600 s).
frames=$(count ' first-frame ')
adverts=$(count ' advert video in front')
catalogue Down Down Right Down Return
wait_count ' first-frame ' $((frames + 1))
# The sponsor's page of this play goes first; then a click on the video shows the player bar.
wait_count ' advert video in front' $((adverts + 1))
sleep 1
main_window_geometry
atspi --timeout 1 wait slider Position >/dev/null 2>&1 || xdotool mousemove $((X + 150)) $((Y + 150)) click 1
seek_ms=()
for i in $(seq "$runs"); do
    # Back to the first tenth, then the measured seek to the middle.
    atspi value Position 100 || fail "the position slider cannot be moved"
    wait_count ' seek-frame ' $((2 * i - 1))
    sleep 1
    atspi value Position 500
    wait_count ' seek-frame ' $((2 * i))
    seek_ms+=("$(grep ' seek-frame ' "$work/client.log" | tail -n1 | sed 's/.* after \([0-9]*\) ms/\1/')")
    sleep 1
done
grep -q ' seek to 300' "$work/client.log" || fail "the slider did not seek to the middle"
mountain_url=$(grep ' play mms.*mountain-year.asf$' "$work/client.log" | tail -n1 | sed 's/.* play //')

mpv_seek() {
    python3 - "$mountain_url" "$cache" "$runs" "$work/mpv.sock" "$1" <<'PY'
import json, os, socket, subprocess, sys, time
url, cache, runs, path, output = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5].split()
if os.path.exists(path): os.remove(path)
p = subprocess.Popen(["mpv", "--no-config", "--really-quiet"] + output + ["--ao=null", "--cache=yes",
                      "--cache-secs=" + cache, "--cache-pause-initial=no", "--input-ipc-server=" + path, url],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
for _ in range(100):
    if os.path.exists(path): break
    time.sleep(0.05)
s = socket.socket(socket.AF_UNIX); s.connect(path); f = s.makefile("r")
def until(event):
    for line in f:
        if json.loads(line).get("event") == event: return
def seek(at):
    s.sendall((json.dumps({"command": ["seek", at, "absolute"]}) + "\n").encode())
until("playback-restart"); time.sleep(2)
times = []
for _ in range(runs):
    seek(60); until("playback-restart"); time.sleep(1)
    start = time.monotonic(); seek(300); until("playback-restart")
    times.append(round((time.monotonic() - start) * 1000)); time.sleep(1)
p.terminate(); p.wait()
print(" ".join(map(str, times)))
PY
}
read -r -a mpv_seek_ms <<<"$(mpv_seek --vo=x11)"
read -r -a mpv_null_ms <<<"$(mpv_seek --vo=null)"
# The client draws through OpenGL into its whole window (under Xvfb, the
# software renderer composes every pixel of it): mpv drawing through OpenGL
# into a window of the same size.
read -r -a mpv_gl_ms <<<"$(mpv_seek "--vo=gpu --gpu-context=x11egl --geometry=${WIDTH}x${HEIGHT} --autofit=${WIDTH}x${HEIGHT}")"

bm=$(median "${buy_ms[@]}"); om=$(median "${mpv_open_ms[@]}")
sm=$(median "${seek_ms[@]}"); pm=$(median "${mpv_seek_ms[@]}"); nm=$(median "${mpv_null_ms[@]}")
gm=$(median "${mpv_gl_ms[@]}")
echo "title times (ms), $runs runs each, cache ${cache}s"
echo "  buy: \"Yes\" to first frame, client: ${buy_ms[*]}  median $bm"
echo "       mpv opening $title_url: ${mpv_open_ms[*]}  median $om (process start to first decoded frame)"
python3 -c "print('       ratio client/mpv: %.2fx' % ($bm / $om))"
echo "  seek to the middle of the 600 s title, client: ${seek_ms[*]}  median $sm (seek to first frame drawn)"
echo "       mpv's own seek, drawing (--vo=x11): ${mpv_seek_ms[*]}  median $pm (seek command to playback-restart)"
echo "       mpv's own seek, not drawing (--vo=null): ${mpv_null_ms[*]}  median $nm"
echo "       mpv's own seek, drawing through OpenGL into a ${WIDTH}x${HEIGHT} window: ${mpv_gl_ms[*]}  median $gm"
python3 -c "print('       ratio client/mpv: %.2fx (X11 output), %.2fx (OpenGL output)' % ($sm / $pm, $sm / $gm))"
