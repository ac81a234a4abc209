# Sourced by the recording end-to-end scripts after session.sh: checks of a
# recorded file and the Recording page's buttons.

# Seconds between two log lines' time stamps.
elapsed() {
    python3 -c 'import sys, datetime
t = [datetime.datetime.fromisoformat(l.split()[0]) for l in sys.stdin]
print((t[1] - t[0]).total_seconds())'
}
check_file() { # FILE SECONDS
    local probe
    probe=$(ffprobe -v error -show_entries stream=codec_name:format=duration:format_tags=title -of default=nw=1 "$1")
    echo "$probe" | grep -q '^codec_name=wmv2$' || fail "no video stream in $1: $probe"
    echo "$probe" | grep -q '^codec_name=wmav2$' || fail "no audio stream in $1: $probe"
    echo "$probe" | grep -q '^TAG:title=Kestrel News$' || fail "the title was not copied: $probe"
    local duration
    duration=$(echo "$probe" | sed -n 's/^duration=//p')
    python3 -c "import sys; sys.exit(0 if abs(float('$duration') - $2) <= 2 else 1)" \
        || fail "$1 lasts $duration s, recorded $2 s"
    ffmpeg -v error -xerror -i "$1" -f null - || fail "$1 does not decode"
}

# The Recording tab and its Start and Stop buttons, by name.
recording_tab() { atspi tab Recording || fail "no Recording page"; }
press_start() { atspi press "push button" Start || fail "no Start button"; }
press_stop() { atspi press "push button" Stop || fail "no Stop button"; }
