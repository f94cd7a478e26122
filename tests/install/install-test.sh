#!/usr/bin/env bash
# The program as a user gets it: started from / out of the build tree, out of
# an installed copy, and out of the tree of its Debian package, it must find
# its data set on its own. Needs no root: nothing is installed system-wide.
#   install-test.sh CASE BUILD_DIR [X_WINDOW]
# Every wait is bounded, so a program that hangs fails the case instead.
set -uo pipefail
case_name=$1
build_dir=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

fail() {
    echo "FAIL: $*"
    for output in "$work"/out "$work"/err; do
        [ -s "$output" ] && { echo "--- $(basename "$output"):"; cat "$output"; }
    done
    exit 1
}

# runs_with_data PROGRAM DATA_DIR: started from /, the program changes to
# DATA_DIR, loads its font and music without a complaint, keeps running until
# signalled and then ends with status 0.
runs_with_data() {
    local program=$1 expected pid cwd tries status
    expected=$(cd "$2" && pwd -P) || fail "no data directory $2"
    (cd / && exec "$program" >"$work/out" 2>"$work/err") &
    pid=$!
    for ((tries = 300; tries > 0; tries--)); do
        cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null) || break
        [ "$cwd" = "$expected" ] && break
        sleep 0.1
    done
    [ "${cwd:-}" = "$expected" ] || fail "$program runs in \"${cwd:-(ended)}\", expected \"$expected\""
    # The font and the music load on the main thread before the refresh timer
    # starts; any complaint about them shows within these seconds.
    sleep 2
    kill -0 $pid 2>/dev/null || fail "$program ended on its own"
    kill -TERM $pid
    for ((tries = 150; tries > 0; tries--)); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        kill -KILL $pid
        fail "$program did not end after SIGTERM"
    fi
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "$program: exit status $status after SIGTERM"
    ! grep -q "cannot load" "$work/err" || fail "$program could not load its data"
    ! grep -q "Can't find music file" "$work/err" || fail "$program found no music"
    [ ! -s "$work/err" ] || fail "$program complained"
}

# expect_files ROOT FILE...: every file is there and not empty.
expect_files() {
    local root=$1 file
    shift
    for file in "$@"; do
        [ -s "$root/$file" ] || fail "no $file in $root"
    done
}

installed_files=(
    bin/quillbright
    share/quillbright/images/fonts.png
    share/quillbright/images/intro/title.png
    share/quillbright/images/intro/vorkel/frame-05.png
    share/quillbright/music/vorkel.mod
    share/applications/quillbright.desktop
    share/man/man6/quillbright.6.gz
)
for side in 16 22 24 32 48 64 128; do
    installed_files+=("share/icons/hicolor/${side}x$side/apps/quillbright.png")
done

case $case_name in
build_tree)
    runs_with_data "$build_dir/quillbright" "$build_dir/data"
    ;;
installed)
    prefix=$work/prefix
    cmake --install "$build_dir" --prefix "$prefix" >"$work/out" 2>"$work/err" || fail "cmake --install failed"
    expect_files "$prefix" "${installed_files[@]}"
    [ -x "$prefix/bin/quillbright" ] || fail "the installed program is not executable"
    [ ! -e "$prefix/share/quillbright/.make-assets-stamp" ] || fail "the build's stamp was installed"
    desktop-file-validate "$prefix/share/applications/quillbright.desktop" >"$work/out" 2>&1 \
        || fail "desktop-file-validate rejects the desktop entry"
    grep -qx 'Exec=quillbright' "$prefix/share/applications/quillbright.desktop" || fail "the entry does not start quillbright"
    grep -qx 'Icon=quillbright' "$prefix/share/applications/quillbright.desktop" || fail "the entry names no icon"
    page=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/quillbright.6.gz" 2>"$work/err") \
        || fail "man cannot render the page"
    [ ! -s "$work/err" ] || fail "man warns about the page"
    grep -q '^NAME' <<<"$page" && grep -Eq '^ +quillbright +- ' <<<"$page" && grep -q 'QUILLBRIGHT(6)' <<<"$page" \
        || fail "the page has no name section: $page"
    runs_with_data "$prefix/bin/quillbright" "$prefix/share/quillbright"
    ;;
package)
    cpack --config "$build_dir/CPackConfig.cmake" -B "$work/package" >"$work/out" 2>"$work/err" || fail "cpack failed"
    debs=("$work"/package/quillbright_*_amd64.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single quillbright_*_amd64.deb"
    deb=${debs[0]}
    field() { dpkg-deb --field "$deb" "$1"; }
    [ "$(field Package)" = quillbright ] || fail "Package is \"$(field Package)\""
    [ "$(field Section)" = games ] || fail "Section is \"$(field Section)\", expected games"
    [ "$(field Architecture)" = amd64 ] || fail "Architecture is \"$(field Architecture)\""
    depends=$(field Depends)
    # Computed from the linked libraries: the SDL 1.2 library that classic SDL
    # and the compatibility layer's shim both provide, SDL_image, zlib.
    for library in libsdl1.2debian libsdl-image1.2 zlib1g libdeflate0 libc6; do
        grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    ! grep -q 'sdl1.2-compat' <<<"$depends" || fail "Depends ties the package to one SDL flavour: $depends"
    description=$(field Description)
    [ "$(head -n1 <<<"$description")" != "" ] && [ "$(wc -l <<<"$description")" -ge 3 ] \
        || fail "no synopsis and long description: $description"
    dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
    for file in "${installed_files[@]}"; do
        grep -qx "usr/$file" "$work/contents" || fail "the package lacks /usr/$file"
    done
    ! grep -q 'make-assets-stamp' "$work/contents" || fail "the package holds the build's stamp"
    dpkg-deb --contents "$deb" | awk '$2 != "root/root" {print; bad=1} END {exit bad}' >"$work/err" \
        || fail "files not owned by root in the package"
    dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
    runs_with_data "$work/root/usr/bin/quillbright" "$work/root/usr/share/quillbright"
    ;;
scaled_window)
    # The compatibility layer scales the window the way script/run --scale 2
    # asks it to; the program's own 704 x 480 picture is only enlarged.
    compat_dir=/usr/lib/x86_64-linux-gnu/sdl12-compat
    [ -e "$compat_dir/libSDL-1.2.so.0" ] || { echo "SKIP: no SDL 1.2 compatibility layer"; exit 77; }
    # What the layer's drivers leave behind at exit is not the program's.
    export LSAN_OPTIONS=detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
    (cd "$build_dir/data" && LD_LIBRARY_PATH=$compat_dir SDL12COMPAT_WINDOW_SCALING=2 SDL_VIDEODRIVER=x11 \
        exec ../quillbright >"$work/out" 2>"$work/err") &
    pid=$!
    geometry=$("$3" wait "Quillbright Remake by KROMB" 30) || { kill -KILL $pid; fail "no window"; }
    kill -TERM $pid
    wait $pid || fail "exit status $? after SIGTERM"
    [ "$geometry" = "1408x960 " ] || fail "the scaled window is \"$geometry\", expected 1408x960"
    ;;
*)
    echo "install-test.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
