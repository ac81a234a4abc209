# Sourced by the end-to-end scripts: a scratch folder, a private X display
# and a private home for the client, all removed on exit.
# Sets: work (scratch folder), pids (processes killed on exit); defines fail.
work=$(mktemp -d)
pids=()
cleanup() {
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
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb QTWEBENGINE_DISABLE_SANDBOX=1
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config"
unset DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$HOME/Documents/Kestrel TV"

# Starts the local demo network ($bin/kestrel-devserver) on a free loopback
# port and waits until it is ready; sets `port`. Arguments go to the server.
start_demo_network() {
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
    pids+=($!)
    for _ in $(seq 1200); do grep -q 'kestrel-devserver: ready' "$work/server.log" && break; sleep 0.1; done
    grep -q 'kestrel-devserver: ready' "$work/server.log" || fail "the demo network did not start"
}

# Starts the client signed in automatically as demo/demo to the demo network
# and waits for the end of its sign-in; sets `client`. Arguments are extra
# lines of the settings file's [General] section; `client_args` (an array)
# holds extra command-line arguments for the client.
client_args=()
sign_in_demo() {
    mkdir -p "$data"
    {
        printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\n'
        for line in "$@"; do printf '%s\r\n' "$line"; done
        printf '[Login]\r\nuser=demo\r\npass=demo\r\n'
    } >"$data/kestreltv.ini"
    "$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" "${client_args[@]}" &
    client=$!
    pids+=("$client")
    # The start-up timer presses Logon after 5 s; the sign-in ends with "gspd".
    for _ in $(seq 300); do grep -q ' command .*/gspd' "$work/client.log" 2>/dev/null && break; sleep 0.1; done
    grep -q ' command .*/gspd' "$work/client.log" || fail "the client did not sign in"
}

# Starts "Kestrel News" from the channel list with the keyboard (the first
# row, three rows down, Enter) after the start guard and waits for its first
# frame; sets X Y WIDTH HEIGHT to the main window's geometry.
play_kestrel_news() {
    sleep 2.5 # past the start guard
    local main
    main=$(xdotool search --onlyvisible --name 'Kestrel TV by Kestrel Rezudaz ltd' | head -n1)
    [ -n "$main" ] || fail "no main window"
    eval "$(xdotool getwindowgeometry --shell "$main")"
    xdotool mousemove $((X + WIDTH - 80)) $((Y + 25)) click 1
    sleep 0.5
    xdotool key Down Down Down Return
    for _ in $(seq 150); do grep -q ' first-frame ' "$work/client.log" && break; sleep 0.1; done
}
