#!/usr/bin/env bash
# The subscriptions window against curl in one run, on the local demo network
# under a private Xvfb: with the bench account's 2,000 packages and 50 more
# options in each payment list, the time from a click on "Subscriptions" to
# the window's last control filled (the client's log: "subscriptions open" to
# "subscriptions filled"), against curl sending the same four requests
# ("subs", "paymsms", "paympaypal", "paymgecad") one after the other.
# Usage: bench/subscriptions.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

start_demo_network --no-streams --bench-seed
mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\n[Login]\r\nuser=bench\r\npass=bench\r\n' \
    >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" &
pids+=($!)
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
sleep 2

count() { grep -c -- "$1" "$work/client.log" || true; }
wait_count() { for _ in $(seq 600); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.05; done; fail "no $1"; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

client_ms=()
for i in $(seq "$runs"); do
    filled=$(count ' subscriptions filled')
    atspi click "push button" Subscriptions || fail "no Subscriptions button"
    wait_count ' subscriptions filled' $((filled + 1))
    ms=$(python3 - "$work/client.log" <<'PY'
import sys, datetime
lines = open(sys.argv[1]).read().splitlines()
def t(l): return datetime.datetime.fromisoformat(l.split(' ')[0])
opened = [i for i, l in enumerate(lines) if " subscriptions open" in l][-1]
filled = next(l for l in lines[opened:] if " subscriptions filled" in l)
print(round((t(filled) - t(lines[opened])).total_seconds() * 1000))
PY
)
    client_ms+=("$ms")
    ATSPI_WINDOW=Subscriptions atspi press "push button" Cancel || fail "no Cancel"
    ATSPI_WINDOW=Subscriptions atspi gone "push button" Cancel || fail "the window stays open"
    sleep 0.5
done
filled_line=$(grep ' subscriptions filled' "$work/client.log" | tail -n1)
grep -q 'filled 2000 packages, 55 + 53 + 53 payment options' <<<"$filled_line" \
    || fail "not the bench seed's lists: $filled_line"

curl_ms=()
base="http://127.0.0.1:$port"
for i in $(seq "$runs"); do
    start=$(date +%s%N)
    for request in 'subsbench%7Cbench' paymsms paympaypal paymgecad; do
        curl -sf -A KTVWD -o /dev/null "$base/$request" || fail "curl: $request"
    done
    curl_ms+=($(( ($(date +%s%N) - start) / 1000000 )))
done

client=$(median "${client_ms[@]}")
reference=$(median "${curl_ms[@]}")
echo "subscriptions window, 2000 packages and 50 more options per list ($runs runs):"
echo "  client, click to last control filled: ${client_ms[*]} ms, median $client ms"
echo "  curl, the same four requests:         ${curl_ms[*]} ms, median $reference ms"
python3 -c "import sys; c, r = int(sys.argv[1]), max(1, int(sys.argv[2])); print(f'  ratio {c / r:.1f}x (goal 2x)')" \
    "$client" "$reference"
