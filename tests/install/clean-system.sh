#!/usr/bin/env bash
# The Debian packages in a clean Debian 12 system, as a new user gets them: a
# minimal system made by debootstrap, the packages installed with apt-get
# (which pulls their dependencies), the program started from / by a user,
# ended by SIGTERM, started again with its data set damaged, then the
# packages removed, which must leave the system as it was before.
#   tests/install/clean-system.sh [DEB...]
# DEB defaults to build/release/quillbright*.deb (script/release makes them;
# script/package too, in build/package/). Needs root and the Debian archive,
# reached through the mirror this machine's apt sources name; takes a few
# minutes the first time, so CI does not run it. The minimal system is kept in
# build/clean-system/ for the next run (packaging/debian-system.sh). Prints
# what it checks; exits 1 on the first check that fails, 0 when all pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "clean-system: needs root (debootstrap, chroot)" >&2; exit 2; }
if [ $# -eq 0 ]; then
    set -- build/release/quillbright*.deb
fi
for deb in "$@"; do
    [ -f "$deb" ] || { echo "clean-system: no package $deb; script/release makes them" >&2; exit 2; }
done
command -v debootstrap >/dev/null || script/bootstrap --release

fail() {
    echo "FAIL: $*"
    exit 1
}
SYSTEM_CACHE=$PWD/build/clean-system
source packaging/debian-system.sh
root=$(mktemp -d /tmp/clean-system.XXXXXX)
pid=""
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    system_remove "$root"
}
trap cleanup EXIT

step() { echo "=== $*"; }
in_root() { system_run "$root" root "$@"; }
# What the system holds, apt's and dpkg's own records and logs aside.
listing() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort)
}

step "a minimal Debian 12 system (debootstrap through the mirror of this machine's apt sources)"
system=$(system_tarball "") || fail "no clean system"
system_unpack "$system" "$root"
in_root apt-get update -qq
in_root useradd --create-home --uid 4243 player
before=$(listing)

names=()
for deb in "$@"; do
    cp "$deb" "$root/tmp/"
    names+=("/tmp/$(basename "$deb")")
done
step "apt-get install ${names[*]#/tmp/}"
in_root apt-get install -y -q "${names[@]}" >"$root/tmp/install.log" 2>&1 \
    || { tail -20 "$root/tmp/install.log"; fail "apt-get install failed"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/tmp/install.log"
[ -x "$root/usr/games/quillbright" ] || fail "no /usr/games/quillbright"

# start_from_root: the user "player" starts quillbright from / in a login
# shell (whose PATH holds /usr/games); sets $pid. No display and no sound
# device here: SDL's dummy drivers.
start_from_root() {
    chroot --userspec=4243:4243 "$root" /usr/bin/env -i HOME=/home/player SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
        /bin/sh -lc 'cd / && exec quillbright' >"$root/tmp/out" 2>"$root/tmp/err" &
    pid=$!
}
source tests/support/wait-exit.sh

step "started from / by a user, then SIGTERM"
start_from_root
sleep 3
kill -0 "$pid" 2>/dev/null || { cat "$root/tmp/err"; fail "the program ended on its own"; }
cwd=$(readlink "/proc/$pid/cwd")
echo "running in ${cwd#"$root"}"
[ "$cwd" = "$root/usr/share/games/quillbright" ] || fail "expected to run in /usr/share/games/quillbright"
kill -TERM "$pid"
wait_exit "$pid" 15
pid=""
echo "status after SIGTERM: $status"
[ ! -s "$root/tmp/err" ] || { cat "$root/tmp/err"; fail "the program complained"; }
[ "$status" -eq 0 ] || fail "status $status after SIGTERM, expected 0"

step "started from / with the font sheet gone from the data set"
rm "$root/usr/share/games/quillbright/images/fonts.png"
start_from_root
wait_exit "$pid" 30
pid=""
cat "$root/tmp/err"
echo "status after the error: $status"
grep -q 'cannot load "images/fonts.png"' "$root/tmp/err" || fail "no \"cannot load\" error"
[ "$status" -eq 1 ] || fail "status $status after the error, expected 1"

step "apt-get remove quillbright quillbright-data, then autoremove of what they pulled in"
in_root apt-get remove -y -q quillbright quillbright-data >"$root/tmp/remove.log" 2>&1 || { cat "$root/tmp/remove.log"; fail "apt-get remove failed"; }
left=$(cd "$root" && find . -xdev -path ./tmp -prune -o -path '*quillbright*' -print | grep -v '^./var/lib/dpkg/' || true)
[ -z "$left" ] || fail "apt-get remove left: $left"
echo "nothing named quillbright left outside apt's and dpkg's records"
in_root apt-get autoremove -y -q --purge >"$root/tmp/remove.log" 2>&1 || { cat "$root/tmp/remove.log"; fail "autoremove failed"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed, [0-9]+ to remove' "$root/tmp/remove.log"
changes=$(diff <(echo "$before") <(listing) || true)
[ -z "$changes" ] || fail "the system differs from before the install: $changes"
echo "the system holds what it held before the install"
echo "PASS: clean-system"
