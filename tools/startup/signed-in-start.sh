#!/usr/bin/env bash
# The signed-in start's figure. Usage:
#   signed-in-start.sh prepare BUILD_DIR FOLDER   makes FOLDER/home a signed-in user's home: writes
#       the session (kelvani-seedsession), then starts the program there once, until its window
#       has shown and settled, so the caches of an earlier start exist too (the emoji cache is
#       kept apart, in FOLDER/emoji)
#   signed-in-start.sh measure BUILD_DIR [RUNS]   prepares a home, then runs the shared
#       start-up tool (STARTUP_TOOL, default shared/tools/startup-vs-bare-qt.sh beside the
#       repository or its main checkout) with this script as the program
#   KELVANI_PROGRAM names another program to start than BUILD_DIR's (an earlier build's copy).
#   signed-in-start.sh                            what the tool starts: copies the prepared home
#       (KELVANI_SEEDED_HOME) into $HOME and becomes the program (KELVANI_PROGRAM)
# Every service address points at a closed local port, so the stand-in session never leaves
# the machine; the first window does not wait for the network.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
closed=http://127.0.0.1:9/
export KELVANI_WEBAPI_URL=$closed KELVANI_STICKER_URL=$closed KELVANI_FILESERVER_URL=$closed \
       KELVANI_UPDATE_URL=$closed KELVANI_DOWNLOAD_SITE=$closed

settle_seconds=8
emoji_cache=.local/share/Kelvani+/kdata/emoji

prepare() {
    local build=$1 folder=$2 program=$3 home=$2/home
    mkdir -p "$home"
    HOME=$home XDG_RUNTIME_DIR=$home "$build/tools/startup/kelvani-seedsession" >/dev/null || return 1
    # One start on its own display leaves what an earlier start leaves (caches, stored settings).
    HOME=$home XDG_RUNTIME_DIR=$home xvfb-run -a -s '-screen 0 1280x800x24' \
        bash -c '"$1" >/dev/null 2>&1 & pid=$!; sleep "$2"; kill $pid; wait $pid' _ "$program" "$settle_seconds"
    rm -f "$home/.Xauthority"
    if [[ -d "$home/$emoji_cache" ]]; then mv "$home/$emoji_cache" "$folder/emoji"; fi
}

case "${1:-}" in
prepare)
    prepare "${2:?build folder}" "${3:?folder}" "${KELVANI_PROGRAM:-$2/ui/kelvani-desktop}"
    ;;
measure)
    build="$(cd "${2:?build folder}" && pwd)"; runs=${3:-5}
    # Beside the main checkout, or two levels up from a worktree of it.
    tool=${STARTUP_TOOL:-}
    for shared in "$root/../shared" "$root/../../shared"; do
        [[ -z "$tool" && -f "$shared/tools/startup-vs-bare-qt.sh" ]] && tool=$shared/tools/startup-vs-bare-qt.sh
    done
    [[ -n "$tool" ]] || { echo "startup-vs-bare-qt.sh not found: set STARTUP_TOOL" >&2; exit 1; }
    seeded=$(mktemp -d); trap 'rm -rf "$seeded"' EXIT
    program=${KELVANI_PROGRAM:-$build/ui/kelvani-desktop}
    prepare "$build" "$seeded" "$program" || exit 1
    KELVANI_SEEDED_HOME=$seeded KELVANI_PROGRAM=$program bash "$tool" "$here/signed-in-start.sh" "$runs"
    ;;
*)
    seeded=${KELVANI_SEEDED_HOME:?prepared home}
    cp -a "$seeded/home/." "$HOME/"
    # The emoji cache (17 MB) is linked, not copied, so the copy adds little to the start: the
    # program only reads it (a file that fails its check is removed and written anew).
    [[ -d "$seeded/emoji" ]] && cp -al "$seeded/emoji" "$HOME/$emoji_cache"
    exec "${KELVANI_PROGRAM:?program}" "$@"
    ;;
esac
