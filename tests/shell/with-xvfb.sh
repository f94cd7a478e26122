#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs COMMAND with DISPLAY set to a private Xvfb
# server on a free display number, and stops the server afterwards. The
# server's process id is in XVFB_PID, for a command that stops it for a while
# (SIGSTOP): it is continued before it is ended.
set -euo pipefail
fdfile=$(mktemp)
# -noreset: back-to-back server starts otherwise fail now and then.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1024x768x24 3>"$fdfile" 2>/dev/null &
server=$!
trap 'kill -CONT "$server" 2>/dev/null; kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    kill -0 "$server" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
    sleep 0.1
done
[ -s "$fdfile" ] || { echo "with-xvfb: Xvfb gave no display number" >&2; exit 1; }
DISPLAY=:$(head -n1 "$fdfile") XVFB_PID=$server "$@"
