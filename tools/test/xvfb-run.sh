#!/usr/bin/env bash
# Runs a program on a private X server and ends the server afterwards; the program's exit
# code is this script's. Usage: xvfb-run.sh "<Xvfb screen options>" program [argument...]
# The server picks a free display number itself (-displayfd), so tests running side by side
# never take the same number, as `xvfb-run -a`'s guess from the lock files lets them: the loser
# then reached the other test's server and was refused. Clients need the server's cookie,
# kept in a folder of its own.
set -euo pipefail
screen=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")
server=
finish() {
    if [[ -n "$server" ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

cookie=$(mcookie)
# The server reads the cookie from this file at its start, whatever display it names.
touch "$dir/authority"
xauth -q -f "$dir/authority" add :0 . "$cookie"
mkfifo "$dir/display"
set -f
# shellcheck disable=SC2086 # the screen options are separate words
Xvfb -displayfd 3 -auth "$dir/authority" -nolisten tcp $screen 3>"$dir/display" 2>"$dir/server.log" &
set +f
server=$!
# The number comes once the server accepts connections; the end of the pipe without one means
# the server failed.
if ! read -r -t 60 number <"$dir/display" || [[ -z "$number" ]]; then
    echo "xvfb-run.sh: the X server did not start:" >&2
    cat "$dir/server.log" >&2
    exit 1
fi
xauth -q -f "$dir/authority" add ":$number" . "$cookie"
status=0
DISPLAY=":$number" XAUTHORITY="$dir/authority" "$@" || status=$?
exit "$status"
