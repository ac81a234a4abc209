# Sourced by the end-to-end scripts: a scratch folder, a private X display
# and a private home for the client, all removed on exit.
# Sets: work (scratch folder), pids (processes killed on exit); defines fail.
work=$(mktemp -d)
pids=()
cleanup() {
    # Asked first, so the demo network stops its side programs (FTP, SIP) and
    # removes their run folders; whatever is still there after 2 s is killed.
    for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
    for _ in $(seq 20); do
        alive=0
        for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive=1; done
        [ "$alive" = 0 ] && break
        sleep 0.1
    done
    for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for f in "$work"/*.log; do [ -f "$f" ] && sed "s|^|  $(basename "$f"): |" "$f" >&2; done
    exit 1
}

exec {xfd}<> <(:)
Xvfb -displayfd "$xfd" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$xfd" display || fail "Xvfb did not start"
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
# The web view's sandbox refuses root; an ordinary user keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# A private session bus and accessibility bus, so that tests running side by
# side never share the accessibility socket: the client's controls are driven
# by name through them (see atspi.py). The launcher leads its own process
# group, which takes its bus and registry along on exit. The session bus
# starts no services of its own: a keyring started on demand would wait for
# an unlock prompt that nobody answers, where the client otherwise finds no
# keyring and keeps the password in its settings.
cat >"$work/session.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
exec {bfd}<> <(:)
dbus-daemon --config-file="$work/session.conf" --nofork --nopidfile --print-address="$bfd" >/dev/null 2>&1 &
pids+=($!)
read -r -t 10 -u "$bfd" DBUS_SESSION_BUS_ADDRESS || fail "the session bus did not start"
export DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids+=("-$!")
# Drives the client by the names of its controls: atspi COMMAND ARGUMENTS
# (see atspi.py). The system's python3 carries the AT-SPI bindings.
atspi() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi.py" "$@"; }
data="$HOME/Documents/Kestrel TV"

# Starts the local demo network ($bin/kestrel-devserver) on a free loopback
# port and waits until it is ready; sets `port`. Arguments go to the server.
start_demo_network() {
    # The demo network uses many ports around the one given; one taken by
    # another program fails its start, and another port is tried.
    local server
    for attempt in 1 2 3 4 5; do
        port=$(python3 -c 'import random,socket
for _ in range(50):
    p = random.randint(21000, 50000)
    try:
        for q in (p, p + 2, p + 10, p + 1000):
            s = socket.socket(); s.bind(("127.0.0.1", q)); s.close()
        print(p); break
    except OSError: pass')
        "$bin/kestrel-devserver" --bind 127.0.0.1 --port "$port" --db "$work/state.db" \
            --media "${KTV_TEST_MEDIA:-$work/media}" "$@" >"$work/server.log" 2>&1 &
        server=$!
        for _ in $(seq 1200); do
            grep -q 'kestrel-devserver: ready' "$work/server.log" && break
            kill -0 "$server" 2>/dev/null || break
            grep -q 'cannot listen' "$work/server.log" && break
            sleep 0.1
        done
        if grep -q 'kestrel-devserver: ready' "$work/server.log"; then
            pids+=("$server")
            return 0
        fi
        kill -TERM "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        grep -q 'cannot listen' "$work/server.log" || break
        cp "$work/server.log" "$work/server-attempt-$attempt.log"
    done
    fail "the demo network did not start"
}

# Starts the client signed in automatically as demo/demo (or as `login_user`,
# whose password is its name, like the demo's accounts) to the demo network
# and waits for the end of its sign-in; sets `client`. Arguments are extra
# lines of the settings file's [General] section; `client_args` (an array)
# holds extra command-line arguments for the client.
client_args=()
sign_in_demo() {
    mkdir -p "$data"
    {
        printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\n'
        for line in "$@"; do printf '%s\r\n' "$line"; done
        printf '[Login]\r\nuser=%s\r\npass=%s\r\n' "${login_user:-demo}" "${login_user:-demo}"
    } >"$data/kestreltv.ini"
    # The client's own output is kept beside its log (and shown with it when a test fails).
    "$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" "${client_args[@]}" \
        2>>"$work/client-stderr.log" &
    client=$!
    pids+=("$client")
    # The start-up timer presses Logon after 5 s; the sign-in ends with "gspd".
    # Another account's news message waits for its OK first.
    if [ "${login_user:-demo}" != demo ]; then
        for _ in $(seq 300); do grep -q ' command .*/nmsg' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
        atspi --timeout 5 press "push button" "OK" >/dev/null 2>&1 || true
    fi
    for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
    grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
}

# Starts the channel named $1 from the channel list by name, after the start
# guard, and waits for its first frame.
start_channel() {
    sleep 2.5 # past the start guard
    atspi activate Channels "$1" || fail "no channel $1 in the list"
    for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
}

# Sets X Y WIDTH HEIGHT to the main window's geometry. A window
# found may be gone by the time it is asked about (the client makes its
# native window again when the window's kind changes): ask again.
main_window_geometry() {
    local main geometry
    for _ in $(seq 50); do
        for main in $(xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' 2>/dev/null); do
            geometry=$(xdotool getwindowgeometry --shell "$main" 2>/dev/null) && { eval "$geometry"; return 0; }
        done
        sleep 0.1
    done
    fail "no main window"
}

# Starts "Kestrel News" from the channel list with the keyboard (the first
# row, three rows down, Enter) after the start guard and waits for its first
# frame; sets X Y WIDTH HEIGHT to the main window's geometry.
play_kestrel_news() {
    sleep 2.5 # past the start guard
    main_window_geometry
    # A click on the list's first row gives it the keyboard.
    atspi pick Channels "@Now on Kestrel TV" || fail "no channel list"
    sleep 0.5
    xdotool key Down Down Down Return
    for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
}
