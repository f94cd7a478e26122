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
