#!/usr/bin/env bash
# Contributing a clip as a pupil does: sign in to the local demo network's
# education network as pupil, choose "Add" in the Video Mall's menu, pick a
# video that ffmpeg made (H.264/AAC, 640x360, 30 fps), choose a section and a
# name, upload; then the demo network holds uploads/pupil_holiday.asf as a
# WMV2/WMA2 ASF file of 320x240, the client sent "advo", shows the service's
# message and left no working file. The windows are driven by the names of
# their controls (atspi.py).
# Usage: clip_e2e.sh BIN_DIR SCREENSHOT
set -euo pipefail
bin=$1
shot=$2
source "$(dirname "$0")/session.sh"

start_demo_network
grep -q 'FTP server: off' "$work/server.log" && { echo "SKIP: the demo network's FTP server is off"; exit 77; }
ffmpeg -v error -y -f lavfi -i "testsrc=size=640x360:rate=30:duration=4" \
       -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=4" -ac 2 \
       -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "$work/holiday.mp4"

mkdir -p "$data"
printf '[General]\r\nlanguage=English\r\nmainserver=velmar_edu\r\nsound=0\r\n[Login]\r\nuser=pupil\r\npass=pupil\r\n' \
    >"$data/kestreltv.ini"
"$bin/kestreltv" --server "velmar_edu=http://127.0.0.1:$port" --log "$work/client.log" &
client=$!
pids+=("$client")
# The pupil's news message waits for its OK before the sign-in goes on.
for _ in $(seq 300); do grep -q ' command .*/nmsg' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
news=$(atspi message) || fail "no news message"
grep -q -F "Welcome back!" <<<"$news" || fail "the news message was: $news"
atspi press "push button" "OK" || fail "no OK on the news message"
for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
sleep 2.5 # past the start guard

# The entry opens the catalogue menu at the mouse; Qt keeps pop-up menus out
# of the accessibility tree, so "Add" (its last item) is chosen with the keys.
atspi pick Channels "Video Mall>" || fail "no Video Mall entry in the list"
sleep 0.5
xdotool key Up Return
atspi wait "push button" "Upload" || fail "no clip window"
grep -q ' command .*/chvlpupil|' "$work/client.log" || fail "the account state was not asked"
atspi type "Choose a video file" "$work/holiday.mp4" || fail "no file field"
atspi choose "Choose the section" "Lessons" || fail "no section Lessons"
atspi type "Choose a name for your clip" "holiday" || fail "no name field"
atspi press "push button" "Upload" || fail "no Upload button"
sleep 0.5
import -window root "${shot%.png}-converting.png"
# The box that tells the upload's end (the clip window's own labels stay beside it).
atspi --timeout 90 wait label "Your clip was uploaded succesfully. Before being available in the Video Mall it will need to be approved by an administrator." \
    || fail "no message of the upload's end"
import -window root "$shot"

grep -q ' command .*/advopupil|.*|holiday|Lessons' "$work/client.log" || fail "no advo request"
stored="$work/ftp/clips/uploads/pupil_holiday.asf"
[ -f "$stored" ] || { curl -s "http://127.0.0.1:$port/__admin/ftp-files" >&2; fail "no uploaded clip"; }
probe=$(ffprobe -v error -show_entries stream=codec_name,width,height,sample_rate -of csv=p=0 "$stored")
grep -q '^wmv2,320,240' <<<"$probe" || fail "the clip's video: $probe"
grep -q '^wmav2,22050' <<<"$probe" || fail "the clip's sound: $probe"
[ ! -e "$data/holiday.asf" ] || fail "the working file was left in the data folder"
ls "$data" | grep -q '\.part$' && fail "a temporary file was left in the data folder"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
echo "PASS"
