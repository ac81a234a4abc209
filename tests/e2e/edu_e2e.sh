#!/usr/bin/env bash
# A pupil takes a test as a learner does: sign in to the local demo network's
# education network as "pupil" (the EDU page asks for the points before the
# channel list), open the EDU page's "Tests", choose "teacher: Fractions
# Quiz", read its rules, answer the first and the third question right and the
# second one wrong, and read the grade 6.5. The test's file and pictures come
# from the demo network's FTP server; the grade reaches the server ("tdne"),
# and the EDU page shows the points once the Tests window closes. The windows
# are driven by the names of their controls.
# Usage: edu_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"
step() { echo "$(date +%T.%3N) $*"; }
admin() { curl -s --max-time 5 "http://127.0.0.1:$port/__admin/$1"; }
in_window() { local title=$1; shift; ATSPI_WINDOW="$title" atspi "$@"; }
answer() { # the message box's text (its title is the program's name), then its OK
    local text
    text=$(in_window "Kestrel TV" message) || fail "no message box"
    in_window "Kestrel TV" press "push button" OK || fail "no OK in the message box"
    echo "$text"
}

step starting the demo network
start_demo_network
admin ftp | grep -q '^entries=' || fail "the demo network has no FTP server for the entries: $(admin ftp)"

step signing in as pupil on velmar_edu
mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar_edu\r\nsound=0\r\n[Login]\r\nuser=pupil\r\npass=pupil\r\n' \
    >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar_edu=http://127.0.0.1:$port" --log "$work/client.log" \
    2>>"$work/client-stderr.log" &
client=$!
pids+=("$client")
# The pupil's account has a news message, shown during the sign-in.
news=$(answer)
grep -q "new test schedule" <<<"$news" || fail "the news message was: $news"
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
# The standing is asked before the sign-in's channel list.
first=$(grep -n -m1 -E ' command .*/(grep|list@)' "$work/client.log" | sed 's/.* command //')
grep -q '/grep' <<<"$first" || fail "the sign-in did not ask for the points first: $first"

atspi tab "EDU" || fail "no EDU page"
# Clicked as a user clicks: the windows that follow are modal, and an
# accessibility action would wait for them to close.
atspi click "push button" "Tests" || fail "no Tests button"
step choosing the test
atspi pick Entries "teacher: Fractions Quiz" || fail "the test is not listed"
grep -q ' command .*/ststpupil|\*\*\*|ALL|ALL|ALL' "$work/client.log" || fail "no unfiltered list request"
atspi click "push button" "Open" || fail "no Open"
atspi wait label "End Date: 31.08.2030" || fail "no preface with the end date"
in_window "Preface / Rules" click "push button" "OK" || fail "no OK in the preface"

step answering
atspi wait label "Question 1 of 3" || fail "no first question"
grep -q ' edu shown 1 of 3' "$work/client.log" || fail "the first question is not in the log"
import -window root "${shot%.png}-question.png"
# The answers as the test file lists them, right answers from its "ra".
ini="$work/home/Documents/Kestrel TV/temp2/Fractions Quiz.ini"
[ -f "$ini" ] || fail "the test file did not arrive in the work folder"
pick_answer() { # question number, right or wrong
    local text
    text=$(python3 - "$ini" "$1" "$2" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().replace("\r\n", "\n").split("\n")
sections, cur = {}, None
for l in lines:
    if l.startswith("["):
        cur = l[1:l.index("]")]; sections[cur] = {}
    elif "=" in l and cur is not None:
        k, v = l.split("=", 1); sections[cur][k.strip()] = v.strip()
q = sections["General"][str(int(sys.argv[2]) - 1)]
right = int(sections[q]["ra"])
idx = right if sys.argv[3] == "right" else (right + 1) % 4
print("Answer %d: %s" % (idx + 1, sections[q]["r%d" % (idx + 1)]))
PY
)
    atspi click "radio button" "$text" || fail "no answer '$text'"
}
pick_answer 1 right
atspi click "push button" "Next >>" || fail "no Next"
atspi wait label "Question 2 of 3" || fail "no second question"
pick_answer 2 wrong
atspi click "push button" "Next >>"
atspi wait label "Question 3 of 3" || fail "no third question"
! grep -q ' command .*/tdne' "$work/client.log" || fail "the test was finished before its last question"
pick_answer 3 right
atspi click "push button" "Next >>"
result=$(answer)
grep -q -F "You have completed the test! You have answered correctly 2 question out of 3. Your grade is 6.5." \
    <<<"$result" || fail "the result was: $result"
grep -q ' command .*/tdnepupil|\*\*\*|Fractions Quiz|teacher|6.5' "$work/client.log" || fail "no tdne with 6.5"
admin "edu-results?user=pupil" | grep -q 'Fractions Quiz.*6.5' || fail "the server has no grade: $(admin 'edu-results?user=pupil')"

step closing the Tests window
atspi gone "push button" "Next >>" || fail "the question window stayed open"
xdotool key Escape
atspi wait label "Your points: 6.5" || fail "the EDU page does not show the points"
import -window root "$shot"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
