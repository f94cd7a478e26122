#!/usr/bin/env bash
# end-after-error.sh ENDING PROGRAM X_WINDOW: starts the program in the
# working directory (a data set), in a window on the display of DISPLAY
# (with-xvfb.sh gives it one), waits for its first "** Error: " line, then
# ends it by ENDING: "close", the window manager's close request, or "term",
# SIGTERM. Exits with the program's status; 100 and above when the run went
# otherwise (no window, no error line, no end), saying why. FLAVOUR=compat
# runs it on the SDL 1.2 compatibility layer. Every wait is bounded.
set -uo pipefail
ending=$1
program=$2
x_window=$3
here=$(cd "$(dirname "$0")" && pwd)
caption="Quillbright Remake by KROMB"
if [ "${FLAVOUR:-classic}" = compat ]; then
    export LD_LIBRARY_PATH=/usr/lib/x86_64-linux-gnu/sdl12-compat${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    export LSAN_OPTIONS=detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
fi
stderr_file=$(mktemp)
trap 'rm -f "$stderr_file"' EXIT

fail() {
    echo "end-after-error: $*"
    echo "--- program stderr:"
    cat "$stderr_file"
    exit 100
}
source "$here/../support/wait-exit.sh"

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy "$program" 2>"$stderr_file" &
pid=$!
"$x_window" wait "$caption" 30 >/dev/null || fail "no window captioned \"$caption\""
for _ in $(seq 300); do
    grep -q '\*\* Error: ' "$stderr_file" && break
    kill -0 $pid 2>/dev/null || fail "the program ended before its error"
    sleep 0.1
done
grep -q '\*\* Error: ' "$stderr_file" || fail "no error line within 30 s"
case $ending in
close) "$x_window" close "$caption" || fail "could not send the close request" ;;
term) kill -TERM $pid ;;
*) fail "unknown ending $ending" ;;
esac
wait_exit $pid 15
cat "$stderr_file" >&2
exit $status
