#!/usr/bin/env bash
# Call quality of the phone: a call of N seconds (60 by default) through
# kamailio to the baresip callee that plays a 440 Hz tone, once placed by
# the phone (liblinphone in file mode) and once by a baresip caller, on the
# same loopback rig in one run. Prints the Dial-to-connected time and the
# share of 20 ms frames of the received audio that carry the tone, and the
# phone's figures relative to baresip's.
# Usage: bench/sip_call.sh [build-dir] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-60}
nice cmake --build "$build" --target sip_call >/dev/null
# liblinphone logs to stderr (no sound card, no database); only the figures matter here.
exec "$build/bin/sip_call" "$seconds" 2> >(grep -v -e "-warning-" -e "suitable soundcard" >&2)
