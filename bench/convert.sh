#!/usr/bin/env bash
# Clip conversion against ffmpeg in one run: a 60 s 1280x720 H.264/AAC file
# (made by ffmpeg) converted into the SD profile (320x240, 25 fps, WMV2 at
# 225000 bit/s, WMA2 22050 Hz stereo at 24000 bit/s, ASF) by the client's
# converter (bench program clip_convert: the upload window's job thread) and
# by the ffmpeg command with the same codecs, sizes and rates, alternately.
# Reported: wall times (median) and their ratio (goal: at most 1.2x ffmpeg),
# each output's video and audio bit rates against the profile (goal: within
# 10 %), and the main thread's worst lateness during a conversion (a 20 ms
# timer on it; goal: under 200 ms from an event to its handling).
# Usage: bench/convert.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=30:duration=60" \
       -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=60" -ac 2 \
       -c:v libx264 -preset veryfast -b:v 3M -pix_fmt yuv420p -c:a aac -b:a 128k "$work/source.mp4"

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
now_ms() { date +%s%3N; }
# Bits per second of one stream: its packets' sizes over the file's duration.
rate() {
    local file=$1 stream=$2 duration bytes
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")
    bytes=$(ffprobe -v error -select_streams "$stream" -show_entries packet=size -of csv=p=0 "$file" | awk '{s+=$1} END{print s}')
    awk -v b="$bytes" -v d="$duration" 'BEGIN{printf "%d", b * 8 / d}'
}

client_ms=(); ffmpeg_ms=(); late_max=0; late_p99=0; idle_max=0; idle_p99=0
for i in $(seq "$runs"); do
    line=$("$build/bin/clip_convert" "$work/source.mp4" "$work/client.asf")
    ms=$(sed 's/.*wall_ms=\([0-9]*\).*/\1/' <<<"$line")
    client_ms+=("$ms")
    worst=$(sed 's/.*late_max_ms=\([0-9]*\).*/\1/' <<<"$line")
    p99=$(sed 's/.*late_p99_ms=\([0-9]*\).*/\1/' <<<"$line")
    [ "$worst" -gt "$late_max" ] && late_max=$worst
    [ "$p99" -gt "$late_p99" ] && late_p99=$p99

    # The same timer for as long with nothing converting: what the machine's own load costs.
    line=$("$build/bin/clip_convert" --idle "$ms")
    worst=$(sed 's/.*late_max_ms=\([0-9]*\).*/\1/' <<<"$line")
    p99=$(sed 's/.*late_p99_ms=\([0-9]*\).*/\1/' <<<"$line")
    [ "$worst" -gt "$idle_max" ] && idle_max=$worst
    [ "$p99" -gt "$idle_p99" ] && idle_p99=$p99

    start=$(now_ms)
    ffmpeg -v error -y -i "$work/source.mp4" -vf "scale=320:240" -r 25 \
           -c:v wmv2 -b:v 225000 -g 100 -c:a wmav2 -b:a 24000 -ar 22050 -ac 2 -f asf "$work/ffmpeg.asf"
    ffmpeg_ms+=("$(( $(now_ms) - start ))")
done

c=$(median "${client_ms[@]}"); f=$(median "${ffmpeg_ms[@]}")
echo "conversion of 60 s 720p H.264/AAC to the SD profile, median of $runs runs"
echo "  client converter : ${c} ms  (runs: ${client_ms[*]})"
echo "  ffmpeg command   : ${f} ms  (runs: ${ffmpeg_ms[*]})"
awk -v c="$c" -v f="$f" 'BEGIN{printf "  ratio            : %.2fx ffmpeg (goal <= 1.20)\n", c / f}'
for out in client ffmpeg; do
    v=$(rate "$work/$out.asf" v:0); a=$(rate "$work/$out.asf" a:0)
    awk -v n="$out" -v v="$v" -v a="$a" 'BEGIN{printf "  %-7s bit rates : video %d bit/s (%+.1f %% of 225000), audio %d bit/s (%+.1f %% of 24000)\n", n, v, (v/225000-1)*100, a, (a/24000-1)*100}'
done
ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels -of compact=p=0 "$work/client.asf" | sed 's/^/  client stream   : /'
echo "  main thread      : worst timer lateness ${late_max} ms, 99th percentile ${late_p99} ms (goal < 200 ms)"
echo "  same, idle       : worst timer lateness ${idle_max} ms, 99th percentile ${idle_p99} ms (the machine's load alone)"
echo "  load average     : $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
