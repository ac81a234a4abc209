#!/usr/bin/env bash
# Opening a test of 200 questions with pictures, against curl, in one run on
# the local demo network under a private Xvfb: the client's time from the
# click on "Open" (its "edu open" line) to the first question shown with its
# picture (its "edu shown 1 of 200" line), which takes the cost question
# ("tgcr"), the test file, the preface (the benchmark test has none: the
# server's refusal is part of the time) and the first picture over FTP;
# against curl fetching the same three files from the same FTP server in one
# process (process start to end). The client pauses 100 ms between the test
# file and the preface, as the service's clients always have; that pause is
# shown apart.
# Usage: bench/edu_open.sh [build-dir] [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
bin="$build/bin"
source tests/e2e/session.sh

start_demo_network --bench-seed
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1"; }
ftp=$(admin ftp | sed -n 's/^entries=//p')
[ -n "$ftp" ] || fail "the demo network has no FTP server for the entries"
mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar_edu\r\nsound=0\r\n[Login]\r\nuser=pupil\r\npass=pupil\r\n' \
    >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar_edu=http://127.0.0.1:$port" --log "$work/client.log" \
    2>>"$work/client-stderr.log" &
client=$!
pids+=("$client")
# The pupil's news message, then the end of the sign-in.
ATSPI_WINDOW="Kestrel TV" atspi press "push button" OK >/dev/null || fail "no news message"
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
count() { grep -c -- "$1" "$work/client.log" || true; }
wait_count() { for _ in $(seq 600); do [ "$(count "$1")" -ge "$2" ] && return 0; sleep 0.05; done; fail "no $1"; }
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

atspi tab "EDU" >/dev/null || fail "no EDU page"
atspi click "push button" "Tests" || fail "no Tests button"
open_ms=()
for i in $(seq "$runs"); do
    atspi pick Entries "teacher: Benchmark Test" >/dev/null || fail "no benchmark test (--bench-seed)"
    atspi click "push button" "Open" || fail "no Open"
    wait_count ' edu shown 1 of 200' "$i"
    ms=$(python3 - "$work/client.log" <<'PY'
import sys, datetime
lines = open(sys.argv[1]).read().splitlines()
def t(l): return datetime.datetime.fromisoformat(l.split(' ')[0])
opened = [i for i, l in enumerate(lines) if " edu open teacher|Benchmark Test" in l][-1]
shown = next(l for l in lines[opened:] if " edu shown 1 of 200" in l)
print(round((t(shown) - t(lines[opened])).total_seconds() * 1000))
PY
)
    open_ms+=("$ms")
    atspi wait label "Question 1 of 200" >/dev/null || fail "no first question on screen"
    sleep 0.5
    if [ "$i" = 1 ]; then import -window root "$build/edu_open.png"; fi
    xdotool key Escape # closes the question window
    atspi gone "push button" "Next >>" || fail "the question window stayed open"
done

curl_ms=()
base="ftp://$ftp/teacher"
for i in $(seq "$runs"); do
    rm -f "$work"/curl-*
    start=$(date +%s%N)
    curl -s --user anonymous:pupil --ftp-pasv --disable-epsv \
        -o "$work/curl-ini" "$base/Benchmark%20Test.ini" \
        -o "$work/curl-preface" "$base/Benchmark%20Test_preface.txt" \
        -o "$work/curl-jpg" "$base/bq001.jpg" || true
    curl_ms+=($(( ($(date +%s%N) - start) / 1000000 )))
    [ -s "$work/curl-ini" ] && [ -s "$work/curl-jpg" ] || fail "curl did not fetch the files"
done

cm=$(median "${open_ms[@]}"); um=$(median "${curl_ms[@]}")
cf=$(printf '%s\n' "${open_ms[@]}" | sort -n | head -n1); uf=$(printf '%s\n' "${curl_ms[@]}" | sort -n | head -n1)
echo "opening the 200-question test (ms), $runs runs each"
echo "  client, Open to the first question with its picture: ${open_ms[*]}  median $cm (100 of them the pause before the preface)"
echo "  curl fetching the test file, the preface and the first picture: ${curl_ms[*]}  median $um"
python3 -c "print('  ratio client/curl: %.2fx; without the 100 ms pause: %.2fx' % ($cm / $um, ($cm - 100) / $um))"
# A loaded machine makes the FTP server stall some transfers for about a
# second, for curl as for the client: the fastest runs show the rest.
python3 -c "print('  fastest runs: client %d, curl %d; ratio %.2fx, without the pause %.2fx' % ($cf, $uf, $cf / $uf, ($cf - 100) / $uf))"
