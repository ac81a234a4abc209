#!/usr/bin/env bash
# Zap time, in one run against the local demo network under a private Xvfb:
# from the click that starts a channel to its first picture on screen,
# and to the moment the picture moves (the buffer the user chose is full),
# for the client switching between two channels, and for mpv opening the
# same addresses, with "--cache-pause-initial=no" and with its defaults.
# The account sees no advertisement, so nothing stands in front of the
# picture. Also the client's resident memory while playing. With --wms the
# two channels come from VLC answering as a Windows Media server (MMS over
# HTTP).
# Usage: bench/zap.sh [build-dir] [runs] [--wms]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

if [ "${3:-}" = --wms ]; then
    source tests/e2e/vlc.sh
    # Rendering mode 0 asks for each address with the channel's title after it.
    start_vlc_server news.asf news.asf/Kestrel%20News kids.asf kids.asf/Kids
    start_demo_network --outside-stream "live/kestrel-news=mms://127.0.0.1:$vport/news.asf" \
        --outside-stream "live/kids=mms://127.0.0.1:$vport/kids.asf"
else
    start_demo_network
fi
buffer=3 # seconds: the client's buffer for the default "5" seconds box (3000 ms)

# "admin" sees no advertisement ("nocm" answers "ok").
login_user=admin sign_in_demo sound=10000
sleep 2.5 # past the start guard
main_window_geometry
# One click starts a channel: rows 3 and 4 of the list are Kestrel News and Kids.
click_row() { xdotool mousemove $((X + WIDTH - 80)) $((Y + 25 + 18 * $1)) click 1; }
click_row 3
for _ in $(seq 100); do grep -q ' motion ' "$work/client.log" && break; sleep 0.1; done
grep -q ' motion ' "$work/client.log" || fail "Kestrel News did not play"
sleep 2.6 # past the start guard

now() { date +%Y-%m-%dT%H:%M:%S.%N; }
# Milliseconds from time $2 to the first line after it that holds $3, in the client's log.
since() {
    python3 - "$work/client.log" "$1" "$2" <<'PY'
import sys, datetime
log, start, what = sys.argv[1], sys.argv[2], sys.argv[3]
start = datetime.datetime.fromisoformat(start[:26])
for line in open(log).read().splitlines():
    t = datetime.datetime.fromisoformat(line.split(' ')[0])
    if t >= start and what in line:
        print(round((t - start).total_seconds() * 1000)); sys.exit(0)
sys.exit(1)
PY
}

picture_ms=(); motion_ms=()
for i in $(seq "$runs"); do
    # Alternate between the two channels so every run is a real switch.
    row=$([ $((i % 2)) = 1 ] && echo 4 || echo 3)
    start=$(now)
    click_row "$row"
    ms=
    for _ in $(seq 100); do ms=$(since "$start" ' motion ') && break; sleep 0.1; done
    [ -n "$ms" ] || fail "run $i: no motion"
    motion_ms+=("$ms")
    picture_ms+=("$(since "$start" ' first-frame ')")
    sleep 2.6 # past the start guard
done
rss=$(awk '/VmRSS/{print $2}' "/proc/$client/status")
# The addresses the client opened, for mpv.
mapfile -t urls < <(grep ' play [a-z]*://.*WMBufferTime' "$work/client.log" | awk '{print $3}' | sort -u)
[ "${#urls[@]}" -ge 2 ] || fail "fewer than two addresses played: ${urls[*]}"

# mpv from its start to its first picture and to motion, by the lines of its
# own log, read as they come.
mpv_times() {
    python3 - "$@" <<'PY'
import subprocess, sys, threading, time
start = time.monotonic()
p = subprocess.Popen(["mpv", "--no-config", "--msg-level=all=v", "--vo=null", "--ao=null",
                      "--frames=100"] + sys.argv[1:], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
watchdog = threading.Timer(20, p.kill) # no picture in 20 s: "None"
watchdog.daemon = True
watchdog.start()
picture = motion = None
for line in p.stdout:
    t = round((time.monotonic() - start) * 1000)
    if picture is None and "first video frame after restart shown" in line:
        picture = t
    if picture is not None and ("playback restart complete" in line and "(paused)" not in line
                                or "End buffering" in line):
        motion = t
        break
p.kill(); p.wait()
print(picture, motion)
PY
}
mpv_no_picture=(); mpv_no_motion=(); mpv_def_picture=(); mpv_def_motion=()
for i in $(seq "$runs"); do
    url=${urls[$((i % ${#urls[@]}))]}
    read -r p m < <(mpv_times --cache=yes --cache-secs=$buffer --cache-pause-initial=no "$url")
    mpv_no_picture+=("$p"); mpv_no_motion+=("$m")
    read -r p m < <(mpv_times "$url")
    mpv_def_picture+=("$p"); mpv_def_motion+=("$m")
done

median() { printf '%s\n' "$@" | grep -v None | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
row() { printf '  %-34s picture %-26s median %5s   motion %-26s median %5s\n' "$1" "$2" "$3" "$4" "$5"; }
cp=$(median "${picture_ms[@]}"); cm=$(median "${motion_ms[@]}")
np=$(median "${mpv_no_picture[@]}"); nm=$(median "${mpv_no_motion[@]}")
dp=$(median "${mpv_def_picture[@]}"); dm=$(median "${mpv_def_motion[@]}")
echo "zap time (ms), $runs runs each, buffer ${buffer}s, load $(cut -d' ' -f1-3 /proc/loadavg)"
row "client (click)" "${picture_ms[*]}" "$cp" "${motion_ms[*]}" "$cm"
row "mpv --cache-pause-initial=no" "${mpv_no_picture[*]}" "$np" "${mpv_no_motion[*]}" "$nm"
row "mpv defaults" "${mpv_def_picture[*]}" "$dp" "${mpv_def_motion[*]}" "$dm"
echo "  (mpv: from its process start; the client: from the click, channel request included)"
python3 -c "print('  first picture, client/mpv defaults: %.2fx; motion - buffer: %d ms' % ($cp / $dp, $cm - $buffer * 1000))"
echo "  client resident memory while playing: ${rss} kB"
