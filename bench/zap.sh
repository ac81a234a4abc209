#!/usr/bin/env bash
# Zap time: from the start request to the first frame on screen, for the
# client and for mpv opening the same stream with the same cache, in one run
# against the local demo network under a private Xvfb. Also the client's
# resident memory while playing.
# Usage: bench/zap.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

start_demo_network
# The address the client opens for this channel in rendering mode 0.
stream="http://127.0.0.1:$((port + 1000))/live/kestrel-news/Kestrel%20News?WMBufferTime=3000?WMReconnect=-1"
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
    for _ in $(seq 100); do [ "$(grep -c ' first-frame ' "$work/client.log")" -ge "$i" ] && break; sleep 0.1; done
    # From the request to the first frame: the request's log line to the frame's.
    ms=$(python3 - "$work/client.log" "$i" <<'PY'
import sys, datetime
lines = open(sys.argv[1]).read().splitlines()
n = int(sys.argv[2])
def t(l): return datetime.datetime.fromisoformat(l.split(' ')[0])
reqs = [l for l in lines if " command " in l and "|***^" in l]
if len(reqs) < n or len([l for l in lines if " first-frame " in l]) < n: sys.stderr.write("\n".join(lines[-15:])); sys.exit(1)
frames = [l for l in lines if ' first-frame ' in l]
print(round((t(frames[n-1]) - t(reqs[n-1])).total_seconds() * 1000))
PY
)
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
