#!/usr/bin/env bash
# The Debian package in a clean Debian 12 system, as a new user gets it: a
# minimal system made by debootstrap, the package installed with apt-get
# (which pulls its dependencies), the program started from / by a user, ended
# by SIGTERM, started again with its data set damaged, then the package
# removed, which must leave the system as it was before.
#   tests/install/clean-system.sh [DEB]
# DEB defaults to build/package/quillbright_*.deb (script/package makes it).
# Needs root and the Debian archive, reached through the mirror this machine's
# apt sources name; takes a few minutes, so CI does not run it. The packages
# debootstrap fetches are kept in build/clean-system/ for the next run. Prints
# what it checks; exits 1 on the first check that fails, 0 when all pass.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "clean-system: needs root (debootstrap, chroot)" >&2; exit 2; }
deb=${1:-$(ls build/package/quillbright_*.deb 2>/dev/null | tail -n1)}
[ -f "$deb" ] || { echo "clean-system: no package; script/package makes one" >&2; exit 2; }
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
cache=$PWD/build/clean-system/cache
mkdir -p "$cache"

# The bookworm sources of this machine, one "deb URI SUITE main" line each,
# from one-line (.list) and deb822 (.sources) files alike.
sources=$(
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && awk '$1 == "deb" && $3 ~ /^bookworm/ { print "deb", $2, $3, "main" }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && awk '
            /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) suites[i - 1] = $i; count = NF - 1 }
            /^$/ { flush() } END { flush() }
            function flush(   i) {
                for (i = 1; i <= count; i++) if (uri != "" && suites[i] ~ /^bookworm/) print "deb", uri, suites[i], "main"
                uri = ""; count = 0
            }' "$file"
    done
)
mirror=$(awk '$3 == "bookworm" { print $2; exit }' <<<"$sources")
[ -n "$mirror" ] || { echo "clean-system: no bookworm source in /etc/apt" >&2; exit 2; }

root=$(mktemp -d /tmp/clean-system.XXXXXX)
# The system's root is everyone's to enter, as / is.
chmod 755 "$root"
pid=""
cleanup() {
    [ -z "$pid" ] || kill -KILL "$pid" 2>/dev/null || true
    mountpoint -q "$root/proc" && umount "$root/proc"
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT

step() { echo "=== $*"; }
fail() {
    echo "FAIL: $*"
    exit 1
}
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
# What the system holds, apt's and dpkg's own records and logs aside.
listing() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort)
}

step "debootstrap --variant=minbase bookworm (mirror of this machine's apt sources)"
debootstrap --variant=minbase --cache-dir="$cache" bookworm "$root" "$mirror" >"$root.log" 2>&1 \
    || { tail -20 "$root.log"; fail "debootstrap failed"; }
rm -f "$root.log"
echo "$sources" >"$root/etc/apt/sources.list"
mount -t proc proc "$root/proc"
in_root apt-get update -qq
in_root useradd --create-home --uid 4242 player
before=$(listing)

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get install -y -q "/tmp/$(basename "$deb")" >"$root/tmp/install.log" 2>&1 \
    || { tail -20 "$root/tmp/install.log"; fail "apt-get install failed"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$root/tmp/install.log"
[ -x "$root/usr/games/quillbright" ] || fail "no /usr/games/quillbright"

# start_from_root: the user "player" starts quillbright from / in a login
# shell (whose PATH holds /usr/games); sets $pid. No display and no sound
# device here: SDL's dummy drivers.
start_from_root() {
    chroot --userspec=4242:4242 "$root" /usr/bin/env -i HOME=/home/player SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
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

step "apt-get remove quillbright, then autoremove of what it pulled in"
in_root apt-get remove -y -q quillbright >"$root/tmp/remove.log" 2>&1 || { cat "$root/tmp/remove.log"; fail "apt-get remove failed"; }
left=$(cd "$root" && find . -xdev -path ./tmp -prune -o -path '*quillbright*' -print | grep -v '^./var/lib/dpkg/' || true)
[ -z "$left" ] || fail "apt-get remove left: $left"
echo "nothing named quillbright left outside apt's and dpkg's records"
in_root apt-get autoremove -y -q --purge >"$root/tmp/remove.log" 2>&1 || { cat "$root/tmp/remove.log"; fail "autoremove failed"; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed, [0-9]+ to remove' "$root/tmp/remove.log"
changes=$(diff <(echo "$before") <(listing) || true)
[ -z "$changes" ] || fail "the system differs from before the install: $changes"
echo "the system holds what it held before the install"
echo "PASS: clean-system"
