#!/usr/bin/env bash
# wine-suite.sh SUITE.exe [EXCLUDED_PATTERN...]: runs every case of a
# GoogleTest suite under Wine, each in a process of its own as CTest runs the
# native suites (the call stack's thread numbering is process-wide, so cases
# must not see each other's threads), several at a time, each bounded.
# Cases matching an excluded pattern (gtest filter syntax) are left out and
# counted as skipped. Ends with "N passed, N failed, N skipped".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
suite=$1
shift
excluded=$(IFS=:; echo "$*")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/with-wine.sh" "$suite" --gtest_list_tests >"$work/list" 2>&1 \
    || { cat "$work/list"; echo "wine-suite: $suite could not list its cases"; exit 1; }
# "Suite." lines, then "  case" lines (comments after "#" dropped).
awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' "$work/list" | tr -d '\r' >"$work/all"
all=$(wc -l <"$work/all")
"$here/with-wine.sh" "$suite" --gtest_list_tests --gtest_filter="-$excluded" 2>/dev/null | tr -d '\r' \
    | awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' >"$work/cases"
skipped=$((all - $(wc -l <"$work/cases")))

run_case() {
    local name=$1 log
    log=$work/$(echo "$name" | tr '/' '_').log
    if timeout 120 "$here/with-wine.sh" "$suite" --gtest_filter="$name" >"$log" 2>&1; then
        rm -f "$log"
    else
        echo "$name" >>"$work/failed"
    fi
}
export -f run_case
export here suite work
jobs=$(nproc)
[ "$jobs" -le 8 ] || jobs=8
xargs -a "$work/cases" -d '\n' -P "$jobs" -I{} bash -c 'run_case "$1"' _ {}

failed=0
if [ -s "$work/failed" ]; then
    failed=$(wc -l <"$work/failed")
    while IFS= read -r name; do
        echo "=== FAILED: $name"
        cat "$work/$(echo "$name" | tr '/' '_').log"
    done <"$work/failed"
fi
passed=$(($(wc -l <"$work/cases") - failed))
echo "$(basename "$suite"): $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
