#!/usr/bin/env bash
# The module engine as the web build compiles it (WebAssembly SIMD), held to
# the native one: the track mixer's differential test run under node, then
# the program's song, mod-bench's stress module and the real modules already
# fetched into the native build (none are fetched here) rendered by modrender
# in both builds, which must write the same bytes.
#   tests/audio/web-engine.sh NATIVE_BUILD WEB_BUILD
# script/test --web runs it after building both.
set -euo pipefail
native=${1:?usage: tests/audio/web-engine.sh NATIVE_BUILD WEB_BUILD}
web=${2:?usage: tests/audio/web-engine.sh NATIVE_BUILD WEB_BUILD}

node --no-experimental-fetch "$web/tests/track-mixer-tests.js"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$native/data/music/vorkel.mod" "$work/song.mod"
"$native/bench/mod-bench" --stress-out "$work/stress.mod" "$work/song.mod" >/dev/null
modules=("$work/song.mod" "$work/stress.mod")
for module in "$native"/real-modules/mods/*; do
    [ -f "$module" ] && modules+=("$module")
done
for module in "${modules[@]}"; do
    name=$(basename "$module")
    "$native/tools/modrender" "$module" "$work/native.wav" >/dev/null
    node --no-experimental-fetch "$web/tools/modrender/modrender.js" "$module" "$work/web.wav" >/dev/null
    if ! cmp "$work/native.wav" "$work/web.wav"; then
        echo "web engine: $name renders other bytes in WebAssembly than natively" >&2
        exit 1
    fi
done
echo "web engine: ${#modules[@]} modules render the same bytes in WebAssembly as natively"
