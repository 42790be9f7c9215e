#!/usr/bin/env bash
# Runs one test executable with its own temporary HOME, XDG and runtime folders, so a
# test never touches the real user's files, and removes them afterwards (first unmounting
# any file system a test mounted in them and left behind, such as a crashed test's full disk).
# When the folders cannot be made (a full disk, say) the test does not run: it would run on
# the real ones.
set -u
fail() {
    echo "run-isolated.sh: $1" >&2
    exit 1
}
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/kelvani-test.XXXXXX") && [[ -d "$sandbox" ]] \
    || fail "cannot make the test's folder under ${TMPDIR:-/tmp}"
unmount_left() {
    awk -v root="$sandbox/" 'index($2, root) == 1 { print $2 }' /proc/mounts 2>/dev/null | sort -r |
        while read -r point; do umount -l "$point" 2>/dev/null; done
}
trap 'unmount_left; rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/config" "$sandbox/cache" "$sandbox/runtime" "$sandbox/tmp" \
    && chmod 700 "$sandbox/runtime" || fail "cannot make the test's folders in $sandbox"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
"$@"
