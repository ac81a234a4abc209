#!/usr/bin/env bash
# Memory of the client against references started the same way in the same
# run, against the local demo network under a private Xvfb:
#
#  playing  a channel plays with the sponsor page shown: the client and its
#           web engine helper processes, against mpv playing the same stream
#           plus a minimal QtWebEngine window (minimal-webview) showing the
#           same page. Goal: at most 1.2x.
#  idle     signed in as an account without advertisements ("nocm" answers
#           "ok"), so no page is shown, and nothing played: the client,
#           against the start-up benchmark's minimal Qt window plus libmpv's
#           own cost. That cost is minimal-mpv-window (the same window plus
#           one libmpv handle made with the options of the client's sound
#           logo player, which plays the same sound logo once, as the client
#           does at sign-in) minus minimal-window. Goal: at most 1.5x.
#
# Two figures for each set of processes (bench/pss.py): PSS, the proportional
# set size from /proc/PID/smaps (each page shared among all the processes on
# the machine that map it, so it moves when other programs using the same
# libraries run beside the benchmark), and OWN, every page resident in the set
# counted once (what the set would occupy running alone; needs root to read
# the page frames, else 0). Each is the median of `samples` samples one second
# apart; a process's helpers (the web engine's) are counted with it.
#
# Usage: bench/memory.sh [build-dir] [samples] [playing|idle|both]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
samples=${2:-5}
cases=${3:-both}
bin="$build/bin"
case $cases in playing | idle | both) ;; *) echo "usage: $0 [build-dir] [samples] [playing|idle|both]" >&2; exit 2 ;; esac
for prog in kestreltv kestrel-devserver minimal-window minimal-mpv-window minimal-webview; do
    [ -x "$bin/$prog" ] || { echo "memory.sh: $bin/$prog not built" >&2; exit 1; }
done
source tests/e2e/session.sh

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Samples the memory of process trees once a second; prints the medians of
# PSS and OWN (kB) and the process count of the last sample.
sample() {
    local pss=() own=() p o count
    for _ in $(seq "$samples"); do
        read -r p o count < <(python3 bench/pss.py "$@")
        pss+=("$p")
        own+=("$o")
        sleep 1
    done
    echo "$(median "${pss[@]}") $(median "${own[@]}") $count"
}
# Ends a program started here and waits for it.
finish() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
ratio() { python3 -c "print('%.2fx' % ($1 / $2) if $2 else 'n/a')"; }
row() { printf '  %-40s PSS %8s kB   OWN %8s kB   %s\n' "$1" "$2" "$3" "$4"; }
# With MEMORY_DETAIL=1 each set's processes and biggest mappings go to stderr.
detail() { [ "${MEMORY_DETAIL:-0}" = 1 ] && python3 bench/pss.py --detail "$@" >/dev/null || true; }

start_demo_network

measure_idle() {
    rm -f "$work/client.log"
    login_user=admin sign_in_demo
    # The sound logo (some 3 s) ends and the greeting goes.
    sleep 8
    grep -q ' sound ' "$work/client.log" || fail "the client played no sound logo"
    ! grep -q ' advert ' "$work/client.log" || fail "the client showed a page"
    ! grep -q ' play ' "$work/client.log" || fail "the client played something"
    detail "$client"
    read -r client_pss client_own client_count < <(sample "$client")
    finish "$client"

    "$bin/minimal-window" >/dev/null 2>&1 &
    local window=$!
    pids+=("$window")
    sleep 3
    detail "$window"
    read -r window_pss window_own _ < <(sample "$window")
    finish "$window"
    "$bin/minimal-mpv-window" "$data/welcome.mp3" >/dev/null 2>&1 &
    window=$!
    pids+=("$window")
    sleep 6 # the sound logo ends
    kill -0 "$window" 2>/dev/null || fail "minimal-mpv-window did not start"
    detail "$window"
    read -r mpv_pss mpv_own _ < <(sample "$window")
    finish "$window"

    echo "idle after sign-in, no page shown, nothing played (median of $samples samples)"
    row "client" "$client_pss" "$client_own" "$client_count process(es)"
    row "minimal window" "$window_pss" "$window_own" "1 process"
    row "minimal window + libmpv handle" "$mpv_pss" "$mpv_own" \
        "libmpv's own cost: PSS $((mpv_pss - window_pss)) kB, OWN $((mpv_own - window_own)) kB"
    echo "  ratio client/(minimal window + libmpv): PSS $(ratio "$client_pss" "$mpv_pss")," \
        "OWN $(ratio "$client_own" "$mpv_own") (goal: at most 1.5x)"
}

measure_playing() {
    rm -f "$work/client.log"
    login_user=demo sign_in_demo sound=0 renderingmode=2
    start_channel "Kestrel News"
    grep -q ' first-frame ' "$work/client.log" || fail "no first frame"
    local page stream
    page=$(sed -n 's/.* advert \(http:[^ ]*\).*/\1/p' "$work/client.log" | tail -n1)
    [ -n "$page" ] || fail "no sponsor page"
    stream=$(sed -n 's/.* play \(mms:[^ ]*\).*/\1/p' "$work/client.log" | tail -n1)
    sleep 3 # the page and the video settle
    detail "$client"
    read -r client_pss client_own client_count < <(sample "$client")
    finish "$client"

    mpv --no-config --really-quiet --vo=x11 --ao=null --cache=yes --cache-secs=3 \
        "${stream/mms:/mmsh:}" >/dev/null 2>&1 &
    local mpv_pid=$!
    pids+=("$mpv_pid")
    "$bin/minimal-webview" "$page" >/dev/null 2>&1 &
    local view_pid=$!
    pids+=("$view_pid")
    sleep 8
    kill -0 "$mpv_pid" 2>/dev/null || fail "mpv did not play $stream"
    detail "$mpv_pid" "$view_pid"
    read -r reference_pss reference_own reference_count < <(sample "$mpv_pid" "$view_pid")
    read -r mpv_pss mpv_own _ < <(python3 bench/pss.py "$mpv_pid")
    finish "$mpv_pid"
    finish "$view_pid"

    echo "playing Kestrel News with the sponsor page shown (median of $samples samples)"
    row "client + web engine helpers" "$client_pss" "$client_own" "$client_count processes"
    row "mpv + minimal web view" "$reference_pss" "$reference_own" \
        "$reference_count processes (mpv alone: PSS $mpv_pss kB, OWN $mpv_own kB)"
    echo "  ratio client/reference: PSS $(ratio "$client_pss" "$reference_pss")," \
        "OWN $(ratio "$client_own" "$reference_own") (goal: at most 1.2x)"
}

[ "$cases" = playing ] || measure_idle
[ "$cases" = idle ] || measure_playing
