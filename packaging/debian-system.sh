# A clean Debian 12 system in a folder, for building and testing the packages
# where nothing of this machine's own installation counts. Sourced by
# script/release and tests/install/clean-system.sh; needs root (debootstrap,
# chroot, mounts).
#
# The system comes from the archive this machine's apt sources name. Making
# one takes minutes, so each is kept as a tar file in build/clean-system/,
# named after a key of what it holds (the suite, the sources, this file and
# the build dependencies): a change to any of them makes a new one, and
# replaces the old one of its kind. The minimal system, without build
# dependencies, is where the packages are tested.
#   system_tarball [DSC]                 prints the tar file of the minimal system, with
#                                        the build dependencies of DSC installed if given
#   system_unpack TARBALL ROOT           unpacks it into ROOT and mounts /proc and /dev/shm
#   system_remove ROOT                   unmounts them and removes ROOT
#   system_run ROOT USER COMMAND...      runs COMMAND in ROOT as USER ("root" or
#                                        "builder"), with a clean environment
# Callers set SYSTEM_CACHE to the cache folder and define fail MESSAGE.

SYSTEM_SUITE=bookworm
SYSTEM_HELPER=${BASH_SOURCE[0]}

# The bookworm sources of this machine, one "deb URI SUITE main" line each,
# from one-line (.list) and deb822 (.sources) files alike.
system_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && awk -v suite="$SYSTEM_SUITE" '$1 == "deb" && index($3, suite) == 1 { print "deb", $2, $3, "main" }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && awk -v suite="$SYSTEM_SUITE" '
            /^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) suites[i - 1] = $i; count = NF - 1 }
            /^$/ { flush() } END { flush() }
            function flush(   i) {
                for (i = 1; i <= count; i++) if (uri != "" && index(suites[i], suite) == 1) print "deb", uri, suites[i], "main"
                uri = ""; count = 0
            }' "$file"
    done
    return 0
}

system_run() {
    local root=$1 user=$2
    shift 2
    local spec=()
    [ "$user" = root ] || spec=(--userspec="$user:$user")
    # Nothing preloaded from this machine (as faketime does) exists there.
    env -u LD_PRELOAD chroot "${spec[@]}" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/build LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

system_unpack() {
    local tarball=$1 root=$2
    mkdir -p "$root"
    tar -xf "$tarball" -C "$root" --numeric-owner --warning=no-timestamp || fail "could not unpack $tarball"
    mount -t proc proc "$root/proc"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
}

system_remove() {
    local root=$1
    mountpoint -q "$root/dev/shm" && umount "$root/dev/shm"
    mountpoint -q "$root/proc" && umount "$root/proc"
    rm -rf --one-file-system "$root"
}

# Prints the cached tar file of KIND (base or build) under KEY, making it
# with MAKE (a function filling a root folder) when there is none.
system_cached() {
    local kind=$1 key=$2 make=$3 tarball root
    tarball=$SYSTEM_CACHE/system-$kind-$key.tar
    if [ ! -f "$tarball" ]; then
        mkdir -p "$SYSTEM_CACHE"
        root=$(mktemp -d "$SYSTEM_CACHE/making.XXXXXX")
        # The system's root is everyone's to enter, as / is.
        chmod 755 "$root"
        "$make" "$root" || { system_remove "$root"; fail "could not make the $kind system"; }
        mountpoint -q "$root/proc" && umount "$root/proc"
        tar -cf "$tarball.new" -C "$root" --numeric-owner . || { system_remove "$root"; fail "could not write $tarball"; }
        system_remove "$root"
        # Other keys of this kind hold what nothing asks for any more.
        find "$SYSTEM_CACHE" -maxdepth 1 -name "system-$kind-*.tar*" ! -name "system-$kind-$key.tar.new" -delete
        mv "$tarball.new" "$tarball"
    fi
    echo "$tarball"
}

system_make_base() {
    local root=$1 mirror
    mirror=$(awk -v suite="$SYSTEM_SUITE" '$3 == suite { print $2; exit }' <<<"$system_source_lines")
    [ -n "$mirror" ] || { echo "no $SYSTEM_SUITE source in /etc/apt" >&2; return 1; }
    echo "debootstrap --variant=minbase $SYSTEM_SUITE (mirror of this machine's apt sources)" >&2
    mkdir -p "$SYSTEM_CACHE/debs"
    debootstrap --variant=minbase --cache-dir="$SYSTEM_CACHE/debs" "$SYSTEM_SUITE" "$root" "$mirror" >"$root.log" 2>&1 \
        || { tail -20 "$root.log" >&2; rm -f "$root.log"; return 1; }
    rm -f "$root.log"
    echo "$system_source_lines" >"$root/etc/apt/sources.list"
    mount -t proc proc "$root/proc"
    system_run "$root" root apt-get update -qq >&2 || return 1
    # The system as Debian 12 is today: with its point and security updates.
    system_run "$root" root apt-get upgrade -y -qq >"$root.log" 2>&1 || { tail -20 "$root.log" >&2; rm -f "$root.log"; return 1; }
    rm -f "$root.log"
    system_run "$root" root useradd --create-home --home-dir /build --uid 4242 builder
}

system_make_build() {
    local root=$1 dsc
    dsc=$(basename "$system_packages")
    system_unpack "$system_base" "$root"
    echo "apt-get build-dep $dsc" >&2
    cp "$system_packages" "$root/tmp/"
    system_run "$root" root apt-get build-dep -y -q --no-install-recommends "/tmp/$dsc" >"$root.log" 2>&1 \
        || { tail -20 "$root.log" >&2; rm -f "$root.log"; return 1; }
    rm -f "$root.log" "$root/tmp/$dsc"
    system_run "$root" root apt-get clean
    umount "$root/dev/shm"
}

system_tarball() {
    local key
    system_packages=$1
    system_source_lines=$(system_sources)
    key=$( { echo "$SYSTEM_SUITE"; echo "$system_source_lines"; cat "$SYSTEM_HELPER"; } | sha256sum | cut -c1-16)
    system_base=$(system_cached base "$key" system_make_base) || return 1
    if [ -z "$system_packages" ]; then
        echo "$system_base"
        return
    fi
    key=$( { echo "$key"; grep '^Build-Depends' "$system_packages"; } | sha256sum | cut -c1-16)
    system_cached build "$key" system_make_build
}
