#!/bin/sh
# The run script's over-the-air install, headless:
#   rundevice_ota.sh RUN_SH NETSERVER JAVA_OUT BUILD GOLDEN
# serves the demo suite's folder on a loopback server, has the run script
# install the demo from its URL on the fresh device that lists it, and
# compares the MIDlet's screen with GOLDEN (VS_REBASELINE=1 copies it).
set -eu
run_sh=$1
netserver=$2
java_out=$3
build=$4
golden=$5
unset DISPLAY WAYLAND_DISPLAY
fifo=$(mktemp -u "${TMPDIR:-/tmp}/rundevice-ota.XXXXXX")
mkfifo "$fifo"
python3 "$netserver" http 0 "$java_out/demo" >"$fifo" &
server=$!
trap 'kill $server 2>/dev/null; rm -f "$fifo"' EXIT
read -r base <"$fifo"
out=$(sh "$run_sh" "$java_out/demo/demo.jad" "$build" "${base}files/demo.jad")
test "$out" = "$build/run-screen.png"
if [ "${VS_REBASELINE:-}" = 1 ]; then cp "$out" "$golden"; fi
cmp "$out" "$golden"
