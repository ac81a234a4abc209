#!/usr/bin/env bash
# Zap time: from the start request to the first frame on screen, for the
# client and for mpv opening the same stream with the same cache, in one run
# against the local demo network under a private Xvfb. Also the client's
# resident memory while playing. With --wms the two channels come from VLC
# answering as a Windows Media server (MMS over HTTP), and mpv opens the
# same stream as mmsh://.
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
    stream="mmsh://127.0.0.1:$vport/news.asf/Kestrel%20News?WMBufferTime=3000?WMReconnect=-1"
else
    start_demo_network
    # The address the client opens for this channel in rendering mode 0.
    stream="http://127.0.0.1:$((port + 1000))/live/kestrel-news/Kestrel%20News?WMBufferTime=3000?WMReconnect=-1"
fi
cache=3 # the client's buffer for the default "5" seconds box: 3000 ms

sign_in_demo sound=10000
sleep 2.5
main=$(xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' | head -n1)
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH - 80)) $((Y + 25)) click 1
sleep 0.5

client_ms=()
for i in $(seq "$runs"); do
    # Alternate between two channels so every run is a real switch.
    # One click starts a channel: rows 3 and 4 are Kestrel News and Kids.
    row=$(( i % 2 ? 3 : 4 ))
    xdotool mousemove $((X + WIDTH - 80)) $((Y + 25 + 18 * row)) click 1
    # From the request to the first frame after it, by their log lines (a
    # live source that starts over gives more first frames than requests).
    ms=
    for _ in $(seq 100); do
        ms=$(python3 - "$work/client.log" "$i" <<'PY'
import sys, datetime
lines = open(sys.argv[1]).read().splitlines()
n = int(sys.argv[2])
def t(l): return datetime.datetime.fromisoformat(l.split(' ')[0])
reqs = [l for l in lines if " command " in l and "|***^" in l]
if len(reqs) < n: sys.exit(1)
# The first frame after the new channel's play (not one of the channel before).
plays = [i for i, l in enumerate(lines) if " play " in l and t(l) >= t(reqs[n - 1])]
if not plays: sys.exit(1)
frames = [t(l) for l in lines[plays[0]:] if " first-frame " in l]
if not frames: sys.exit(1)
print(round((frames[0] - t(reqs[n - 1])).total_seconds() * 1000))
PY
) && break
        sleep 0.1
    done
    [ -n "$ms" ] || fail "no first frame for run $i"
    client_ms+=("$ms")
    sleep 2.6 # past the start guard
done
rss=$(awk '/VmRSS/{print $2}' "/proc/$client/status")

mpv_ms=()
for i in $(seq "$runs"); do
    start=$(date +%s%N)
    mpv --no-config --really-quiet --vo=null --ao=null --frames=1 --cache=yes --cache-secs=$cache \
        --cache-pause-initial=no "$stream" >/dev/null 2>&1 || true
    mpv_ms+=($(( ($(date +%s%N) - start) / 1000000 )))
done

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
cm=$(median "${client_ms[@]}"); mm=$(median "${mpv_ms[@]}")
echo "zap time, request to first frame (ms), $runs runs each, cache ${cache}s"
echo "  client: ${client_ms[*]}  median $cm"
echo "  mpv:    ${mpv_ms[*]}  median $mm (process start to first decoded frame)"
python3 -c "print('  ratio client/mpv: %.2fx' % ($cm / $mm))"
echo "  client resident memory while playing: ${rss} kB"
