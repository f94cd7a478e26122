#!/usr/bin/env bash
# The program as a user gets it: started from / out of the build tree, out of
# an installed copy, and out of the tree of its Debian package, it must find
# its data set on its own; what the install and the packages hold, the
# uninstall, lintian's and appstreamcli's verdicts, the Debian texts, and
# that two builds of one commit are the same bytes. Needs no root: nothing is
# installed system-wide.
#   install-test.sh CASE BUILD_DIR [X_WINDOW]
# Every wait is bounded, so a program that hangs fails the case instead.
set -uo pipefail
case_name=$1
build_dir=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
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

source "$source_dir/tests/support/wait-exit.sh"

# runs_with_data PROGRAM DATA_DIR [START_DIR]: started from START_DIR (/
# unless given), the program changes to DATA_DIR, loads its font and music
# without a complaint, keeps running until signalled and then ends with
# status 0.
runs_with_data() {
    local program=$1 start=${3:-/} expected pid cwd tries
    expected=$(cd "$2" && pwd -P) || fail "no data directory $2"
    (cd "$start" && exec "$program" >"$work/out" 2>"$work/err") &
    pid=$!
    for ((tries = 300; tries > 0; tries--)); do
        cwd=$(readlink "/proc/$pid/cwd" 2>/dev/null) || break
        [ "$cwd" = "$expected" ] && break
        sleep 0.1
    done
    [ "${cwd:-}" = "$expected" ] || fail "$program started in $start runs in \"${cwd:-(ended)}\", expected \"$expected\""
    # The font and the music load on the main thread before the refresh timer
    # starts; any complaint about them shows within these seconds.
    sleep 2
    kill -0 $pid 2>/dev/null || fail "$program ended on its own"
    kill -TERM $pid
    wait_exit $pid 15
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

clock=(env)

# needs_checkout: the source packages are made from the commit checked out,
# which a tree unpacked from a release tarball has not.
needs_checkout() {
    git -C "$source_dir" rev-parse --verify -q HEAD >/dev/null 2>&1 || { echo "SKIP: not a git checkout"; exit 77; }
}

# release_source DIR: the source artefacts of the release (the tarball and the
# Debian source package) made in DIR, by script/release --source.
release_source() {
    "${clock[@]}" "$source_dir/script/release" --source --out "$1" >"$work/out" 2>"$work/err" || fail "script/release --source failed"
}

# build_packages SOURCE_DIR BUILD_DIR: the binary packages built by
# dpkg-buildpackage from the source package in SOURCE_DIR, unpacked in
# BUILD_DIR, without the suites (this is one of them); sets $debs and
# $changes. The caller's umask and environment go with it, and its clock:
# both this and release_source run their commands through "${clock[@]}".
build_packages() {
    local dsc
    dsc=$(ls "$1"/quillbright_*.dsc)
    mkdir -p "$2"
    cp "$1"/quillbright_* "$2/"
    (cd "$2" && "${clock[@]}" dpkg-source -x "$(basename "$dsc")" tree >"$work/out" 2>"$work/err") || fail "dpkg-source -x failed"
    (cd "$2/tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" "${clock[@]}" dpkg-buildpackage -us -uc >"$work/out" 2>"$work/err") \
        || fail "dpkg-buildpackage failed"
    debs=("$2"/quillbright_*.deb "$2"/quillbright-data_*_all.deb)
    changes=$(ls "$2"/quillbright_*.changes)
}

# The files of both layouts below the prefix, the program and the data set
# aside; Debian's names them under /usr.
shared_files=(
    share/applications/quillbright.desktop
    share/man/man6/quillbright.6.gz
    share/metainfo/org.example.quillbright.metainfo.xml
)
for side in 16 22 24 32 48 64 128 256; do
    shared_files+=("share/icons/hicolor/${side}x$side/apps/quillbright.png")
done
data_files=(
    quillbright-data
    images/fonts.png
    images/icon.png
    images/intro/title.png
    images/intro/vorkel/frame-05.png
    music/vorkel.mod
)

case $case_name in
build_tree)
    runs_with_data "$build_dir/quillbright" "$build_dir/data"
    ;;
installed)
    # One component's install writes a manifest and a record of its own, so
    # that the build's install_manifest.txt (a user's own install, which the
    # uninstall target reads) stays as it is.
    manifest=$build_dir/install_manifest_Unspecified.txt
    record=$build_dir/install_directories_Unspecified.txt
    rm -f "$record"
    install_into() {
        cmake --install "$build_dir" --component Unspecified --strip --prefix "$1" >"$work/out" 2>"$work/err" \
            || fail "cmake --install failed"
    }
    uninstall() {
        sh "$source_dir/cmake/uninstall.sh" "$manifest" "$record" >"$work/out" 2>"$work/err" \
            || fail "the uninstall failed"
    }
    prefix=$work/new/prefix
    install_into "$prefix"
    expect_files "$prefix" bin/quillbright share/doc/quillbright/LICENSE share/doc/quillbright/NEWS "${shared_files[@]}"
    expect_files "$prefix/share/quillbright" "${data_files[@]}"
    [ -x "$prefix/bin/quillbright" ] || fail "the installed program is not executable"
    file "$prefix/bin/quillbright" | grep -q ', stripped' || fail "the installed program is not stripped"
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
    grep -Eq "^Quillbright [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} +QUILLBRIGHT\(6\)$" <<<"$page" \
        || fail "the page's footer names no version and date: $(tail -n1 <<<"$page")"
    runs_with_data "$prefix/bin/quillbright" "$prefix/share/quillbright"
    # Another program's folder with a picture of that name is not a data set.
    mkdir -p "$work/elsewhere/images"
    cp "$prefix/share/icons/hicolor/32x32/apps/quillbright.png" "$work/elsewhere/images/fonts.png"
    runs_with_data "$prefix/bin/quillbright" "$prefix/share/quillbright" "$work/elsewhere"

    # The uninstall removes every file and the directories the install made,
    # the prefix and its parent included, ...
    uninstall
    [ ! -e "$work/new" ] || fail "the uninstall left $(cd "$work/new" && find . | head -5)"
    # ... and leaves alone directories that were there, with what they hold.
    prefix=$work/shared
    mkdir -p "$prefix/share/applications"
    echo "[Desktop Entry]" >"$prefix/share/applications/other.desktop"
    install_into "$prefix"
    uninstall
    left=$(cd "$prefix" && find . | sort | tr '\n' ' ')
    [ "$left" = ". ./share ./share/applications ./share/applications/other.desktop " ] \
        || fail "after the uninstall the prefix holds: $left"
    [ ! -e "$manifest" ] || fail "the uninstall kept the manifest of what it removed"
    ;;
uninstall)
    # Whatever characters the prefix holds, the uninstall removes the files
    # the install put there and the folders it made once they are empty, and
    # nothing else: a user's file beside installed ones, in every folder the
    # install made, stays with its folder.
    manifest=$build_dir/install_manifest_Unspecified.txt
    record=$build_dir/install_directories_Unspecified.txt
    for name in 'games[1]' 'open[' 'close]' 'star*' 'what?' 'with space' "it's" 'say"hi"'; do
        rm -f "$record"
        top=$work/$name
        cmake --install "$build_dir" --component Unspecified --prefix "$top/pfx" >"$work/out" 2>"$work/err" \
            || fail "cmake --install --prefix \"$top/pfx\" failed"
        expected=$(
            cd "$work" || exit
            find "$name" -type d -print0 | while IFS= read -r -d '' folder; do
                echo "user file" >"$folder/user-file.txt"
                printf '%s\n' "$folder" "$folder/user-file.txt"
            done | LC_ALL=C sort
        )
        uninstall_status=0
        sh "$source_dir/cmake/uninstall.sh" "$manifest" "$record" >"$work/out" 2>"$work/err" \
            || uninstall_status=$?
        left=$(cd "$work" && find "$name" | LC_ALL=C sort)
        [ "$left" = "$expected" ] || fail "prefix \"$top/pfx\": the uninstall (status $uninstall_status) left" \
            "$(diff <(echo "$expected") <(echo "$left"))"
        [ $uninstall_status -eq 0 ] || fail "prefix \"$top/pfx\": the uninstall failed with status $uninstall_status"
        rm -rf "$top"
    done
    ;;
metainfo)
    command -v appstreamcli >/dev/null || { echo "SKIP: no appstreamcli"; exit 77; }
    appstreamcli validate --no-net "$build_dir/packaging/org.example.quillbright.metainfo.xml" >"$work/out" 2>&1 \
        || fail "appstreamcli rejects the metainfo file"
    ;;
package)
    # The binary packages as debhelper builds them, under a umask that lets
    # the group write: every mode in them is the standard one all the same.
    needs_checkout
    command -v dpkg-buildpackage >/dev/null || { echo "SKIP: no dpkg-buildpackage"; exit 77; }
    release_source "$work/release"
    umask 002
    build_packages "$work/release" "$work/build"
    umask 022
    [ ${#debs[@]} -eq 2 ] && [ -f "${debs[0]}" ] && [ -f "${debs[1]}" ] || fail "no quillbright and quillbright-data packages"
    program=${debs[0]} data=${debs[1]}
    field() { dpkg-deb --field "$1" "$2"; }
    for deb in "$program" "$data"; do
        [ "$(field "$deb" Section)" = games ] || fail "$(basename "$deb"): Section is \"$(field "$deb" Section)\", expected games"
        [[ $(field "$deb" Maintainer) =~ ^[^\<\>]+\ \<[^@\<\>\ ]+@[^@\<\>\ ]+\>$ ]] \
            || fail "Maintainer \"$(field "$deb" Maintainer)\" is not of the form Name <address>"
        description=$(field "$deb" Description)
        [ "$(head -n1 <<<"$description")" != "" ] && [ "$(wc -l <<<"$description")" -ge 3 ] \
            || fail "no synopsis and long description: $description"
        dpkg-deb --contents "$deb" | awk '$2 != "root/root" {print; bad=1} END {exit bad}' >"$work/err" \
            || fail "files not owned by root in $(basename "$deb")"
        dpkg-deb --contents "$deb" \
            | awk '($1 ~ /^d/ && $1 != "drwxr-xr-x") || ($1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x") {print; bad=1} END {exit bad}' \
                >"$work/err" || fail "modes other than 755 and 644 in $(basename "$deb")"
        dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
    done
    [ "$(field "$program" Package)" = quillbright ] && [ "$(field "$program" Architecture)" = "$(dpkg --print-architecture)" ] \
        || fail "the program's package is $(field "$program" Package) for $(field "$program" Architecture)"
    [ "$(field "$data" Package)" = quillbright-data ] && [ "$(field "$data" Architecture)" = all ] \
        || fail "the data's package is $(field "$data" Package) for $(field "$data" Architecture)"
    depends=$(field "$program" Depends)
    # The same version of the data; then what the linked libraries call for:
    # the SDL 1.2 library that classic SDL and the compatibility layer's shim
    # both provide, SDL_image, zlib.
    grep -qF "quillbright-data (= $(field "$program" Version))" <<<"$depends" || fail "Depends lacks this version's data: $depends"
    for library in libsdl1.2debian libsdl-image1.2 zlib1g libdeflate0 libc6; do
        grep -q "\\b$library\\b" <<<"$depends" || fail "Depends lacks $library: $depends"
    done
    ! grep -q 'sdl1.2-compat' <<<"$depends" || fail "Depends ties the package to one SDL flavour: $depends"
    # Each file in one package: the program and what the desktop shows of it
    # in one, the data set in the other.
    contents() { dpkg-deb --contents "$1" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./||'; }
    contents "$program" >"$work/contents"
    for file in games/quillbright share/doc/quillbright/copyright share/doc/quillbright/changelog.gz "${shared_files[@]}"; do
        grep -qx "usr/$file" "$work/contents" || fail "the program's package lacks /usr/$file"
    done
    ! grep -q '^usr/share/games/' "$work/contents" || fail "the program's package holds data: $(grep '^usr/share/games/' "$work/contents")"
    contents "$data" >"$work/contents"
    for file in "${data_files[@]}"; do
        grep -qx "usr/share/games/quillbright/$file" "$work/contents" || fail "the data's package lacks $file"
    done
    ! grep -v -e '^usr/share/games/quillbright/' -e '^usr/share/doc/quillbright-data/' \
        -e '^usr/share/lintian/overrides/quillbright-data$' "$work/contents" >"$work/err" \
        || fail "the data's package holds more than the data set: $(cat "$work/err")"
    ! grep -q 'make-assets-stamp' "$work/contents" || fail "the package holds the build's stamp"
    changelog=$(zcat "$work/root/usr/share/doc/quillbright/changelog.Debian.gz")
    version=$(dpkg-parsechangelog -l- -S Version <<<"$changelog" 2>"$work/err") || fail "the changelog does not parse"
    [ "$version" = "$(field "$program" Version)" ] || fail "the changelog is about $version, the package is $(field "$program" Version)"
    head -n1 "$work/root/usr/share/doc/quillbright/copyright" \
        | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        || fail "the copyright file is not in the machine-readable format"
    runs_with_data "$work/root/usr/games/quillbright" "$work/root/usr/share/games/quillbright"
    # Errors and warnings fail the case; the information tags are shown.
    command -v lintian >/dev/null || { echo "SKIP: no lintian"; exit 77; }
    (cd "$work/build" && lintian -I -E --pedantic --fail-on error,warning "$(basename "$changes")" quillbright_*.dsc quillbright*.deb) \
        >"$work/out" 2>&1 || fail "lintian finds fault with the packages built at umask 002"
    grep -v '^running with root privileges is not recommended!$' "$work/out"
    ;;
debian_texts)
    # debian/changelog and debian/copyright are what packaging/debian-text
    # makes of NEWS and LICENSE.
    [ -d "$source_dir/debian" ] || { echo "SKIP: no debian/ (a release tarball)"; exit 77; }
    maintainer=$(sed -n 's/^Maintainer: //p' "$source_dir/debian/control")
    version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version) || fail "debian/changelog does not parse"
    "$source_dir/packaging/debian-text" changelog "$source_dir/NEWS" "$version" "$maintainer" >"$work/changelog" \
        || fail "debian-text changelog failed"
    diff -u "$work/changelog" "$source_dir/debian/changelog" >"$work/out" \
        || fail "debian/changelog is not in step with NEWS: packaging/debian-text changelog NEWS $version \"$maintainer\" remakes it"
    "$source_dir/packaging/debian-text" copyright "$source_dir/LICENSE" "$maintainer" >"$work/copyright" \
        || fail "debian-text copyright failed"
    diff -u "$work/copyright" "$source_dir/debian/copyright" >"$work/out" \
        || fail "debian/copyright is not in step with LICENSE: packaging/debian-text copyright LICENSE \"$maintainer\" remakes it"
    ;;
reproducible)
    # Two releases of one commit made in other folders, hours apart, in
    # another time zone and locale and under another umask are the same bytes:
    # the tarball, the source package, the binary packages.
    needs_checkout
    command -v dpkg-buildpackage >/dev/null || { echo "SKIP: no dpkg-buildpackage"; exit 77; }
    command -v faketime >/dev/null || { echo "SKIP: no faketime"; exit 77; }
    release_source "$work/first/release"
    build_packages "$work/first/release" "$work/first/build"
    (
        umask 002
        export TZ=Pacific/Kiritimati LANG=C LC_ALL=C
        clock=(faketime -f +5h)
        release_source "$work/second/elsewhere/release"
        build_packages "$work/second/elsewhere/release" "$work/second/other-build"
    ) || exit 1
    compared=0
    for file in "$work"/first/release/* "$work"/first/build/*.deb; do
        case $file in
        "$work"/first/release/*) second=$work/second/elsewhere/release/${file##*/} ;;
        *) second=$work/second/other-build/${file##*/} ;;
        esac
        [ -f "$second" ] || fail "the second release has no ${file##*/}"
        cmp "$file" "$second" >"$work/out" 2>&1 || fail "${file##*/} differs between the two releases: $(cat "$work/out")"
        compared=$((compared + 1))
    done
    [ $compared -eq 7 ] || fail "compared $compared files, expected 7: the tarball, the source package's 3, SHA256SUMS, 2 .debs"
    echo "the same bytes twice: $compared files"
    ;;
build_id)
    # The program built from one commit in two folders, its build folder
    # inside the source and outside it, has one Build ID: nothing of the
    # folders' names reaches the debugging information. (x-window stands for
    # any executable of the build: it goes through the same flags.)
    needs_checkout
    ids=()
    for tree in "one/src build" "two/elsewhere/src two/objects"; do
        set -- $tree
        mkdir -p "$work/$1"
        git -C "$source_dir" archive HEAD | tar -x -C "$work/$1" || fail "git archive failed"
        build=$work/$2
        [ "$2" = build ] && build=$work/$1/build
        cmake -S "$work/$1" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/out" 2>"$work/err" || fail "cmake failed"
        cmake --build "$build" --target x-window >"$work/out" 2>"$work/err" || fail "building x-window failed"
        ids+=("$(readelf -n "$build/tests/shell/x-window" | sed -n 's/^ *Build ID: //p')")
    done
    [ -n "${ids[0]}" ] && [ "${ids[0]}" = "${ids[1]}" ] || fail "two Build IDs: ${ids[*]}"
    echo "one Build ID in both folders: ${ids[0]}"
    ;;
damaged_copy)
    # A copy of the data set that lost its font sheet is still the data set:
    # the program stays there and says what is missing.
    mkdir "$work/copy"
    cp -rs "$build_dir/data/." "$work/copy/" || fail "could not copy the data set"
    rm "$work/copy/images/fonts.png"
    (cd "$work/copy" && exec "$build_dir/quillbright" >"$work/out" 2>"$work/err") &
    wait_exit $! 30
    grep -q 'Error: (ImageFrame)::load: cannot load "images/fonts.png"$' "$work/err" \
        || fail "no \"cannot load\" error for the missing font sheet"
    ;;
scaled_window)
    # The compatibility layer scales the window the way script/run --scale 2
    # asks it to; the program's own 704 x 480 picture is only enlarged, each
    # of its pixels a sharp 2 x 2 block.
    compat_dir=/usr/lib/x86_64-linux-gnu/sdl12-compat
    [ -e "$compat_dir/libSDL-1.2.so.0" ] || { echo "SKIP: no SDL 1.2 compatibility layer"; exit 77; }
    # What the layer's drivers leave behind at exit is not the program's.
    export LSAN_OPTIONS=detect_leaks=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}
    caption="Quillbright Remake by KROMB"
    (cd "$build_dir/data" && LD_LIBRARY_PATH=$compat_dir SDL12COMPAT_WINDOW_SCALING=2 SDL12COMPAT_SCALE_METHOD=nearest \
        SDL_VIDEODRIVER=x11 exec ../quillbright >"$work/out" 2>"$work/err") &
    pid=$!
    geometry=$("$3" wait "$caption" 30) || { kill -KILL $pid; fail "no window"; }
    # The first frames are black; a picture with more in it shows blending.
    for ((tries = 150; tries > 0; tries--)); do
        blocks=$("$3" blocks "$caption" 2) || break
        [ "${blocks%% *}" -gt 1 ] && break
        sleep 0.1
    done
    kill -TERM $pid
    wait $pid || fail "exit status $? after SIGTERM"
    [ "$geometry" = "1408x960 " ] || fail "the scaled window is \"$geometry\", expected 1408x960"
    [ "${blocks%% *}" -gt 1 ] 2>/dev/null || fail "the window's picture never showed more than one colour: \"$blocks\""
    [ "${blocks#* }" = 0 ] || fail "the scaled picture is blended: of its colours and 2 x 2 blocks \"$blocks\""
    ;;
run_scale_refused)
    # A factor that would make the window smaller than the picture, or larger
    # than any screen, is refused before anything is built.
    for factor in 0 0.5 0.99 16.01 17 -2 x 1e1; do
        "$source_dir/script/run" --scale "$factor" >"$work/out" 2>"$work/err"
        status=$?
        [ $status -eq 2 ] || fail "script/run --scale $factor: status $status, expected 2"
        grep -q "^run: --scale needs a factor from 1 to 16 " "$work/err" || fail "script/run --scale $factor says otherwise"
    done
    ;;
*)
    echo "install-test.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
