#!/bin/sh
# Runs a MIDlet suite on a fresh device: tools/rundevice/run.sh JAD [BUILD]
#
# Makes the device root BUILD/rundevice-root anew (BUILD: build/x86_64 of
# the repository unless given), installs JAD and the JAR beside it (same
# name, .jar) with ojmsctl, starts the device server and the application
# manager Vostel_AMS, which lists the installed suites. With DISPLAY or
# WAYLAND_DISPLAY set the device shows in a window until that window is
# closed (Enter runs the selected suite; Home suspends a running MIDlet,
# Home again asks whether to resume it). Without a display, once the list
# is the foreground window, the screen is written to BUILD/run-screen.png
# when it has been still for a second (or after 5 seconds of a screen that
# keeps changing); the device is stopped and the path printed. Exit status
# 0, 1 when a step failed (the list never came to the front within 30
# seconds), 2 for a usage error.
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: run.sh JAD [BUILD]" >&2
  exit 2
fi
jad=$1
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$here/build/x86_64}
jar=${jad%.jad}.jar
if [ ! -f "$jad" ] || [ ! -f "$jar" ]; then
  echo "run.sh: $jad and $jar must both exist" >&2
  exit 2
fi
ce=$build/bin/cedevice
root=$build/rundevice-root
shot=$build/run-screen.png

if [ -e "$root" ]; then
  "$ce" stop "$root" >/dev/null 2>&1 || true
  rm -rf "$root"
fi
"$ce" init "$root" >/dev/null
"$ce" reg "$root" set 'HKCU\Software\Vostel' TraceLog dword 1
out=$(CE_ROOT=$root "$build/tools/ojmsctl/ojmsctl" install "$jad" "$jar") || {
  echo "$out" >&2
  echo "run.sh: the suite cannot be installed" >&2
  exit 1
}
if ! printf '%s\n' "$out" | grep -q '^JAR 900 id='; then
  echo "$out" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  fifo=$root/.ready
  mkfifo "$fifo"
  # Held open for reading and writing, so the server's later output never
  # meets a closed pipe.
  exec 3<>"$fifo"
  "$ce" serve "$root" --display sdl --foreground >&3 &
  server=$!
  read -r ready <&3
  if [ "$ready" != ready ]; then
    echo "run.sh: the device window cannot be shown: $ready" >&2
    exit 1
  fi
  "$ce" run "$root" '\Program Files\Vostel\Vostel_AMS.exe' '' >/dev/null
  wait "$server"
  exit 0
fi

"$ce" serve "$root" >/dev/null
"$ce" run "$root" '\Program Files\Vostel\Vostel_AMS.exe' '' >/dev/null
status=0
if ! "$ce" wait "$root" --foreground --class Dialog --title Java --timeout 30000 >/dev/null; then
  echo "run.sh: the list did not come to the screen" >&2
  "$ce" log "$root" --debug >&2 || true
  status=1
else
  # Still, or the settle time over: the picture is taken either way.
  "$ce" wait "$root" --still 1000 --timeout 5000 >/dev/null 2>&1 || true
  if "$ce" screenshot "$root" "$shot"; then
    echo "$shot"
  else
    status=1
  fi
fi
"$ce" stop "$root" >/dev/null 2>&1 || true
exit $status
