#!/usr/bin/env bash
# Memory while a channel plays with the sponsor page shown: the proportional
# set size (PSS, from /proc/PID/smaps_rollup) of the client and its web engine
# helper processes, against mpv playing the same stream plus a minimal
# QtWebEngine window showing the same page, in one run against the local demo
# network under a private Xvfb. PSS shares each shared page among the
# processes that map it, so the sums add up without counting a page twice.
# Usage: bench/memory.sh [build-dir] [samples]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
samples=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

# PSS in kB of the processes given and all their descendants.
pss_tree() {
    python3 - "$@" <<'PY'
import os, sys
children = {}
for d in os.listdir("/proc"):
    if d.isdigit():
        try:
            ppid = int(open("/proc/%s/stat" % d).read().rsplit(")", 1)[1].split()[1])
        except OSError:
            continue
        children.setdefault(ppid, []).append(int(d))
todo, seen = [int(p) for p in sys.argv[1:]], set()
while todo:
    p = todo.pop()
    if p not in seen:
        seen.add(p)
        todo += children.get(p, [])
total = 0
for p in seen:
    try:
        for line in open("/proc/%d/smaps_rollup" % p):
            if line.startswith("Pss:"):
                total += int(line.split()[1])
    except OSError:
        pass
print(total, len(seen))
PY
}
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Samples the PSS of a process tree once a second; prints the median and the process count.
sample() {
    local values=() result count
    for _ in $(seq "$samples"); do
        read -r result count < <(pss_tree "$@")
        values+=("$result")
        sleep 1
    done
    echo "$(median "${values[@]}") $count"
}

start_demo_network
sign_in_demo sound=0 renderingmode=2
start_channel "Kestrel News"
grep -q ' first-frame ' "$work/client.log" || fail "no first frame"
page=$(sed -n 's/.* advert \(http:[^ ]*\).*/\1/p' "$work/client.log" | tail -n1)
[ -n "$page" ] || fail "no sponsor page"
stream=$(sed -n 's/.* play \(mms:[^ ]*\).*/\1/p' "$work/client.log" | tail -n1)
sleep 3 # the page and the video settle
read -r client_pss client_count < <(sample "$client")
kill -TERM "$client"; wait "$client" 2>/dev/null || true

mpv --no-config --really-quiet --vo=x11 --ao=null --cache=yes --cache-secs=3 \
    "${stream/mms:/mmsh:}" >/dev/null 2>&1 &
mpv_pid=$!; pids+=("$mpv_pid")
"$bin/minimal-webview" "$page" >/dev/null 2>&1 &
view_pid=$!; pids+=("$view_pid")
sleep 8
kill -0 "$mpv_pid" 2>/dev/null || fail "mpv did not play $stream"
read -r reference_pss reference_count < <(sample "$mpv_pid" "$view_pid")
read -r mpv_pss _ < <(pss_tree "$mpv_pid")

echo "memory while playing Kestrel News with the sponsor page shown (PSS, median of $samples samples)"
echo "  client + web engine helpers: ${client_pss} kB in ${client_count} processes"
echo "  mpv + minimal web view:      ${reference_pss} kB in ${reference_count} processes (mpv alone ${mpv_pss} kB)"
python3 -c "print('  ratio client/reference: %.2fx' % ($client_pss / $reference_pss))"
