#!/usr/bin/env bash
# Startup benchmark: time from launch to the first mapped top-level window, and
# resident memory once settled, for the client against a bare Qt Widgets window
# (minimal-window) started the same way in the same run.
#
#   bench/startup.sh [build-dir] [runs]        (defaults: build 15)
#
# Runs everything on a private Xvfb with a private HOME, XDG_RUNTIME_DIR and
# session bus, so nothing of the user's desktop or settings is involved. One
# warm-up run of each program comes first and is not counted; then the two
# programs alternate.
#
# Environment overrides:
#   CLIENT=path      program measured as the client  (default <build>/bin/kestreltv)
#   BASELINE=path    program measured as the baseline (default <build>/bin/minimal-window)
#   SETTLE_MS=n      wait after the map before reading memory (default 1500)
#   FRESH_HOME=1     give every run an empty HOME (first-start behaviour) instead of
#                    one HOME shared by all runs (default 0)
#   BENCH_DBUS=0     no session bus at all instead of a private empty one
#
# Goal: the client within 1.5x of the baseline in both time and memory.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-build}
runs=${2:-15}
if [[ $build != /* && ! -d $build && -d $repo/$build ]]; then
    build=$repo/$build
fi
if [[ ! -d $build ]]; then
    echo "startup.sh: build directory '$build' not found (configure and build first)" >&2
    exit 1
fi
build=$(cd "$build" && pwd)

client=${CLIENT:-$build/bin/kestreltv}
baseline=${BASELINE:-$build/bin/minimal-window}
mapwatch=$build/bin/mapwatch
settle_ms=${SETTLE_MS:-1500}
fresh_home=${FRESH_HOME:-0}

if ! [[ $runs =~ ^[0-9]+$ ]] || (( runs < 1 )); then
    echo "startup.sh: runs must be a positive number" >&2
    exit 1
fi
for prog in "$client" "$baseline" "$mapwatch"; do
    if [[ ! -x $prog ]]; then
        echo "startup.sh: $prog not found or not executable (build first)" >&2
        exit 1
    fi
done
for tool in Xvfb xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 1; }
done

tmp=$(mktemp -d -t kestrel-startup.XXXXXX)
xvfb_pid=""
dbus_pid=""
# shellcheck disable=SC2317  # called from the trap
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [[ -n $dbus_pid ]] && kill "$dbus_pid" 2>/dev/null && wait "$dbus_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# --- X server ---------------------------------------------------------------
# -displayfd lets Xvfb pick a free display number itself and tell us which.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
display=""
for _ in $(seq 100); do
    if [[ -s $tmp/display ]]; then
        display=:$(head -n1 "$tmp/display")
        DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
if [[ -z $display ]] || ! DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
    echo "startup.sh: Xvfb did not come up:" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi

# --- environment shared by both programs -------------------------------------
mkdir -m 700 "$tmp/runtime"
make_home() {
    rm -rf "${tmp:?}/home"
    mkdir -p "$tmp/home/Documents/Kestrel TV"
    # Language already chosen, so the client doesn't stop at its first-start prompt.
    printf '[General]\r\nlanguage=English\r\n' >"$tmp/home/Documents/Kestrel TV/kestreltv.ini"
}
make_home

unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_CURRENT_DESKTOP \
      XDG_SESSION_TYPE XAUTHORITY SESSION_MANAGER DESKTOP_SESSION WAYLAND_DISPLAY \
      QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
      QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_PLUGIN_PATH \
      QT_DEBUG_PLUGINS QT_LOGGING_RULES LD_PRELOAD
export DISPLAY=$display
export HOME=$tmp/home
export XDG_RUNTIME_DIR=$tmp/runtime
export QT_QPA_PLATFORM=xcb
export LANG=C.UTF-8
unset LC_ALL

# A session bus with no activatable services: Qt finds a bus as on a desktop,
# but nothing (accessibility bus, keyring, portals) gets started behind our back.
if [[ ${BENCH_DBUS:-1} != 0 ]] && command -v dbus-daemon >/dev/null; then
    cat >"$tmp/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$tmp/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
    dbus-daemon --nofork --config-file="$tmp/bus.conf" 2>"$tmp/dbus.log" &
    dbus_pid=$!
    for _ in $(seq 50); do [[ -S $tmp/bus ]] && break; sleep 0.1; done
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/bus
else
    # Points nowhere, so nothing tries to autolaunch a bus on the X display.
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus
fi

# --- runs ----------------------------------------------------------------------
: >"$tmp/client.txt"
: >"$tmp/baseline.txt"
failures=0

# run_one <label> <program> <counted: 0|1> <run number>
run_one() {
    local label=$1 prog=$2 counted=$3 n=$4 out
    [[ $fresh_home == 1 ]] && make_home
    # mapwatch reaps the program (and its process group) before returning, so the
    # single-instance lock is free again for the next run.
    if out=$("$mapwatch" --settle-ms "$settle_ms" -- "$prog" 2>>"$tmp/$label.log"); then
        if (( counted )); then
            printf '%-8s run %2d/%d  %s\n' "$label" "$n" "$runs" "$out" >&2
            local map rss
            map=$(sed -n 's/.*map_ms=\([0-9.]*\).*/\1/p' <<<"$out")
            rss=$(sed -n 's/.*rss_kb=\([0-9-]*\).*/\1/p' <<<"$out")
            echo "$map $rss" >>"$tmp/$label.txt"
        else
            printf '%-8s warm-up  %s\n' "$label" "$out" >&2
        fi
    else
        local rc=$? what
        what=$(printf 'run %2d/%d' "$n" "$runs")
        (( counted )) || what=warm-up
        failures=$((failures + 1))
        printf '%-8s %s  FAILED (mapwatch exit %d):\n' "$label" "$what" "$rc" >&2
        tail -n 5 "$tmp/$label.log" >&2
    fi
    : >"$tmp/$label.log"
}

echo "display $DISPLAY, $runs runs each, settle ${settle_ms} ms" >&2
echo "client:   $client" >&2
echo "baseline: $baseline" >&2
run_one client "$client" 0 0
run_one baseline "$baseline" 0 0
for ((i = 1; i <= runs; i++)); do
    run_one client "$client" 1 "$i"
    run_one baseline "$baseline" 1 "$i"
done

# --- summary ---------------------------------------------------------------------
# summarise <file> <column> <median|min>
summarise() {
    cut -d' ' -f"$2" "$1" | sort -g | awk -v what="$3" '
        { v[NR] = $1 }
        END {
            if (NR == 0) { print "nan"; exit }
            if (what == "min") { print v[1]; exit }
            if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2
        }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "nan" || b == "nan" || b == 0) print "n/a"; else printf "%.2fx", a / b }'; }

declare -A s
for side in client baseline; do
    s[$side,n]=$(wc -l <"$tmp/$side.txt")
    for col in 1 2; do
        for what in median min; do
            s[$side,$col,$what]=$(summarise "$tmp/$side.txt" "$col" "$what")
        done
    done
done

echo
printf '%-30s %5s %14s %11s %14s %11s\n' "" runs "map_ms median" "map_ms min" "rss_kb median" "rss_kb min"
for side in client baseline; do
    prog=$client; [[ $side == baseline ]] && prog=$baseline
    printf '%-30s %5s %14s %11s %14s %11s\n' "$side ($(basename "$prog"))" "${s[$side,n]}" \
        "${s[$side,1,median]}" "${s[$side,1,min]}" "${s[$side,2,median]}" "${s[$side,2,min]}"
done
printf '%-30s %5s %14s %11s %14s %11s\n' "ratio client/baseline" "" \
    "$(ratio "${s[client,1,median]}" "${s[baseline,1,median]}")" \
    "$(ratio "${s[client,1,min]}" "${s[baseline,1,min]}")" \
    "$(ratio "${s[client,2,median]}" "${s[baseline,2,median]}")" \
    "$(ratio "${s[client,2,min]}" "${s[baseline,2,min]}")"
echo "goal: client within 1.50x of the baseline in time and memory"
(( failures )) && echo "note: $failures run(s) failed and are not counted" >&2

# Only a harness failure (no figures at all for one side) is an error.
if (( s[client,n] == 0 || s[baseline,n] == 0 )); then
    exit 1
fi
exit 0
