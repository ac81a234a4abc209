#!/usr/bin/env bash
# Commenting as a user does: sign in to the local demo network, play
# "Kestrel News", open the comment window with the "Add Comment" button,
# send a comment holding spaces and "|" and find it in the thread; then send
# report it; then send one the server refuses for its language and see the
# window close and the session end. The windows are driven by the names of their controls.
# Usage: comment_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
# Progress on the output, so that a run cut by the time-out tells where it was.
step() { echo "$(date +%T.%3N) $*"; }

step signing in
start_demo_network
sign_in_demo sound=0 renderingmode=2
start_channel "Kestrel News"
grep -q ' first-frame ' "$work/client.log" || fail "the channel did not play"
# Paused, the title stays the current one, and the window answers the
# accessibility bus without drawing video frames in between.
atspi press "push button" "Pause" || fail "no Pause button"

step opening the comment window
atspi press "push button" "Add Comment" || fail "no Add Comment button"
atspi wait "*" "New comment" || fail "the comment window did not open"
for _ in $(seq 50); do grep -q ' command .*/cmntdemo|\*\*\*|Kestrel News$' "$work/client.log" && break; sleep 0.1; done
grep -q ' command .*/cmntdemo|\*\*\*|Kestrel News$' "$work/client.log" || fail "the thread was not asked for"

comment="nice | news, thanks ^ all"
encoded=$(python3 -c 'import sys
a = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_"
bits = "".join(format(b, "08b") for b in sys.argv[1].encode("latin-1"))
bits += "0" * (-len(bits) % 6)
print("".join(a[int(bits[i:i + 6], 2)] for i in range(0, len(bits), 6)))' "$comment")
step sending a comment
atspi type "New comment" "$comment"
atspi press "push button" "Send"
for _ in $(seq 50); do grep -qF "/cmtademo|***|Kestrel News|$encoded" "$work/client.log" && break; sleep 0.1; done
grep -qF "/cmtademo|***|Kestrel News|$encoded" "$work/client.log" || fail "the comment was not sent encoded"
found=""
for _ in $(seq 50); do
    if atspi text "Comments" | grep -qxF "demo: $comment"; then found=1; break; fi
    sleep 0.2
done
[ -n "$found" ] || fail "the comment is not in the thread: $(atspi text Comments)"
[ -z "$(atspi text "New comment")" ] || fail "the sending line was not emptied"
# "Now watching" follows the thread.
grep -q ' command .*/cmtcdemo|\*\*\*|Kestrel News' "$work/client.log" || fail "the comment count was not asked"

step reporting it
# Reporting it: widen, choose the entry, Report; the server keeps the report.
atspi press "push button" "Report a comment"
atspi pick "Select an entry" "demo: $comment" || fail "the comment is not in the entry list"
sleep 0.5
import -window root "$shot"
atspi click "push button" "Report"
atspi message | grep -qxF "Your report has been submitted. Thank you!" || fail "no thanks for the report"
atspi press "push button" "OK"
atspi gone "*" "Select an entry" || fail "the window did not collapse after the report"
curl -s --max-time 5 "http://127.0.0.1:$port/__admin/comment-reports" \
    | grep -qF "$(printf 'demo\tKestrel News\tdemo: %s' "$comment")" || fail "the server kept no report"

step sending a refused comment
atspi type "New comment" "what a stupid show"
atspi press "push button" "Send"
atspi gone "*" "New comment" || fail "the comment window stayed open after a refusal"
atspi wait "push button" "Logon" || fail "the session was not logged out"
for _ in $(seq 50); do grep -q ' balloon Please use proper language when placing a new comment\.\.\.' "$work/client.log" && break; sleep 0.1; done
grep -q ' balloon Please use proper language when placing a new comment\.\.\.' "$work/client.log" \
    || fail "no balloon for the refused comment"
xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' >/dev/null && fail "the main window is still shown"

step closing the client
kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
