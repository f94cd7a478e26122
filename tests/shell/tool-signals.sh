#!/usr/bin/env bash
# The capture tool and intro-bench end on SIGINT and SIGTERM with status
# 128 + the signal, in the phase the case names, joining the threads they
# started (a thread left running shows as a sanitizer's status).
#   tool-signals.sh CASE SIGNAL CAPTURE_TOOL INTRO_BENCH DATA_DIR
# Every wait is bounded and waits for something the tool leaves (a frame, a
# thread), so a tool that runs on fails the case instead.
set -uo pipefail
case_name=$1
signal=$2
capture_tool=$3
intro_bench=$4
data_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$data_dir"

fail() {
    echo "FAIL: $*"
    echo "--- tool stderr:"
    cat "$work/err"
    exit 1
}

source "$here/../support/wait-exit.sh"

# wait_until SECONDS TEST...: polls the test until it holds.
wait_until() {
    local tries=$(($1 * 10))
    shift
    until "$@"; do
        kill -0 $pid 2>/dev/null || fail "the tool ended before the signal"
        [ $tries -gt 0 ] || fail "gave up waiting for: $*"
        tries=$((tries - 1))
        sleep 0.1
    done
}

threads_at_least() {
    local tasks=(/proc/$pid/task/*)
    [ ${#tasks[@]} -ge "$1" ]
}

case $case_name in
capture_on_the_text_screen)
    "$capture_tool" --every 1 "$work/out" 2>"$work/err" &
    pid=$!
    wait_until 30 test -e "$work/out/tick-000001.png"
    ;;
capture_while_the_stars_decode)
    # Tick 451 starts the get-ready screen and plans the stars' frames: the
    # worker decodes them (a tenth of a second's work) while that screen
    # plays on. Without the signal the run would go on for minutes.
    "$capture_tool" --ticks 451,100000 "$work/out" 2>"$work/err" &
    pid=$!
    wait_until 60 test -e "$work/out/tick-000451.png"
    ;;
bench_while_the_stars_decode)
    # Short runs one after another: most of each is the worker decoding the
    # stars' frames. Three threads: the main one, the signal watcher and the
    # worker.
    "$intro_bench" --runs 1000000 --stars-ticks 1 >/dev/null 2>"$work/err" &
    pid=$!
    wait_until 30 threads_at_least 3
    ;;
bench_at_real_pace)
    # The layer's timer and audio threads run beside the worker.
    "$intro_bench" --real-pace --stars-seconds 100000 >/dev/null 2>"$work/err" &
    pid=$!
    wait_until 30 threads_at_least 5
    ;;
*)
    echo "tool-signals.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
kill -"$signal" $pid
wait_exit $pid 30
expected=$((128 + $(kill -l "$signal")))
[ $status -eq $expected ] || fail "exit status $status after SIG$signal, expected $expected"
echo "PASS: $case_name $signal"
