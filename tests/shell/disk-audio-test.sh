#!/usr/bin/env bash
# End-to-end: what the running program sends to the audio device equals what
# the offline renderer makes of the same module, byte for byte.
#   disk-audio-test.sh PROGRAM MODRENDER DATA_DIR
# The program runs headless in DATA_DIR with the multimedia layer's disk
# audio driver (no delay between buffers), until its output holds the whole
# song; SIGTERM then ends it through the quit event with status 0. Before the
# player's hook is installed the mixer sends silent buffers; from the first
# buffer with sound on, the two outputs must agree for the whole song.
set -uo pipefail
program=$1
modrender=$2
data_dir=$3
module=music/vorkel.mod
buffer=2048

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    [ -f "$work/stderr" ] && { echo "--- program stderr:"; cat "$work/stderr"; }
    exit 1
}

cd "$data_dir"
[ -f "$module" ] || fail "no $module in $data_dir"

"$modrender" "$module" "$work/offline.wav" || fail "modrender could not render $module"
# The WAV holds unsigned bytes after a 44-byte header; the device gets signed
# ones: flip the top bit of every byte.
tail -c +45 "$work/offline.wav" | LC_ALL=C tr '\000-\377' '\200-\377\000-\177' >"$work/offline.raw"
song_bytes=$(stat -c %s "$work/offline.raw")
[ "$song_bytes" -ge $((10 * 22050)) ] || fail "the song is shorter than 10 s ($song_bytes bytes)"

# Leading silent buffers: everything before the buffer of the first non-zero byte.
first_sound() {
    local at
    at=$(LC_ALL=C cmp "$1" /dev/zero 2>/dev/null | sed -n 's/.*differ: [a-z]* \([0-9]*\).*/\1/p')
    [ -n "$at" ] || { echo -1; return; }
    echo $(( (at - 1) / buffer * buffer ))
}
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" SDL_DISKAUDIODELAY=0 \
    "$program" 2>"$work/stderr" >/dev/null &
pid=$!
# Until the device holds the whole song after its first buffer with sound,
# however long the start (and the silence before the hook) took.
have_song() {
    local size start
    size=$(stat -c %s "$work/device.raw" 2>/dev/null || echo 0)
    [ "$size" -gt 0 ] || return 1
    start=$(first_sound "$work/device.raw")
    [ "$start" -ge 0 ] && [ "$size" -ge $((start + song_bytes + 16 * buffer)) ]
}
for _ in $(seq 1200); do
    have_song && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
done
kill -0 $pid 2>/dev/null || fail "the program ended on its own"
kill -TERM $pid
for _ in $(seq 150); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 $pid 2>/dev/null; then
    kill -KILL $pid
    fail "the program did not end after SIGTERM"
fi
wait $pid
status=$?
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
have_song || fail "the device got less than the whole song"

device_start=$(first_sound "$work/device.raw")
offline_start=$(first_sound "$work/offline.raw")
[ "$device_start" -ge 0 ] || fail "the device got only silence"
[ "$offline_start" -ge 0 ] || fail "the offline render is silent"
span=$((song_bytes - offline_start))
tail -c +$((device_start + 1)) "$work/device.raw" | head -c "$span" >"$work/device.song"
tail -c +$((offline_start + 1)) "$work/offline.raw" >"$work/offline.song"
cmp "$work/device.song" "$work/offline.song" || fail "the device output differs from the offline render"
echo "PASS: disk_audio ($((span / 22050)) s of the song equal, $((device_start / buffer)) silent buffers before it)"
