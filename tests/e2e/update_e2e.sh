#!/usr/bin/env bash
# Self-update against the local demo network: the "oldclient" account is
# told its client is too old; the client downloads the new one (the first
# address fails on purpose, the second serves it), checks its signature,
# prepares the updater and ends; the updater puts the new client in place
# and starts it again. The client runs from a copy in the scratch folder.
# A first run, whose two downloads both break, must keep the old client.
# Usage: update_e2e.sh BIN_DIR [SCREENSHOT of the failure message]
set -euo pipefail
bin=$(cd "$1" && pwd)
shot=${2:-}
source "$(dirname "$0")/session.sh"

app="$work/app"
mkdir -p "$app" "$work/new"
cp "$bin/kestreltv" "$app/kestreltv"
for module in "$bin"/*.so; do ln -s "$module" "$app/"; done
# The "new version": the same program with a mark at its end.
cp "$bin/kestreltv" "$work/new/kestreltv"
printf '\nnew build %s\n' "$RANDOM" >>"$work/new/kestreltv"

start_demo_network --no-streams --update-file "$work/new/kestreltv"
key=$(curl -s "http://127.0.0.1:$port/__admin/update-key")
[ -n "$key" ] || fail "the demo network has no update key"
mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\nupdatekey=%s\r\n[Login]\r\nuser=oldclient\r\npass=oldclient\r\n' \
    "$key" >"$data/kestreltv.ini"
start_client() {
    "$app/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" &
    client=$!
    pids+=("$client")
}

# Both addresses fail: the message, and the old client stays as it was.
curl -s "http://127.0.0.1:$port/__admin/drop?mode=close&code=update&count=2" >/dev/null
start_client
for _ in $(seq 200); do grep -q ' update http' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
sleep 1
grep -q ' update http.*transfer closed.*; http.*transfer closed' "$work/client.log" || fail "both downloads should fail"
kill -0 "$client" 2>/dev/null || fail "a failed update ended the client"
[ -e "$data/updater.ini" ] || [ -e "$data/kestreltv_new" ] && fail "a failed update left files"
[ -n "$shot" ] && { import -window root "$shot" 2>/dev/null || true; }
cmp -s "$bin/kestreltv" "$app/kestreltv" || fail "a failed update changed the client"
kill -9 "$client"; wait "$client" 2>/dev/null || true

# The primary download breaks half-way; the client falls back silently.
curl -s "http://127.0.0.1:$port/__admin/drop?mode=close&code=update&count=1" >/dev/null
start_client

# Sign-in, refusal, download, "restarting..." and the end of the old client.
for _ in $(seq 400); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
kill -0 "$client" 2>/dev/null && fail "the old client did not end"
grep -q ' update ready: ' "$work/client.log" || fail "no update was prepared"
grep -q "127.0.0.1:$((port + 10))/downloads/kestreltv.exe: " "$work/client.log" || fail "primary address not tried"
grep -q "127.0.0.1:$port/downloads/kestreltv.exe: downloaded and verified" "$work/client.log" ||
    fail "no fall-back to the secondary address"
grep -q ' update started ' "$work/client.log" || fail "the updater was not started"
lines=$(wc -l <"$data/updater.ini")
[ "$lines" = 4 ] || fail "updater.ini has $lines lines"
grep -qx "oldfile=$app/kestreltv" "$data/updater.ini" || fail "updater.ini: $(cat "$data/updater.ini")"

# The updater waits for the end, swaps and starts the client again.
for _ in $(seq 150); do grep -q 'started the client' "$data/updater.log" 2>/dev/null && break; sleep 0.1; done
grep -q "replaced $app/kestreltv" "$data/updater.log" || fail "no swap: $(cat "$data/updater.log" 2>/dev/null)"
restarted=$(sed -n 's/.*started the client, pid \([0-9]*\).*/\1/p' "$data/updater.log")
[ -n "$restarted" ] && pids+=("$restarted")
cmp -s "$app/kestreltv" "$work/new/kestreltv" || fail "the new client is not in place"
[ -x "$app/kestreltv" ] || fail "the new client is not executable"
[ -e "$data/kestreltv_new" ] && fail "the download was left behind"
# The restarted client runs the new program and clears the updater away.
for _ in $(seq 50); do [ -e "$data/updater" ] || break; sleep 0.1; done
[ "$(readlink "/proc/$restarted/exe")" = "$app/kestreltv" ] || fail "the restarted client does not run"
[ -e "$data/updater" ] && fail "the restarted client left the updater"
[ "$(grep -c ' network velmar = ' "$work/client.log")" -ge 3 ] || fail "the restarted client wrote no log"
kill -TERM "$restarted"
echo "PASS"
