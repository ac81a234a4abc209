#!/usr/bin/env bash
# Runs a command on a private session bus with an unlocked GNOME Keyring in a
# private home, so tests reach a real Secret Service and leave nothing behind.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
    set -e
    # Creates and unlocks the default "login" collection with this password.
    printf "test-only" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    "$@"' keyring "$@"
