#!/usr/bin/env bash
# Publishing a test as a teacher does, and finding it as a pupil: sign in to
# the demo network's education network as "teacher", open EDU - Tests - Add,
# write two questions of 5 points each in the question editor, choose the
# subject and class, write the rules and press Publish; the server registers
# the test ("ntst") and its files arrive in the teacher's folder on the FTP
# server. A second client start, signed in as "pupil", lists the test in the
# Tests window. Before that the teacher changes the test through Modify:
# it comes back from the server, is published again ("edst") and its
# statistics are cleared ("clrs"). The windows are driven by the names of
# their controls.
# Usage: edu_author_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
step() { echo "$(date +%T.%3N) $*"; }
# The message box on screen (its title is the program's name), then its OK.
message() { ATSPI_WINDOW="Kestrel TV" atspi message; }
dismiss() { ATSPI_WINDOW="Kestrel TV" atspi press "push button" "OK"; }
# Controls of the authoring window ("New") and of the question editor
# ("Question"), apart from the Tests window's controls of the same names.
new() { ATSPI_WINDOW="New" atspi "$@"; }
editor() { ATSPI_WINDOW="Question" atspi "$@"; }

# Signs in to velmar_edu (the demo network) as $1/$2 and waits for the end of the sign-in.
sign_in_edu() {
    mkdir -p "$data"
    printf '[General]\r\nlanguage=English\r\nmainserver=velmar_edu\r\nsound=0\r\n[Login]\r\nuser=%s\r\npass=%s\r\n' \
        "$1" "$2" >"$data/kestreltv.ini"
    : >"$work/client.log"
    "$bin/kestreltv" --server "velmar_edu=http://127.0.0.1:$port" --log "$work/client.log" \
        2>>"$work/client-stderr.log" &
    client=$!
    pids+=("$client")
    for _ in $(seq 300); do grep -q ' command .*/nmsg' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
    # An account with a news message sees it before the sign-in ends.
    for _ in $(seq 30); do grep -q ' command .*/gspd' "$work/client.log" && break; sleep 0.1; done
    grep -q ' command .*/gspd' "$work/client.log" || dismiss || true
    for _ in $(seq 100); do grep -q ' command .*/gspd' "$work/client.log" && break; sleep 0.1; done
    grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in as $1"
}
stop_client() {
    kill -TERM "$client"
    local rc=0
    for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done
    wait "$client" || rc=$?
    [ "$rc" -eq 0 ] || fail "exit code $rc"
}
# One question of the editor: text, four answers, the right one, 5 points.
question() {
    new click "push button" "Add" || fail "no Add in the authoring window"
    editor type "Question" "$1" || fail "no question editor"
    for i in 1 2 3 4; do editor type "Answer $i" "$((i + $2))" || fail "no Answer $i"; done
    editor choose "Right Answer" "2" || fail "no Right Answer"
    editor type "Points" "5" || fail "no Points"
    editor press "push button" "Add" || fail "no Add in the question editor"
    atspi gone "push button" "Browse" || fail "the question editor stayed open"
}

step starting the demo network
start_demo_network
title="Sums $$"

step signing in as teacher
sign_in_edu teacher teacher
atspi tab "EDU" || fail "no EDU page"
atspi click "push button" "Tests" || fail "no Tests button"
ATSPI_WINDOW="Tests" atspi click "push button" "Add" || fail "no Add in the Tests window"
new wait "push button" "Publish" || fail "the authoring window did not open"

step writing two questions
new type "Name" "$title" || fail "no Name field"
new choose "Subject" "Math" || fail "no Subject list"
new choose "Class" "5th" || fail "no Class list"
question "What is 1+1?" 0
question "What is 2+2?" 2
new wait "list item" "What is 1+1?" || fail "the first question is not listed"
new wait "list item" "What is 2+2?" || fail "the second question is not listed"
new wait label "10 p" || fail "the points total is not 10"
new type "Preface / Rules" "Two questions, one try." || fail "no Preface field"
import -window root "${shot%.png}-authoring.png"

step publishing
new click "push button" "Publish" || fail "no Publish"
answer=$(message) || fail "no message after Publish"
[ "$answer" = "Publishing was successfull!" ] || fail "Publish said: $answer"
dismiss
grep -q " command .*/ntstteacher|\*\*\*|$title" "$work/client.log" || fail "no ntst request"
folder="$work/ftp/edu/teacher"
for f in "$title.ini" "${title}_preface.txt"; do
    [ -s "$folder/$f" ] || fail "no $f on the FTP server: $(ls -la "$folder" 2>&1)"
done
grep -q '^count=2' "$folder/$title.ini" || fail "the published file: $(cat "$folder/$title.ini")"
grep -q '^c1=Math' "$folder/$title.ini" || fail "no subject in the published file"
grep -q '^points=5' "$folder/$title.ini" || fail "no points in the published file"
atspi gone "push button" "Publish" || fail "the authoring window stayed open"

step changing the test: its file and rules come back from the server
ATSPI_WINDOW="Tests" atspi press "push button" "Download" || fail "no Download"
ATSPI_WINDOW="Tests" atspi pick "Entries" "teacher: $title" || fail "the new test is not listed"
ATSPI_WINDOW="Tests" atspi click "push button" "Modify" || fail "no Modify"
new wait "list item" "What is 2+2?" || fail "the questions did not come back"
[ "$(new text "Preface / Rules")" = "Two questions, one try." ] || fail "the rules did not come back"
[ "$(new text "Name")" = "$title" ] || fail "the name did not come back"
# Subject and class are chosen again.
new choose "Subject" "Math" || fail "no Subject list"
new choose "Class" "6th" || fail "no Class list"
new click "push button" "Publish" || fail "no Publish"
answer=$(message) || fail "no question after Publish"
[ "$answer" = "Do you want to clear the stats from Info?" ] || fail "Publish asked: $answer"
ATSPI_WINDOW="Kestrel TV" atspi press "push button" "Yes" || fail "no Yes"
# The question box goes before the next message is read.
ATSPI_WINDOW="Kestrel TV" atspi gone "push button" "Yes" || fail "the question stayed"
answer=$(message) || fail "no message after Publish"
[ "$answer" = "Publishing was successfull!" ] || fail "Publish said: $answer"
dismiss
grep -q " command .*/mdstteacher|\*\*\*|teacher|$title" "$work/client.log" || fail "no mdst request"
grep -q " command .*/edstteacher|\*\*\*|teacher|$title" "$work/client.log" || fail "no edst request"
grep -q " command .*/clrsteacher|\*\*\*|teacher|$title" "$work/client.log" || fail "no clrs request"
grep -q '^c2=6th' "$folder/$title.ini" || fail "the changed file did not arrive: $(cat "$folder/$title.ini")"
stop_client

step signing in as pupil
sign_in_edu pupil pupil
atspi tab "EDU" || fail "no EDU page for the pupil"
atspi click "push button" "Tests" || fail "no Tests button for the pupil"
ATSPI_WINDOW="Tests" atspi wait "list item" "teacher: $title" || fail "the pupil does not find the test"
import -window root "$shot"
stop_client
echo "PASS"
