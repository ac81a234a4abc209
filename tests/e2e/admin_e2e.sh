#!/usr/bin/env bash
# The operator's windows on the local demo network: sign in as admin, open
# "Servers" from the Admin page and check the totals the monitor shows
# against the demo network's own "stat" answer; then open "Excel", make the
# web report of March 2014 and check that the desktop's spreadsheet program
# (a stand-in xdg-open in PATH that records what it is given) received a
# workbook holding that month's statistics from the server's archive; an
# archive with entries outside its folder is refused and nothing of it written.
# Last, the Reporting Center's menus: a report page in its panel, a file for
# the desktop's browser, the SMS revenue in a message.
# The windows are driven by the names of their controls (atspi.py).
# Usage: admin_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network --no-streams
mkdir -p "$work/opener"
printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$work" >"$work/opener/xdg-open"
chmod +x "$work/opener/xdg-open"
export PATH="$work/opener:$PATH"

mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\nsound=0\r\n[Login]\r\nuser=admin\r\npass=admin\r\n' \
    >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" 2>>"$work/client-stderr.log" &
client=$!
pids+=("$client")
# The admin account's news message waits for its OK before the sign-in goes on.
for _ in $(seq 300); do grep -q ' command .*/nmsg' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
atspi message >/dev/null || fail "no news message"
atspi press "push button" "OK" || fail "no OK on the news message"
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"

# The totals of a "stat" answer, as the monitor must show them.
stat_totals() {
    curl -s "http://127.0.0.1:$port/statadmin%7Cadmin" | python3 -c '
import sys
f = sys.stdin.read().strip().split("_")
n = int(f[0]); m = int(f[20]); groups = f[21:21 + m]
rows = [f[21 + m + 11 * i: 32 + m + 11 * i] for i in range(n)]
total = int("_".join(f[21 + m + 11 * n:]))
band = {"1024": 0, "512": 0, "128": 0}
offline_outside = 0
for r in rows:
    if r[8] in band: band[r[8]] += int(r[5] or 0)
    if r[0] != groups[0] and r[1] == "True" and r[6] == "False": offline_outside += 1
first = sum(1 for r in rows if r[0] == groups[0])
print("Connections 1024: %d|Total: %d|Actual Total: %d|%s" % (band["1024"], total,
      total + offline_outside - first * (m - 1), groups[-1]))'
}
# The servers report every few seconds, each at its own moment: the demo
# network's answer is sampled all along, and the monitor must show one of them.
( while :; do stat_totals >>"$work/samples.txt"; sleep 0.2; done ) &
sampler=$!
pids+=("$sampler")
sleep 0.5
atspi tab Admin || fail "no Admin page"
atspi press "push button" "Servers" || fail "no Servers button"
for _ in $(seq 100); do grep -q ' command .*/statadmin|' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/statadmin|' "$work/client.log" || fail "the monitor sent no stat"
shown=""
for _ in $(seq 50); do
    shown=$(ATSPI_WINDOW=Admin atspi dump 2>/dev/null || true)
    grep -q "'Total: [0-9]" <<<"$shown" && break
    sleep 0.2
done
sleep 0.5
kill "$sampler"
import -window root "${shot%.png}-monitor.png"
matches() {
    local ok=1
    IFS='|' read -r band total actual lastgroup <<<"$1"
    for text in "$band" "$total" "$actual" "$lastgroup"; do grep -q -F "'$text'" <<<"$shown" || ok=0; done
    [ "$ok" = 1 ]
}
found=0
while read -r sample; do matches "$sample" && { found=1; break; }; done < <(sort -u "$work/samples.txt")
[ "$found" = 1 ] || { echo "$shown" >&2; sort -u "$work/samples.txt" >&2; fail "the monitor shows other totals than the demo network's"; }

# The monitor closes with Escape (its cells would answer to the month's names).
monitor=$(xdotool search --onlyvisible --name '^Admin$' | head -n1)
xdotool windowfocus --sync "$monitor" key Escape
atspi gone "push button" "VNC Server" || fail "the monitor did not close"

# Excel: "sta2" lets the admin in; the web report of March 2014.
atspi press "push button" "Excel" || fail "no Excel button"
atspi wait "push button" "Aggregated" || fail "no Excel Reporting Facility"
grep -q ' command .*/sta2admin|' "$work/client.log" || fail "no sta2 request"
atspi choose "Year" "2014" || fail "no year 2014"
atspi choose "Month" "3" || fail "no month 3"
atspi press "push button" "Web" || fail "no Web button"
for _ in $(seq 300); do grep -q 'xlsx' "$work/opened.txt" 2>/dev/null && break; sleep 0.1; done
grep -q 'xlsx' "$work/opened.txt" 2>/dev/null || fail "no workbook was opened"
import -window root "$shot"
opened=$(grep xlsx "$work/opened.txt" | tail -n1)
curl -s -o "$work/webm.zip" "http://127.0.0.1:$((port + 1))/webm" || fail "no archive from the demo network"
/usr/bin/python3 - "$opened" "$work/webm.zip" <<'PY' || fail "the workbook does not hold the server's statistics"
import sys, zipfile, urllib.parse, openpyxl
opened = sys.argv[1]
path = urllib.parse.unquote(opened[len("file://"):]) if opened.startswith("file://") else opened
book = openpyxl.load_workbook(path)
archive = zipfile.ZipFile(sys.argv[2])
names = [n for n in archive.namelist() if "2014-03" in n]
assert names, archive.namelist()
assert book.sheetnames[0] == "Web Report", book.sheetnames
for name in names:
    sheet = book[name.rsplit("/", 1)[-1].rsplit(".", 1)[0][:31]]
    lines = [l.split(",") for l in archive.read(name).decode().splitlines() if l]
    cells = [[c.value for c in row] for row in sheet.iter_rows()]
    assert len(cells) == len(lines), (name, len(cells), len(lines))
    for want, got in zip(lines, cells):
        assert [str(v) for v in got] == want, (want, got)
print("workbook: %d sheets, %s" % (len(book.sheetnames), ", ".join(book.sheetnames)))
PY

# An archive whose entries climb out of the folder or name an absolute path is refused whole.
curl -s "http://127.0.0.1:$port/__admin/report-archives?mode=hostile" >/dev/null
atspi press "push button" "Mobile" || fail "no Mobile button"
atspi wait label "The server sent statistics that cannot be read..." || fail "no message about the hostile archive"
atspi press "push button" "OK" || fail "no OK on the message"
[ ! -e "$data/temp/x" ] && [ ! -e "$data/x" ] && [ ! -e /abs ] || fail "an entry of the hostile archive was written"
[ -z "$(ls -A "$data/temp/mobm" 2>/dev/null)" ] || fail "the hostile archive was unpacked in part"

# The Reporting Center: a report page in its own panel (Content > Top Content),
# the unique-users file in the desktop's browser, the SMS revenue in a message.
atspi tab Admin || fail "no Admin page"
atspi press "push button" "Reporting" || fail "no Reporting button"
export ATSPI_WINDOW="Reporting Center"
atspi click "menu item" Content || fail "no Content menu"
atspi click "menu item" "Top Content (Month)" || fail "no Top Content item"
# The demo network's log of requests shows the page's request from the web engine.
reports() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/requests" | grep -c ':60/6 (report)' || true; }
for _ in $(seq 200); do [ "$(reports)" -gt 0 ] && break; sleep 0.1; done
grep -q ' report page ' "$work/client.log" || fail "the Reporting Center did not open a page"
[ "$(reports)" -gt 0 ] || fail "the report page was not asked for"
sleep 2 # the web engine draws the page
import -window root "${shot%.png}-reporting.png"
atspi click "menu item" Users || fail "no Users menu"
atspi click "menu item" "Unique (all time)" || fail "no Unique item"
for _ in $(seq 100); do grep -q 'unique_counter.ini' "$work/opened.txt" && break; sleep 0.1; done
grep -E -q '/5admin(\||%7C)admin(\||%7C)unique_counter\.ini$' "$work/opened.txt" \
    || fail "the desktop's browser was not given the unique-users file: $(cat "$work/opened.txt")"
atspi click "menu item" Revenue || fail "no Revenue menu"
atspi click "menu item" "Revenue by SMS" || fail "no Revenue by SMS item"
unset ATSPI_WINDOW
atspi message >/dev/null || fail "no SMS revenue message"
atspi press "push button" "OK" || fail "no OK on the SMS revenue message"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
