#!/usr/bin/env bash
# with-wine.sh PROGRAM.exe [ARG...]: runs a Windows program under Wine in the
# build's own prefix (build-windows/wine beside the build tree), quietly.
# with-wine.sh --prepare makes or updates that prefix first.
# The variables it sets are those of every Wine case (wine-test.sh sources
# this file with WINE_SETUP_ONLY=1).
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$(cd "$here/../.." && pwd)/build-windows/wine}
# No debugger popping up, no Gecko or Mono to install, no messages of Wine's own.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# Box-free errors: a message box would wait for a click no one gives.
export QB_NO_MESSAGE_BOX=1
export LC_ALL=C.UTF-8
if [ "${WINE_SETUP_ONLY:-0}" = 1 ]; then
    return 0
fi
set -euo pipefail
if [ "${1:-}" = --prepare ]; then
    mkdir -p "$WINEPREFIX"
    # wineboot waits for the prefix to be ready; bounded all the same.
    timeout 150 wine wineboot -u >/dev/null 2>&1 || { echo "with-wine: the prefix $WINEPREFIX could not be made" >&2; exit 1; }
    timeout 30 wineserver -w || true
    echo "with-wine: prefix $WINEPREFIX ready"
    exit 0
fi
exec timeout 280 wine "$@"
