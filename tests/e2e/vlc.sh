# Sourced after session.sh: VLC as a Windows Media server that nobody here
# wrote. Its "asfh" output over "mmsh" answers MMS over HTTP as such a server
# does.

# Makes an 8 s ASF clip (WMV2 + WMA2) and serves it looping at every PATH
# given, on one free loopback port; sets `vport`. VLC refuses to run as root:
# it runs as nobody then, from a folder nobody can read.
start_vlc_server() { # PATH...
    chmod 711 "$work"
    local serve="$work/serve"
    mkdir -m 755 "$serve"
    ffmpeg -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=8 \
        -f lavfi -i sine=frequency=440:sample_rate=22050:duration=8 \
        -c:v wmv2 -b:v 400k -c:a wmav2 -b:a 32k "$serve/clip.asf" || fail "ffmpeg could not make the clip"
    chmod 644 "$serve/clip.asf"
    vport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    local outputs=() path
    for path in "$@"; do
        outputs+=("dst=std{access=mmsh,mux=asfh{title='Kestrel News'},dst=127.0.0.1:$vport/$path}")
    done
    local as_user=()
    [ "$(id -u)" -ne 0 ] || as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    "${as_user[@]}" env HOME="$serve" cvlc -q --loop "$serve/clip.asf" \
        --sout "#duplicate{$(IFS=,; echo "${outputs[*]}")}" >"$work/vlc.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$vport") 2>/dev/null && break; sleep 0.1; done
    sleep 1.5 # VLC has the clip's header to give a moment after it listens
}
