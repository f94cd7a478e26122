#!/bin/sh
# The uninstall target: removes every file of the last cmake --install of this
# build (its manifest), then every directory that install noted as made by it
# (cmake/InstallDirectories.cmake) once it is empty, deepest first. A file
# that cannot be removed stops it before any directory goes, naming the file.
#   uninstall.sh MANIFEST RECORD
# Paths are read a line at a time and handed over as they are, never as a
# pattern or a list, and a directory goes only by rmdir, which removes nothing
# but an empty one: a user's file beside installed ones keeps its folder,
# whatever characters the prefix holds.
set -u
manifest=$1 record=$2

# A path as printed: its control bytes escaped as \xNN.
shown() {
    printf '%s\n' "$1" | perl -pe 'chomp; s/([\x00-\x1f\x7f])/sprintf("\\x%02x", ord $1)/ge; $_ .= "\n"'
}

if [ ! -f "$manifest" ]; then
    echo "uninstall: nothing to remove: no $(shown "$manifest") (cmake --install writes it)" >&2
    exit 1
fi

kept=""
while IFS= read -r file || [ -n "$file" ]; do
    [ -n "$file" ] || continue
    if [ -e "$file" ] || [ -L "$file" ]; then
        rm -f -- "$file" 2>/dev/null
        if [ -e "$file" ] || [ -L "$file" ]; then
            kept="$kept
  $(shown "$file")"
        else
            echo "-- Removed $(shown "$file")"
        fi
    fi
done <"$manifest"
if [ -n "$kept" ]; then
    echo "uninstall: could not remove (run it as the user who installed):$kept" >&2
    exit 1
fi

# Deepest first: in reverse order a folder sorts after what it holds.
left=$(mktemp) || exit 1
if [ -f "$record" ]; then
    LC_ALL=C sort -u -r "$record" | while IFS= read -r directory; do
        [ -d "$directory" ] && [ ! -L "$directory" ] || continue
        if rmdir -- "$directory" 2>/dev/null; then
            echo "-- Removed $(shown "$directory")/"
        else
            printf '%s\n' "$directory" >>"$left"
        fi
    done
fi

# Directories still holding other files stay noted, for a later uninstall.
rm -f -- "$manifest"
if [ -s "$left" ]; then
    cat "$left" >"$record"
    rm -f -- "$left"
else
    rm -f -- "$left" "$record"
fi
