#!/usr/bin/env bash
# script/apt-install (what script/bootstrap installs with) while another
# apt-get holds apt's locks: it says that it waits, and installs once the
# lock is free; past its bound it fails with a word on what holds the lock.
#   apt-install-test.sh CASE SOURCE_DIR
# CASE: waits_for_an_install, waits_for_an_update, gives_up
# Everything happens in an apt root of the test's own (APT_CONFIG: its own
# dpkg database, package lists, download cache and log, a local repository
# of two empty packages), so the system's packages, locks and logs are left
# alone. dpkg installs into that root, which needs root: skipped otherwise.
set -uo pipefail
case_name=$1
apt_install=$2/script/apt-install

[ "$(id -u)" -eq 0 ] || { echo "SKIP: installing into a root of its own needs root"; exit 77; }
for tool in apt-get apt-config dpkg-deb dpkg-scanpackages; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

work=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || { kill "$holder"; wait "$holder"; } 2>/dev/null; rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*"
    echo "--- apt-install's output:"
    cat "$work/out" "$work/err" 2>/dev/null
    exit 1
}

root=$work/root
mkdir -p "$root"/etc/apt/{apt.conf.d,preferences.d,sources.list.d} "$root/var/lib/dpkg" \
    "$root/var/lib/apt/lists/partial" "$root/var/cache/apt/archives/partial" "$root/var/log/apt" "$work/repo"
touch "$root/var/lib/dpkg/status"
for package in qb-test-holder qb-test-wanted; do
    mkdir -p "$work/$package/DEBIAN"
    printf 'Package: %s\nVersion: 1.0\nArchitecture: all\nMaintainer: Test <test@example.org>\nDescription: %s\n' \
        "$package" "an empty package of a test" >"$work/$package/DEBIAN/control"
    dpkg-deb --build "$work/$package" "$work/repo/${package}_1.0_all.deb" >/dev/null || fail "could not build $package"
done
(cd "$work/repo" && dpkg-scanpackages . >Packages 2>/dev/null) || fail "could not index the repository"
echo "deb [trusted=yes] file:$work/repo ./" >"$root/etc/apt/sources.list"
cat >"$work/apt.conf" <<EOF
Dir "$root/";
Dir::State::status "$root/var/lib/dpkg/status";
APT::Sandbox::User "root";
DPkg::Options { "--root=$root"; "--log=$root/var/log/dpkg.log"; };
EOF
export APT_CONFIG=$work/apt.conf
apt-get update -qq || fail "could not read the test's repository"

installed() {
    dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# hold_lock KIND SECONDS: another apt-get holds a lock for SECONDS, as a long
# run does: an installation (KIND install, the dpkg lock) or an update of the
# package lists (KIND update, their lock). Sets $lock to the file it holds.
hold_lock() {
    if [ "$1" = install ]; then
        lock=$root/var/lib/dpkg/lock-frontend
        apt-get -qq -o "DPkg::Pre-Invoke::=sleep $2" install -y qb-test-holder >"$work/holder.out" 2>&1 &
    else
        lock=$root/var/lib/apt/lists/lock
        apt-get -qq -o "APT::Update::Pre-Invoke::=sleep $2" update >"$work/holder.out" 2>&1 &
    fi
    holder=$!
    local id
    for _ in $(seq 100); do
        if id=$(stat -c '%Hd %Ld %i' "$lock" 2>/dev/null); then
            read -r major minor inode <<<"$id"
            grep -q " $(printf '%02x:%02x:%d' "$major" "$minor" "$inode") " /proc/locks && return 0
        fi
        sleep 0.1
    done
    fail "the other apt-get did not take the lock: $(cat "$work/holder.out")"
}

case $case_name in
waits_for_an_install | waits_for_an_update)
    hold_lock "${case_name#waits_for_an_}" 4
    QB_APT_LOCK_WAIT=60 "$apt_install" qb-test-wanted >"$work/out" 2>"$work/err" || fail "exit status $?"
    grep -qx "apt-install: apt-get (process $holder) holds $lock; waiting for it to finish, at most [0-9]* s more" \
        "$work/out" || fail "no word on the wait"
    installed qb-test-wanted || fail "qb-test-wanted was not installed"
    wait "$holder" || fail "the other apt-get failed: $(cat "$work/holder.out")"
    holder=
    ;;
gives_up)
    hold_lock install 30
    status=0
    QB_APT_LOCK_WAIT=2 "$apt_install" qb-test-wanted >"$work/out" 2>"$work/err" || status=$?
    [ $status -eq 1 ] || fail "exit status $status with the lock held past the bound, expected 1"
    grep -qx "apt-install: apt-get (process $holder) holds $lock, still after 2 s of waiting; run this again once it has finished" \
        "$work/err" || fail "no word on giving up"
    ! installed qb-test-wanted || fail "qb-test-wanted was installed"
    kill -0 "$holder" 2>/dev/null || fail "the other apt-get did not go on"
    ;;
*)
    echo "apt-install-test.sh: unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "PASS: $case_name"
