#!/usr/bin/env bash
# End-to-end tests of the program as a user starts it.
#   shell-test.sh CASE PROGRAM X_WINDOW DATA_DIR STUCK_DISPLAY
# FLAVOUR=compat runs the same binary on the SDL 1.2 compatibility layer;
# SIGNAL names the signal a case about signals sends (TERM, INT, HUP).
# Every wait is bounded, so a program that hangs fails the case instead.
set -uo pipefail
case_name=$1
program=$2
x_window=$3
data_dir=$4
stuck_display=$5
here=$(cd "$(dirname "$0")" && pwd)
caption="Quillbright Remake by KROMB"

if [ "${FLAVOUR:-classic}" = compat ]; then
    compat_dir=/usr/lib/x86_64-linux-gnu/sdl12-compat
    [ -e "$compat_dir/libSDL-1.2.so.0" ] || { echo "SKIP: no SDL 1.2 compatibility layer"; exit 77; }
    export LD_LIBRARY_PATH=$compat_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    # The layer loads and unloads drivers at run time; what they leave behind
    # has no module name left to suppress. The program's own memory is checked
    # on the classic flavour and by the unit suites.
    export LSAN_OPTIONS=detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
fi
export SDL_AUDIODRIVER=dummy
cd "$data_dir"
stderr_file=$(mktemp)
trap 'rm -f "$stderr_file"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- program stderr:"
    cat "$stderr_file"
    exit 1
}

source "$here/../support/wait-exit.sh"

expect_window() {
    local geometry expected="704x480 Quillbright" tries=0
    # The compatibility layer keeps the icon caption to itself: its window has none.
    [ "${FLAVOUR:-classic}" = compat ] && expected="704x480 "
    geometry=$("$x_window" wait "$caption" 30) || fail "no window captioned \"$caption\""
    # The caption and the icon name are two properties, set one after the
    # other: a busy machine may show the window between the two.
    while [ "$geometry" != "$expected" ] && [ $tries -lt 50 ]; do
        sleep 0.1
        geometry=$("$x_window" wait "$caption" 30) || fail "no window captioned \"$caption\""
        tries=$((tries + 1))
    done
    [ "$geometry" = "$expected" ] || fail "window is \"$geometry\", expected \"$expected\""
}

# copy_data_set: a copy of the data set in a directory of its own (links to
# its files, which the case may then replace), made the working directory.
copy_data_set() {
    data_copy=$(mktemp -d)
    trap 'rm -f "$stderr_file"; rm -rf "$data_copy"' EXIT
    cp -rs "$(pwd)/." "$data_copy/" || fail "could not copy the data set"
    cd "$data_copy"
}

# program_alone: a copy of the program in a directory of its own inside the
# data copy, with no data set beside it, so that a file missing from the
# working directory is not found in the build's own data set instead.
program_alone() {
    mkdir "$data_copy/alone" && cp "$program" "$data_copy/alone/" || fail "could not copy the program"
    program=$data_copy/alone/$(basename "$program")
}

# start_on_stuck_display: the program started ($pid) on a display that takes
# the connection and never answers ($display), once it has connected.
start_on_stuck_display() {
    helper_out=$(mktemp)
    trap 'kill "$helper" 2>/dev/null; wait "$helper" 2>/dev/null; rm -f "$stderr_file" "$helper_out"' EXIT
    "$stuck_display" 90 >"$helper_out" &
    helper=$!
    for _ in $(seq 100); do [ -s "$helper_out" ] && break; sleep 0.1; done
    display=$(head -n1 "$helper_out")
    [ -n "$display" ] || fail "the stuck display did not start"
    DISPLAY=:$display env -u SDL_VIDEODRIVER "$program" 2>"$stderr_file" &
    pid=$!
    for _ in $(seq 300); do grep -q connected "$helper_out" && break; sleep 0.1; done
    grep -q connected "$helper_out" || fail "the program did not connect to the display"
    sleep 0.5
}

case $case_name in
window_close)
    # Arguments are not read: they change nothing.
    SDL_VIDEODRIVER=x11 "$program" --skip -v extra 2>"$stderr_file" &
    pid=$!
    expect_window
    "$x_window" close "$caption" || fail "could not send the close request"
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after closing the window"
    ;;
sigterm)
    SDL_VIDEODRIVER=x11 "$program" 2>"$stderr_file" &
    pid=$!
    expect_window
    kill -TERM $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIGTERM"
    ;;
sigint_in_background)
    # A background child of a non-interactive shell starts with SIGINT ignored.
    (trap '' INT; SDL_VIDEODRIVER=x11 exec "$program" 2>"$stderr_file") &
    pid=$!
    expect_window
    kill -INT $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIGINT"
    ;;
sigterm_headless)
    # Named, a driver that shows no window is taken, with no display at all.
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy "$program" 2>"$stderr_file" &
    pid=$!
    wait_signals_blocked $pid 30
    # Without a window to close it runs on: still there seconds later.
    sleep 2
    kill -0 $pid 2>/dev/null || fail "the program ended on its own"
    kill -TERM $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIGTERM"
    ;;
sighup)
    # The terminal that started the program went away.
    SDL_VIDEODRIVER=x11 "$program" 2>"$stderr_file" &
    pid=$!
    expect_window
    kill -HUP $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIGHUP"
    ;;
sighup_ignored_from_the_start)
    # Started as nohup starts it: the program outlives its terminal.
    (trap '' HUP; SDL_VIDEODRIVER=x11 exec "$program" 2>"$stderr_file") &
    pid=$!
    expect_window
    kill -HUP $pid
    sleep 1
    kill -0 $pid 2>/dev/null || fail "the program ended on SIGHUP, which it was started with ignored"
    kill -TERM $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIGTERM"
    ;;
closed_streams)
    # The font sheet is missing, so an error is reported at start; with the
    # standard streams closed it must not go into the display connection.
    copy_data_set
    rm images/fonts.png
    program_alone
    SDL_VIDEODRIVER=x11 "$program" >&- 2>&- &
    wait_exit $! 15
    [ $status -eq 1 ] || fail "exit status $status after the error with the standard streams closed, expected 1"
    ;;
pipe_as_font_sheet)
    # A named pipe nobody writes to, where the first picture is read.
    copy_data_set
    rm images/fonts.png
    mkfifo images/fonts.png
    SDL_VIDEODRIVER=dummy "$program" 2>"$stderr_file" &
    wait_exit $! 15
    [ $status -eq 1 ] || fail "exit status $status after the error, expected 1"
    grep -q 'Error: (ImageFrame)::load: cannot load "images/fonts.png"$' "$stderr_file" \
        || fail "no \"cannot load\" error for the pipe"
    ;;
no_sound_device)
    # A sound output that cannot open: the disk driver, writing into a
    # folder that does not exist.
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/quillbright.raw \
        "$program" 2>"$stderr_file" &
    wait_exit $! 15
    [ $status -eq 1 ] || fail "exit status $status without a sound device, expected 1"
    grep -q 'Error: (AudioProperties)::startAudio: Unable to open sound device$' "$stderr_file" \
        || fail "no \"Unable to open sound device\" error"
    ;;
window_icon)
    # Set before the window opens, as the layer needs it: the window manager
    # sees it from the start.
    SDL_VIDEODRIVER=x11 "$program" 2>"$stderr_file" &
    pid=$!
    expect_window
    icon=$("$x_window" icon "$caption") || fail "could not read the window's icon"
    [ "$icon" = "64x64" ] || fail "the window's icon is \"$icon\", expected 64x64"
    kill -TERM $pid
    wait_exit $pid 15
    ;;
window_icon_missing)
    # A data set without the icon: the window opens without one, silently.
    copy_data_set
    rm images/icon.png
    SDL_VIDEODRIVER=x11 "$program" 2>"$stderr_file" &
    pid=$!
    expect_window
    icon=$("$x_window" icon "$caption") || fail "could not read the window's icon"
    [ "$icon" = none ] || fail "the window has an icon \"$icon\" though the data set has none"
    sleep 1
    kill -0 $pid 2>/dev/null || fail "the program ended without its icon"
    kill -TERM $pid
    wait_exit $pid 15
    # No error and no warning (a sanitizer build adds its own summary).
    ! grep -q '\*\* ' "$stderr_file" || fail "the program complained"
    ;;
no_video)
    DISPLAY=:99999 SDL_VIDEODRIVER=x11 "$program" 2>"$stderr_file" &
    wait_exit $! 15
    [ $status -eq 1 ] || fail "exit status $status without a display, expected 1"
    grep -q '^Unable to initialize SDL: .' "$stderr_file" || fail "no \"Unable to initialize SDL: \" message"
    ;;
no_display | no_display_nor_terminal)
    # Left to choose, the layer would draw the intro as text in the terminal
    # (where Ctrl-C no longer reaches it; without TERM it ends with its own
    # "Error opening terminal") or run it offscreen: the program says that
    # there is no display instead.
    terminal=(TERM=xterm)
    [ "$case_name" = no_display_nor_terminal ] && terminal=(-u TERM)
    stdout_file=$(mktemp)
    trap 'rm -f "$stderr_file" "$stdout_file"' EXIT
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "${terminal[@]}" "$program" >"$stdout_file" 2>"$stderr_file" &
    wait_exit $! 15
    [ $status -eq 1 ] || fail "exit status $status without a display, expected 1"
    grep -Eq '^([0-9]+: )?\*\* Error: \(NativeShell\)::startMultimedia: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set$' \
        "$stderr_file" || fail "no \"no display\" error"
    [ ! -s "$stdout_file" ] || fail "the program wrote into its output (the terminal): $(head -c 200 "$stdout_file" | od -c | head -3)"
    ;;
stuck_display_socket)
    # A display that takes the connection and never answers it: the start-up
    # waits in the layer's connection; the signal still ends the program.
    start_on_stuck_display
    kill -"$SIGNAL" $pid
    wait_exit $pid 15
    [ $status -eq 0 ] || fail "exit status $status after SIG$SIGNAL at start-up, expected 0"
    ;;
stuck_display_unattended)
    # Nobody there to send a signal: the program says that it waits, then
    # gives up with an error.
    start_on_stuck_display
    wait_exit $pid 45
    [ $status -eq 1 ] || fail "exit status $status after the display did not answer, expected 1"
    error=$(grep -E '^([0-9]+: )?\*\* ' "$stderr_file" | sed -E 's/^[0-9]+: //')
    expected="** Warning: (NativeShell)::startMultimedia: the display \":$display\" has not answered in 5 s; the program gives up after 30 s
** Error: (NativeShell)::startMultimedia: the display \":$display\" did not answer within 30 s"
    [ "${error%%$'\n'\*\* Error: (NativeShell): *}" = "$expected" ] || fail "the lines were not those expected:
$expected"
    ;;
stopped_display)
    # The X server stopped (SIGSTOP) before the program starts: its socket
    # still takes the connection, the answer never comes.
    kill -STOP "$XVFB_PID"
    env -u SDL_VIDEODRIVER "$program" 2>"$stderr_file" &
    pid=$!
    wait_signals_blocked $pid 30
    sleep 1
    kill -"$SIGNAL" $pid
    wait_exit $pid 15
    kill -CONT "$XVFB_PID"
    [ $status -eq 0 ] || fail "exit status $status after SIG$SIGNAL at start-up, expected 0"
    ;;
stopped_display_while_running)
    # The X server stopped once the window is open: the ticks and the end of
    # the process wait on it.
    env -u SDL_VIDEODRIVER "$program" 2>"$stderr_file" &
    pid=$!
    expect_window
    sleep 1
    kill -STOP "$XVFB_PID"
    sleep 0.5
    kill -"$SIGNAL" $pid
    wait_exit $pid 15
    kill -CONT "$XVFB_PID"
    [ $status -eq 0 ] || fail "exit status $status after SIG$SIGNAL with the display stopped, expected 0"
    ;;
*)
    echo "shell-test.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name (${FLAVOUR:-classic})"
