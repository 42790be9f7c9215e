#!/usr/bin/env bash
# The start-up figures. Usage:
#   signed-in-start.sh measure BUILD_DIR [RUNS] [stack]   prepares a signed-in home (below),
#       then runs the shared start-up tool (STARTUP_TOOL, default shared/tools/startup-vs-bare-qt.sh
#       beside the repository or its main checkout) with this script as the program. With
#       "stack" the home is the first demo account's, signed in against the local stack
#       (prosody, the test server in its stack mode, the answering peer), started here with no
#       client for the measurement and stopped after it; otherwise a stand-in session whose
#       every service address is a closed local port, so it never leaves the machine.
#   signed-in-start.sh table BUILD_DIR [RUNS]    the start-up table in one run on one private X
#       server, the starts taken in turn: the program signed in against the local stack (as
#       "measure ... stack" prepares it), a bare Qt widgets window as Qt starts it (its OpenGL
#       integration loaded) and without OpenGL (as the program starts Qt), and Psi's first window
#       when it is installed; the first visible window's time and the resident size a second
#       later, medians. KELVANI_EARLIER_PROGRAM adds an earlier build's program on the same home.
#   signed-in-start.sh peak BUILD_DIR [RUNS]     the sign-in wizard's first start, each in a fresh
#       home on a private X server: the resident memory at its peak and once settled, medians
#   KELVANI_PROGRAM names another program to start than BUILD_DIR's (an earlier build's copy).
#   signed-in-start.sh                            what the tool starts: copies the prepared home
#       (KELVANI_SEEDED_HOME) into $HOME, takes the stack's client environment when there is
#       one, and becomes the program (KELVANI_PROGRAM)
# A prepared home has been started once, until its window had shown and settled, so the caches
# of an earlier start exist too (the emoji cache is kept apart and linked in); the first window
# does not wait for the network.
set -u
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
closed=http://127.0.0.1:9/

settle_seconds=8
emoji_cache=.local/share/Kelvani+/kdata/emoji

# The stack's client environment (NAME=value lines) less the folders, which are the start's own.
use_stack_environment() {
    local line
    while IFS= read -r line; do
        case "${line%%=*}" in HOME | XDG_*) continue ;; esac
        export "${line?}"
    done <"$1"
}

use_closed_ports() {
    export KELVANI_WEBAPI_URL=$closed KELVANI_STICKER_URL=$closed KELVANI_FILESERVER_URL=$closed \
           KELVANI_UPDATE_URL=$closed KELVANI_DOWNLOAD_SITE=$closed
}

# The folders of a start in $1, as a user's are below the home.
home_folders() {
    export HOME=$1 XDG_RUNTIME_DIR=$1 XDG_CONFIG_HOME=$1/.config XDG_DATA_HOME=$1/.local/share \
           XDG_CACHE_HOME=$1/.cache XDG_STATE_HOME=$1/.local/state
}

prepare() {
    local build=$1 folder=$2 program=$3 home=$2/home seed=()
    [[ -f "$folder/environment" ]] && seed=(--stack "$folder/stack/stack.json")
    mkdir -p "$home"
    (home_folders "$home"; "$build/tools/startup/kelvani-seedsession" "${seed[@]}" >/dev/null) || return 1
    # One start on its own display leaves what an earlier start leaves (caches, stored settings,
    # against the stack also its lists).
    (home_folders "$home"; xvfb-run -a -s '-screen 0 1280x800x24' \
        bash -c '"$1" >/dev/null 2>&1 & pid=$!; sleep "$2"; kill $pid; wait $pid' _ "$program" "$settle_seconds")
    rm -f "$home/.Xauthority"
    if [[ -d "$home/$emoji_cache" ]]; then mv "$home/$emoji_cache" "$folder/emoji"; fi
}

# The local stack with no client in $1/stack, its client environment written to
# $1/environment once it is up; the launcher's process id in the variable stack_pid.
start_stack() {
    local build=$1 folder=$2
    "$build/tools/localstack/kelvani-localstack" --dir "$folder/stack" --no-client \
        --environment "$folder/environment" >"$folder/stack.out" 2>&1 &
    stack_pid=$!
    for _ in $(seq 600); do
        [[ -f "$folder/environment" ]] && return 0
        kill -0 "$stack_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the local stack did not come up:" >&2
    cat "$folder/stack.out" >&2
    return 1
}

shared_tool() {
    local tool=${STARTUP_TOOL:-} shared
    # Beside the main checkout, or two levels up from a worktree of it.
    for shared in "$root/../shared" "$root/../../shared"; do
        [[ -z "$tool" && -f "$shared/tools/startup-vs-bare-qt.sh" ]] && tool=$shared/tools/startup-vs-bare-qt.sh
    done
    [[ -n "$tool" ]] || { echo "startup-vs-bare-qt.sh not found: set STARTUP_TOOL" >&2; return 1; }
    echo "$tool"
}

median() { sort -n | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }

# The wizard's first start in a fresh home: peak and settled resident kilobytes.
one_peak() {
    local program=$1 home
    home=$(mktemp -d)
    (home_folders "$home"; xvfb-run -a -s '-screen 0 1280x800x24' bash -c '
        "$1" >/dev/null 2>&1 & pid=$!; sleep "$2"
        awk "/VmHWM|VmRSS/{printf \"%s \", \$2}" /proc/$pid/status; echo
        kill $pid; wait $pid' _ "$program" "$settle_seconds") 2>/dev/null
    rm -rf "$home"
}

# One start of "$@" in a fresh home on display $display: the milliseconds to its first visible
# window and its resident kilobytes a second later.
one_start() {
    local home t0 pid ms rss
    home=$(mktemp -d); chmod 711 "$home"; t0=$(date +%s%N)
    (home_folders "$home"; exec env -u QT_QPA_PLATFORM DISPLAY=$display "$@" >/dev/null 2>&1) & pid=$!
    for _ in $(seq 4000); do
        DISPLAY=$display xdotool search --onlyvisible --pid $pid >/dev/null 2>&1 && break
        sleep 0.005
    done
    ms=$(( ($(date +%s%N) - t0) / 1000000 )); sleep 1
    rss=$(awk '/VmRSS/{print $2}' /proc/$pid/status 2>/dev/null)
    kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$home"
    echo "$ms ${rss:-0}"
}

table() {
    local build=$1 runs=$2 seeded=$3 program=$4 work names=() commands=() i run line
    work=$(mktemp -d)
    printf '%s\n' '#include <QApplication>' '#include <QLabel>' \
        'int main(int c, char **v) { QApplication a(c, v); QLabel l("bare"); l.resize(480, 320); l.show(); return a.exec(); }' \
        >"$work/main.cpp"
    g++ -O2 -fPIC "$work/main.cpp" -o "$work/bare" $(pkg-config --cflags --libs Qt5Widgets) || return 1
    names+=("program, signed in"); commands+=("env KELVANI_SEEDED_HOME=$seeded KELVANI_PROGRAM=$program bash $here/signed-in-start.sh")
    if [[ -n "${KELVANI_EARLIER_PROGRAM:-}" ]]; then
        names+=("earlier program, signed in")
        commands+=("env KELVANI_SEEDED_HOME=$seeded KELVANI_PROGRAM=$KELVANI_EARLIER_PROGRAM bash $here/signed-in-start.sh")
    fi
    names+=("bare Qt window"); commands+=("$work/bare")
    names+=("bare Qt window, no OpenGL"); commands+=("env QT_XCB_GL_INTEGRATION=none $work/bare")
    if command -v psi >/dev/null; then names+=("Psi"); commands+=("psi"); fi
    display=:$((80 + RANDOM % 9))
    Xvfb $display -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 & local xv=$!
    sleep 1
    for run in $(seq "$runs"); do
        for i in "${!commands[@]}"; do
            # shellcheck disable=SC2086
            echo "$i $(one_start ${commands[$i]})" >>"$work/figures"
        done
    done
    kill $xv 2>/dev/null
    printf '%-28s %12s %12s\n' "" "first window" "resident"
    for i in "${!names[@]}"; do
        local ms kb
        ms=$(awk -v i="$i" '$1 == i {print $2}' "$work/figures" | median)
        kb=$(awk -v i="$i" '$1 == i {print $3}' "$work/figures" | median)
        printf '%-28s %9s ms %9s MB\n' "${names[$i]}" "$ms" "$(awk -v k="$kb" 'BEGIN{printf "%.1f", k / 1024}')"
    done
    rm -rf "$work"
}

case "${1:-}" in
table)
    build="$(cd "${2:?build folder}" && pwd)"; runs=${3:-5}
    command -v xdotool >/dev/null || { echo "xdotool is missing: run tools/setup/setup.sh" >&2; exit 1; }
    seeded=$(mktemp -d)
    chmod 711 "$seeded"
    stack_pid=
    trap '[[ -n "$stack_pid" ]] && kill -INT "$stack_pid" 2>/dev/null && wait "$stack_pid"; rm -rf "$seeded"' EXIT
    program=${KELVANI_PROGRAM:-$build/ui/kelvani-desktop}
    start_stack "$build" "$seeded" || exit 1
    (use_stack_environment "$seeded/environment"; prepare "$build" "$seeded" "$program") || exit 1
    table "$build" "$runs" "$seeded" "$program"
    ;;
measure)
    build="$(cd "${2:?build folder}" && pwd)"; runs=${3:-5}
    tool=$(shared_tool) || exit 1
    seeded=$(mktemp -d)
    # The stack's prosody runs as its own user when this runs as root: it must pass through.
    chmod 711 "$seeded"
    stack_pid=
    trap '[[ -n "$stack_pid" ]] && kill -INT "$stack_pid" 2>/dev/null && wait "$stack_pid"; rm -rf "$seeded"' EXIT
    program=${KELVANI_PROGRAM:-$build/ui/kelvani-desktop}
    if [[ "${4:-}" == stack ]]; then
        start_stack "$build" "$seeded" || exit 1
        (use_stack_environment "$seeded/environment"; prepare "$build" "$seeded" "$program") || exit 1
    else
        (use_closed_ports; prepare "$build" "$seeded" "$program") || exit 1
    fi
    KELVANI_SEEDED_HOME=$seeded KELVANI_PROGRAM=$program bash "$tool" "$here/signed-in-start.sh" "$runs"
    ;;
peak)
    build="$(cd "${2:?build folder}" && pwd)"; runs=${3:-5}
    program=${KELVANI_PROGRAM:-$build/ui/kelvani-desktop}
    peaks=(); settled=()
    for _ in $(seq "$runs"); do
        read -r peak rss < <(one_peak "$program")
        peaks+=("${peak:-0}"); settled+=("${rss:-0}")
    done
    pk=$(printf '%s\n' "${peaks[@]}" | median); st=$(printf '%s\n' "${settled[@]}" | median)
    echo "sign-in wizard, first start: peak $((pk / 1024)) MB, settled $((st / 1024)) MB (+$(((pk - st) / 1024)) MB)"
    ;;
*)
    seeded=${KELVANI_SEEDED_HOME:?prepared home}
    if [[ -f "$seeded/environment" ]]; then use_stack_environment "$seeded/environment"; else use_closed_ports; fi
    home_folders "$HOME"
    cp -a "$seeded/home/." "$HOME/"
    # The emoji cache (17 MB) is linked, not copied, so the copy adds little to the start: the
    # program only reads it (a file that fails its check is removed and written anew).
    [[ -d "$seeded/emoji" ]] && cp -al "$seeded/emoji" "$HOME/$emoji_cache"
    exec "${KELVANI_PROGRAM:?program}" "$@"
    ;;
esac
