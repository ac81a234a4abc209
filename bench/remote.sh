#!/usr/bin/env bash
# Load on the remote control: wrk against the page (with the PIN, from
# another address of this computer, so the page and not the loopback answer
# comes back) while the client plays a channel. The reference, in the same
# run and under the same load: the same listener in a bare process of its
# own (bench/remote_reference.cpp) serving the same bytes. Then a hundred
# callers at once must each get the whole page, and the window must keep
# answering keys during the load.
# Usage: bench/remote.sh [build-dir] [seconds] [rounds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
rounds=${3:-5}
bin="$build/bin"
source tests/e2e/session.sh
command -v wrk >/dev/null || fail "wrk is not installed (scripts/install-deps)"

host=$(ip -4 -o addr show scope global | awk '{split($4, a, "/"); print a[1]; exit}')
[ -n "$host" ] || fail "no non-loopback address"
remote_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')

start_demo_network
client_args=(--remote-port "$remote_port")
sign_in_demo sound=10000 remotepin=4321 remoteactive=1
page="http://$host:$remote_port/4321"
# Play a channel, as the remote's own channel link does.
curl -s -o /dev/null "$page"'Kestrel%20News'
for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
grep -q ' first-frame ' "$work/client.log" || fail "the channel did not play"
curl -s "$page" >"$work/page.html"
size=$(wc -c <"$work/page.html")
[ "$size" -gt 1000 ] || fail "no page"
ref_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')
"$bin/remote-reference" "$ref_port" "$work/page.html" >"$work/reference.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q ready "$work/reference.log" && break; sleep 0.1; done
reference="http://$host:$ref_port/4321"

# The window's answer to a key during the load: keypad plus and minus, time
# from the key to the volume line in the log.
main=$(xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' | head -n1)
key_latency() {
    local worst=0
    for key in KP_Subtract KP_Add KP_Subtract KP_Add KP_Subtract; do
        local before after start
        before=$(grep -c ' volume ' "$work/client.log")
        start=$(date +%s%N)
        xdotool key --window "$main" "$key"
        for _ in $(seq 200); do
            after=$(grep -c ' volume ' "$work/client.log")
            [ "$after" -gt "$before" ] && break
            sleep 0.005
        done
        [ "$after" -gt "$before" ] || { echo "timeout"; return; }
        local ms=$(( ($(date +%s%N) - start) / 1000000 ))
        [ "$ms" -gt "$worst" ] && worst=$ms
        sleep 0.3
    done
    echo "$worst"
}

run_wrk() { # URL CONNECTIONS [SCRIPT]
    local extra=()
    [ -n "${3:-}" ] && extra=(-s "$3")
    wrk -t2 -c"$2" -d"${seconds}s" --latency "${extra[@]}" "$1"
}
summary() { # WRK-OUTPUT -> "req/s p99"
    awk '/Requests\/sec/{r=$2} /^ +99%/{p=$2} END{print r, p}' "$1"
}

# As fast as it goes (latency there is mostly queueing behind the CPUs),
# and paced: each of 72 connections waits 10 ms after every answer, which
# offers about 5,000 requests a second; the latency bar is read there. The
# video keeps the two processors busy in bursts, so one run of each says
# little: the paced runs alternate between the client and the reference,
# round after round, and the medians are compared.
printf 'function delay() return 10 end\n' >"$work/paced.lua"
keys_idle=$(key_latency)
run_wrk "$page" 16 >"$work/remote.txt"
run_wrk "$reference" 16 >"$work/reference.txt"
for round in $(seq "$rounds"); do
    if [ "$round" = 1 ]; then
        run_wrk "$page" 72 "$work/paced.lua" >"$work/paced-$round.txt" &
        wrk_pid=$!
        sleep 2
        keys=$(key_latency)
        wait "$wrk_pid"
    else
        run_wrk "$page" 72 "$work/paced.lua" >"$work/paced-$round.txt"
    fi
    run_wrk "$reference" 72 "$work/paced.lua" >"$work/reference-paced-$round.txt"
done

# A hundred callers at once: every answer must be the whole page.
cat >"$work/whole.lua" <<LUA
local threads = {}
function setup(thread) table.insert(threads, thread) end
function init() short = 0; answers = 0 end
function response(status, headers, body)
    answers = answers + 1
    if status ~= 200 or #body ~= $size then short = short + 1 end
end
function done()
    local s, a = 0, 0
    for _, t in ipairs(threads) do s = s + t:get("short"); a = a + t:get("answers") end
    io.write(string.format("answers %d short %d\n", a, s))
end
LUA
run_wrk "$page" 100 "$work/whole.lua" >"$work/hundred.txt"

median() { sort -g | awk '{v[NR]=$1} END{print v[int((NR+1)/2)]}'; }
ms() { # wrk's "850.00us", "4.25ms" or "1.02s" -> milliseconds
    awk '{v=$1; if (v ~ /us$/) printf "%.2f\n", v/1000; else if (v ~ /ms$/) printf "%.2f\n", v+0; else printf "%.2f\n", v*1000}'
}
read -r r_rps r_p99 < <(summary "$work/remote.txt")
read -r ref_rps ref_p99 < <(summary "$work/reference.txt")
read -r h_rps h_p99 < <(summary "$work/hundred.txt")
client_rounds="" reference_rounds=""
for round in $(seq "$rounds"); do
    read -r rps p99 < <(summary "$work/paced-$round.txt")
    client_rounds+="$(echo "$p99" | ms) $rps"$'\n'
    read -r rps p99 < <(summary "$work/reference-paced-$round.txt")
    reference_rounds+="$(echo "$p99" | ms) $rps"$'\n'
done
p_p99=$(printf '%s' "$client_rounds" | awk '{print $1}' | median)
p_rps=$(printf '%s' "$client_rounds" | awk '{print $2}' | median)
refp_p99=$(printf '%s' "$reference_rounds" | awk '{print $1}' | median)
refp_rps=$(printf '%s' "$reference_rounds" | awk '{print $2}' | median)
errors=$(grep -h 'Socket errors\|Non-2xx' "$work/remote.txt" "$work"/paced-*.txt "$work/hundred.txt" || true)
echo "remote control page ($size bytes), ${seconds}s per run, wrk -t2, client playing a channel"
printf '  %-48s %10s req/s  p99 %s\n' "remote page, 16 connections" "$r_rps" "$r_p99"
printf '  %-48s %10s req/s  p99 %s\n' "reference: bare listener, 16 connections" "$ref_rps" "$ref_p99"
printf '  %-48s %10s req/s  p99 %s ms\n' "remote page, 72 paced, median of $rounds" "$p_rps" "$p_p99"
printf '  %-48s %10s req/s  p99 %s ms\n' "reference: bare listener, 72 paced, median" "$refp_rps" "$refp_p99"
echo "  paced p99 by round (ms), client | reference:"
paste <(printf '%s' "$client_rounds" | awk '{print "    " $1}') <(printf '%s' "$reference_rounds" | awk '{print $1}')
printf '  %-48s %10s req/s  p99 %s\n' "remote page, 100 connections" "$h_rps" "$h_p99"
echo "  100 connections: $(grep '^answers' "$work/hundred.txt")"
echo "  window: worst key-to-volume time ${keys_idle} ms without load, ${keys} ms during the paced load"
echo "  load average during the run: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) processors"
[ -z "$errors" ] || echo "  $errors"
