#!/usr/bin/env bash
# The Windows programs run under Wine as a Windows user runs them, against
# the native build's programs.
#   wine-test.sh CASE WINDOWS_BUILD NATIVE_BUILD
# WINDOWS_BUILD holds quillbright.exe and tools/, NATIVE_BUILD the data set
# (data/), the native capture tool, modrender, mod-bench, x-window and
# pcm-check. The window cases run under a private Xvfb (with-xvfb.sh). Every
# wait is bounded, so a program that hangs fails the case instead.
set -uo pipefail
case_name=$1
windows=$2
native=$3
here=$(cd "$(dirname "$0")" && pwd)
# Wine's desktop belongs to the display of the first program of a prefix:
# the cases with a window have a prefix of their own, one case at a time
# (CTest's lock), each waiting for the last one's Wine to end first.
windowed=no
case $case_name in
frames | modrender | ctrl_c) ;;
*) windowed=yes ;;
esac
if [ $windowed = yes ]; then
    WINEPREFIX=$(cd "$here/../.." && pwd)/build-windows/wine-display
    export WINEPREFIX
fi
WINE_SETUP_ONLY=1 source "$here/with-wine.sh"
[ $windowed = yes ] && { timeout 30 wineserver -w || true; }
source "$here/../support/wait-exit.sh"
caption="Quillbright Remake by KROMB"
x_window=$native/tests/shell/x-window
data=$native/data
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
finish() {
    [ $windowed = yes ] && { timeout 20 wineserver -k 2>/dev/null; timeout 20 wineserver -w || true; }
    rm -rf "$work"
}
trap finish EXIT

fail() {
    echo "FAIL: $*"
    [ -s "$work/stderr" ] && { echo "--- program stderr:"; cat "$work/stderr"; }
    exit 1
}
# The Windows name of a path of this machine (Wine's drive Z: is its root).
windows_path() { echo "Z:${1//\//\\}"; }
# Runs a Windows program in the background: $pid.
start() {
    timeout 120 wine "$@" 2>"$work/stderr" >"$work/stdout" &
    pid=$!
}
expect_window() {
    local geometry
    geometry=$("$x_window" wait "$caption" 60) || fail "no window captioned \"$caption\""
    [ "${geometry%% *}" = 704x480 ] || fail "the window is \"$geometry\", not 704x480"
}
close_window() {
    "$x_window" close "$caption" || fail "could not send the close request"
    wait_exit $pid 30
}
# modrender's samples of a module as the device gets them: signed bytes.
signed_samples() { tail -c +45 "$1" | LC_ALL=C tr '\000-\377' '\200-\377\000-\177'; }

case $case_name in
frames)
    # Every tick of the whole intro, played through once.
    (cd "$data" && "$native/tools/quillbright-capture" --every 1 "$work/linux" >/dev/null 2>&1) \
        || fail "the Linux capture tool failed"
    (cd "$data" && timeout 280 wine "$windows/tools/quillbright-capture.exe" --every 1 "$(windows_path "$work/windows")" \
        2>"$work/stderr") || fail "the Windows capture tool failed"
    linux_count=$(ls "$work/linux" | wc -l)
    windows_count=$(ls "$work/windows" | wc -l)
    [ "$linux_count" -gt 500 ] || fail "only $linux_count frames from the Linux tool"
    [ "$windows_count" = "$linux_count" ] || fail "$windows_count frames under Wine, $linux_count on Linux"
    diff -r -q "$work/linux" "$work/windows" || fail "frames differ"
    echo "PASS: frames ($windows_count ticks, every frame equal byte for byte)"
    ;;
modrender)
    "$native/bench/mod-bench" --stress-out "$work/stress.mod" >/dev/null || fail "mod-bench wrote no stress module"
    for module in "$data/music/vorkel.mod" "$work/stress.mod"; do
        name=$(basename "$module" .mod)
        "$native/tools/modrender" "$module" "$work/$name-linux.wav" || fail "modrender failed on $name"
        timeout 120 wine "$windows/tools/modrender.exe" "$(windows_path "$module")" \
            "$(windows_path "$work/$name-windows.wav")" 2>"$work/stderr" || fail "modrender.exe failed on $name"
        cmp "$work/$name-linux.wav" "$work/$name-windows.wav" || fail "the WAV of $name differs"
        echo "PASS: modrender $name ($(stat -c %s "$work/$name-windows.wav") bytes equal)"
    done
    ;;
disk_audio)
    # The disk driver writes the samples the program hands it, with no delay.
    "$native/tools/modrender" "$data/music/vorkel.mod" "$work/offline.wav" || fail "modrender failed"
    signed_samples "$work/offline.wav" >"$work/offline.raw"
    song_bytes=$(stat -c %s "$work/offline.raw")
    cd "$data"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$(windows_path "$work/device.raw")" SDL_DISKAUDIODELAY=0 \
        start "$windows/quillbright.exe"
    expect_window
    for _ in $(seq 600); do
        [ "$(stat -c %s "$work/device.raw" 2>/dev/null || echo 0)" -ge $((2 * song_bytes + 65536)) ] && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    close_window
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
    # From the first buffer with sound on, the device got the whole song.
    first() { LC_ALL=C cmp "$1" /dev/zero 2>/dev/null | sed -n 's/.*differ: [a-z]* \([0-9]*\).*/\1/p'; }
    device_start=$(first "$work/device.raw")
    offline_start=$(first "$work/offline.raw")
    [ -n "$device_start" ] && [ -n "$offline_start" ] || fail "no sound reached the device"
    span=$((song_bytes - offline_start + 1))
    tail -c +"$device_start" "$work/device.raw" | head -c "$span" >"$work/device.song"
    tail -c +"$offline_start" "$work/offline.raw" >"$work/offline.song"
    cmp "$work/device.song" "$work/offline.song" || fail "the device's samples differ from modrender's"
    echo "PASS: disk_audio ($((span / 22050)) s of the song equal to modrender's)"
    ;;
dsound | waveout)
    # Wine's own sound path, to an ALSA device of the case's own that
    # records what it is sent: the machine's and the user's settings stay out.
    cat >"$work/asound.conf" <<EOF
pcm.!default { type plug; slave { pcm "recorded"; format S16_LE; rate 22050; channels 1 } }
pcm.recorded { type file; slave.pcm "discarded"; file "$work/device.raw"; format "raw" }
pcm.discarded { type null }
EOF
    "$native/tools/modrender" "$data/music/vorkel.mod" "$work/offline.wav" || fail "modrender failed"
    cd "$data"
    ALSA_CONFIG_PATH=$work/asound.conf SDL_AUDIODRIVER=$case_name start "$windows/quillbright.exe"
    expect_window
    for _ in $(seq 300); do
        [ "$(stat -c %s "$work/device.raw" 2>/dev/null || echo 0)" -ge $((10 * 44100)) ] && break
        sleep 0.1
    done
    close_window
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
    grep -q 'Error' "$work/stderr" && fail "the program reported an error"
    "$native/tests/windows/pcm-check" "$work/device.raw" "$work/offline.wav" || fail "the $case_name output is not the music"
    echo "PASS: $case_name plays signed samples right"
    ;;
window_close)
    cd "$data"
    start "$windows/quillbright.exe" --skip -v extra
    expect_window
    close_window
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window"
    echo "PASS: window_close"
    ;;
missing_font | message_box)
    cp -r "$data/." "$work/data"
    rm "$work/data/images/fonts.png"
    mkdir "$work/alone" && cp "$windows/quillbright.exe" "$work/alone/"
    cd "$work/data"
    [ "$case_name" = message_box ] && unset QB_NO_MESSAGE_BOX
    start "$work/alone/quillbright.exe"
    if [ "$case_name" = message_box ]; then
        "$x_window" wait Quillbright 60 >/dev/null || fail "no message box"
        "$x_window" close Quillbright || fail "could not close the message box"
    fi
    wait_exit $pid 60
    [ "$status" -eq 1 ] || fail "exit status $status, not 1"
    expected='** Error: (ImageFrame)::load: cannot load "images/fonts.png"'
    grep -qF "$expected" "$work/stderr" || fail "no line \"$expected\""
    echo "PASS: $case_name"
    ;;
unicode_folder)
    # The program and its data set in a folder named in three scripts;
    # started from elsewhere, and its data set then found from the working
    # directory by a program elsewhere.
    folder="$WINEPREFIX/drive_c/Spiele/Übung/データ"
    rm -rf "$WINEPREFIX/drive_c/Spiele"
    mkdir -p "$folder" && cp "$windows/quillbright.exe" "$folder/" && cp -r "$data" "$folder/data"
    trap 'finish; rm -rf "$WINEPREFIX/drive_c/Spiele"' EXIT
    cd "$work"
    for run in beside working_directory; do
        if [ $run = beside ]; then
            start 'C:\Spiele\Übung\データ\quillbright.exe'
        else
            cd "$folder/data"
            start "$windows/quillbright.exe"
            cd "$work"
        fi
        expect_window
        sleep 1
        close_window
        [ "$status" -eq 0 ] || fail "$run: exit status $status"
        [ -s "$work/stderr" ] && fail "$run: the program said something"
    done
    echo "PASS: unicode_folder (beside the program and from the working directory)"
    ;;
ctrl_c)
    # A console's Ctrl-C: the tool ends after the tick in hand with 130.
    cd "$data"
    start "$windows/tools/quillbright-capture.exe" --every 1 "$(windows_path "$work/frames")"
    for _ in $(seq 200); do
        [ "$(ls "$work/frames" 2>/dev/null | wc -l)" -ge 5 ] && break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null || fail "the capture tool is not running"
    # Wine turns the signal into the console's Ctrl-C event (timeout passes
    # it on to the program).
    kill -INT $pid
    wait_exit $pid 30
    [ "$status" -eq 130 ] || fail "exit status $status after Ctrl-C, not 130"
    echo "PASS: ctrl_c"
    ;;
*)
    echo "wine-test.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
