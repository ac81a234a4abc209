#!/usr/bin/env bash
# The Debian packages as a user gets them: cpack builds them from the build
# tree, lintian finds no errors in them, the metainfo validates, and the
# unpacked packages run as an ordinary user under Xvfb (as root the script
# runs the client's part as nobody): sign in to the demo network from the
# packaged kestrel-devserver, play a channel with the sponsor's page in a
# sandboxed web view, the remote control's port 81 refused with its reason,
# files only in the user's folders, and a self-update that leaves the
# package manager's files alone and says so.
# Usage: package_e2e.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" != --unpacked ]; then
    build=$(cd "$1" && pwd)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    chmod 755 "$scratch"
    fail() { echo "FAIL: $*" >&2; exit 1; }
    cpack --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
        { cat "$scratch/cpack.log" >&2; fail "cpack did not build the packages"; }
    client_deb=$(ls "$scratch"/pkg/kestreltv_*.deb)
    server_deb=$(ls "$scratch"/pkg/kestrel-devserver_*.deb)
    # Dependencies come from the libraries the programs and modules link.
    depends=$(dpkg-deb -f "$client_deb" Depends)
    for library in libqt6webenginewidgets6 libmpv2 libcurl4 liblinphone; do
        grep -q "$library" <<<"$depends" || fail "kestreltv does not depend on $library: $depends"
    done
    lintian --fail-on error "$client_deb" "$server_deb" >"$scratch/lintian.log" 2>&1 ||
        { cat "$scratch/lintian.log" >&2; fail "lintian reports errors"; }
    root="$scratch/root"
    dpkg-deb -x "$client_deb" "$root"
    dpkg-deb -x "$server_deb" "$root"
    appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >&2 || fail "the metainfo does not validate"
    desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "the desktop entry does not validate"
    for path in usr/bin/kestreltv usr/bin/kestrel-devserver usr/lib/kestreltv/ktvnet.so usr/lib/kestreltv/ktvweb.so \
        usr/lib/kestreltv/updater usr/share/icons/hicolor/48x48/apps/kestreltv.png usr/share/man/man1/kestreltv.1.gz; do
        [ -e "$root/$path" ] || fail "the packages lack /$path"
    done
    # No module beside the program: the client must find them in its library folder.
    ls "$root"/usr/bin/*.so >/dev/null 2>&1 && fail "modules beside the program"
    as_user=()
    [ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_user[@]}" "$0" --unpacked "$root"
    exit
fi

# The client's part, as an ordinary user.
root=$2
bin="$root/usr/bin"
[ "$(id -u)" -ne 0 ] || { echo "FAIL: the packaged client must run as an ordinary user" >&2; exit 1; }
source "$here/session.sh"
[ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ] || fail "the web view's sandbox is off for an ordinary user"

start_demo_network
sign_in_demo sound=0 renderingmode=2
start_channel "Kestrel News"
grep -q ' first-frame ' "$work/client.log" || fail "no first frame"
grep -q ' advert http://127.0.0.1:.*/ktvads/' "$work/client.log" || fail "no sponsor page"

# The web view's renderer runs in a user namespace of its own: the sandbox is on.
renderer=""
for _ in $(seq 100); do
    renderer=$(pgrep -u "$(id -u)" -f 'QtWebEngineProcess.*--type=renderer' | head -n1) && break
    sleep 0.1
done
[ -n "$renderer" ] || fail "no web view renderer"
tr '\0' ' ' <"/proc/$renderer/cmdline" | grep -q -- '--no-sandbox' && fail "the renderer runs without its sandbox"
[ "$(readlink "/proc/$renderer/ns/user")" != "$(readlink "/proc/$client/ns/user")" ] ||
    fail "the renderer shares the client's user namespace (no sandbox)"

# Port 81 is out of an ordinary user's reach unless the system lowered the limit.
if [ "$(cat /proc/sys/net/ipv4/ip_unprivileged_port_start)" -gt 81 ]; then
    grep -q ' remote not listening: port 81: Permission denied (ports below 1024 need CAP_NET_BIND_SERVICE' \
        "$work/client.log" || fail "the remote control's refused port is not explained"
fi
[ -f "$data/kestreltv.ini" ] && [ -f "$data/kestreltv.lng" ] || fail "no data folder in the user's documents"

kill -TERM "$client"
rc=0; for _ in $(seq 100); do kill -0 "$client" 2>/dev/null || break; sleep 0.1; done; wait "$client" || rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"
# Its files are in the user's documents, configuration, data and cache folders.
extra=$(find "$HOME" -mindepth 1 -maxdepth 1 ! -name Documents ! -name .config ! -name .local ! -name .cache \
    ! -name .pki)
[ -z "$extra" ] || fail "the client wrote outside the user's folders: $extra"

# The service calls this client too old: a packaged client cannot replace
# itself, so it says that a new version is needed and where it comes from.
printf '[General]\r\nlanguage=English\r\nmainserver=velmar\r\nsound=0\r\n[Login]\r\nuser=oldclient\r\npass=oldclient\r\n' \
    >"$data/kestreltv.ini"
before=$(md5sum "$bin/kestreltv")
"$bin/kestreltv" --server "velmar=http://127.0.0.1:$port" --log "$work/client.log" &
client=$!
pids+=("$client")
text=$(atspi --timeout 40 message) || fail "no message about the new version"
grep -q 'Please update the Kestrel TV client' <<<"$text" || fail "the message does not ask for the new version: $text"
grep -q "system's package manager" <<<"$text" || fail "the message does not name the package manager: $text"
grep -q " update not replacing $bin/kestreltv: its folder is not writable" "$work/client.log" ||
    fail "the log does not say why the client stays"
grep -q ' update downloading ' "$work/client.log" && fail "a packaged client downloaded an update"
[ -e "$data/kestreltv_new" ] || [ -e "$data/updater" ] || [ -e "$data/updater.ini" ] && fail "update files were left"
[ "$before" = "$(md5sum "$bin/kestreltv")" ] || fail "the packaged client changed"
kill -0 "$client" 2>/dev/null || fail "the client ended"
kill -TERM "$client"
echo "PASS"
