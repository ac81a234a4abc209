#!/usr/bin/env bash
# Go Live in one run: 60 s live at the larger profile (480x360, 25 fps, WMV2
# at 481000 bit/s, WMA2 22050 Hz stereo at 24000 bit/s) from the test capture
# (the picture with the clock, the tone) through the client's encoder and push
# client (bench program golive_push) to a publishing point of the local demo
# network, with a viewer pulling the broadcast back; then `ffmpeg -re`
# encoding the same test source with the same codecs and rates into an ASF
# file for as long. Reported: CPU time of both (goal: the client at most 1.5x
# ffmpeg), the bit rate the publishing point received against the profile
# (goal: within 15 %), what the viewer got (codecs, size, frame rate, bit
# rate) and the delay from capture to the viewer.
# Usage: bench/golive.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
seconds=${2:-60}
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

port=$(python3 -c 'import random,socket
for _ in range(50):
    p = random.randint(21000, 50000)
    try:
        for q in (p, p + 2, p + 10, p + 1000):
            s = socket.socket(); s.bind(("127.0.0.1", q)); s.close()
        print(p); break
    except OSError: pass')
"$build/bin/kestrel-devserver" --bind 127.0.0.1 --port "$port" --db "$work/state.db" --media "$work/media" \
    >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1200); do grep -q 'kestrel-devserver: ready' "$work/server.log" && break; sleep 0.1; done
grep -q 'kestrel-devserver: ready' "$work/server.log" || { cat "$work/server.log"; exit 1; }
# The client's own sequence: sign-in, permission, broadcast start. The
# publishing server is the central host on port 80: the demo network's own port here.
curl -s --max-time 5 "http://127.0.0.1:$port/list@demo^demo^512^190" >/dev/null
[ "$(curl -s --max-time 5 "http://127.0.0.1:$port/golvdemo")" = ok ] || { echo "golv refused"; exit 1; }
push="http://127.0.0.1:$port"
curl -s --max-time 5 "http://127.0.0.1:$port/phstdemo" >/dev/null

client=$("$build/bin/golive_push" "$push/demo" "$push/demo" "$seconds" 1)
curl -s --max-time 5 "http://127.0.0.1:$port/phcldemo" >/dev/null
value() { sed -n "s/^$1=\([^ ]*\).*/\1/p" <<<"$client"; }

# The reference: ffmpeg paced to real time, the same lavfi source, codecs and rates.
picture="testsrc2=size=640x480:rate=25,drawtext=text='%{localtime} %{n}':fontsize=28:fontcolor=white:box=1:boxcolor=black:x=10:y=10"
/usr/bin/time -f '%U %S' -o "$work/ffmpeg.time" \
    ffmpeg -v error -y -re -f lavfi -i "$picture" -re -f lavfi -i "sine=frequency=1000:sample_rate=44100" \
           -t "$seconds" -vf "scale=480:360,setsar=1" -r 25 -c:v wmv2 -b:v 481000 -maxrate 962000 -bufsize 2405000 -g 100 -bf 0 \
           -c:a wmav2 -b:a 24000 -ar 22050 -ac 2 -f asf "$work/ffmpeg.asf"
ffmpeg_cpu=$(awk '{printf "%.2f", $1 + $2}' "$work/ffmpeg.time")

echo "Go Live, ${seconds} s at 480x360 from the test capture"
echo "$client" | sed 's/^/  /'
awk -v c="$(value encoder_cpu_seconds)" -v f="$ffmpeg_cpu" \
    'BEGIN{printf "  CPU time         : client %.2f s, ffmpeg -re %.2f s: %.2fx (goal <= 1.50)\n", c, f, c / f}'
awk -v p="$(value pushed_bit_rate)" -v r="$(value profile_bit_rate)" \
    'BEGIN{printf "  received by point: %d bit/s against %d: %+.1f %% (goal within 15 %%)\n", p, r, (p - r) * 100 / r}'
awk -v v="$(value viewer_video_bit_rate)" -v r="$(value profile_video_bit_rate)" \
    'BEGIN{printf "  viewer video rate: %d bit/s against %d: %+.1f %%\n", v, r, (v - r) * 100 / r}'
