# Sourced by the end-to-end test scripts.
# wait_exit PID SECONDS: waits for the process to end, sets $status to its exit
# status; after SECONDS it kills the process and calls the script's fail.
wait_exit() {
    local pid=$1 tries=$(($2 * 10))
    while kill -0 "$pid" 2>/dev/null && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        fail "the program did not end"
    fi
    status=0
    wait "$pid" || status=$?
}

# wait_signals_blocked PID SECONDS: waits until the process blocks SIGTERM,
# which the program does before anything else, so that a SIGTERM sent then
# reaches its orderly end and not the default action; calls fail after SECONDS.
wait_signals_blocked() {
    local pid=$1 tries=$(($2 * 10)) blocked
    while [ $tries -gt 0 ]; do
        blocked=$(awk '/^SigBlk:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) || blocked=
        # SIGTERM is signal 15: bit 14 of the mask.
        [ -n "$blocked" ] && (( (16#$blocked >> 14) & 1 )) && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended before it blocked SIGTERM"
        sleep 0.1
        tries=$((tries - 1))
    done
    fail "the program did not block SIGTERM within $2 s"
}
