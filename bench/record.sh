#!/usr/bin/env bash
# Recording cost: the same live channel of the local demo network recorded for
# a fixed time, in one run, by the client's stream writer, by `curl -o` (a byte
# copy, the floor) and by `ffmpeg -c copy` (what a user would pick). Prints the
# CPU time (user + system) of each and whether the writer's data packets are the
# source's: every packet of the writer's file must appear, byte for byte, in
# curl's copy of the same stream.
# Usage: bench/record.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-30}
bin="$build/bin"
source tests/e2e/session.sh

start_demo_network
streams=$((port + 1000))
mms="mms://127.0.0.1:$streams/live/kestrel-news"
mmsh="mmsh://127.0.0.1:$streams/live/kestrel-news"
http="http://127.0.0.1:$streams/live/kestrel-news"

cpu() { # LABEL COMMAND... : runs it and prints user+system seconds into $work/LABEL.cpu
    local label=$1; shift
    /usr/bin/time -f '%U %S' -o "$work/$label.cpu" "$@" >"$work/$label.out" 2>"$work/$label.err" || true
}
runs=()
cpu writer "$bin/record_writer" "$mms" "$work/writer.asf" "$seconds" &
runs+=($!)
cpu writer-http "$bin/record_writer" "$http" "$work/writer-http.asf" "$seconds" &
runs+=($!)
cpu curl curl -s -o "$work/curl.asf" --max-time "$seconds" "$http" &
runs+=($!)
cpu ffmpeg ffmpeg -v error -y -t "$seconds" -i "$mmsh" -c copy "$work/ffmpeg.asf" &
runs+=($!)
wait "${runs[@]}" # not the demo network, which runs on

printf '%-12s %8s %10s %s\n' what cpu-s bytes file
for label in curl writer writer-http ffmpeg; do
    read -r user sys < <(tail -n1 "$work/$label.cpu") # curl's time-out adds a line above
    file="$work/$label.asf"
    printf '%-12s %8.3f %10d %s\n' "$label" "$(echo "$user + $sys" | bc -l)" "$(stat -c %s "$file")" \
        "$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$file")s"
done
python3 - "$work/writer.asf" "$work/writer-http.asf" "$work/curl.asf" <<'PY'
import struct, sys
def packets(path):
    d = open(path, 'rb').read()
    header = struct.unpack('<Q', d[16:24])[0] + 50
    at = 30
    size = None
    while at < header - 50:
        guid, length = d[at:at + 16], struct.unpack('<Q', d[at + 16:at + 24])[0]
        if guid.hex() == 'a1dcab8c47a9cf118ee400c00c205365':
            size = struct.unpack('<I', d[at + 92:at + 96])[0]
        at += length
    return [d[i:i + size] for i in range(header, len(d) - size + 1, size)]
source = set(packets(sys.argv[3]))
for path in sys.argv[1:3]:
    mine = packets(path)
    missing = [i for i, p in enumerate(mine) if p not in source]
    # The runs do not start and end at the same instant: packets before curl's
    # first or after its last one cannot be found in its copy.
    inner = [i for i in missing if 0 < i < len(mine) - 1 and mine[i - 1] in source and mine[i + 1] in source]
    print(f"{path.split('/')[-1]}: {len(mine) - len(missing)} of {len(mine)} packets equal to the source's; "
          f"not in curl's copy: {len(missing)} (at the ends {len(missing) - len(inner)}, in between {len(inner)})")
PY
