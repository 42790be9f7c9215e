#!/usr/bin/env bash
# Runs one test executable with its own temporary HOME, XDG and runtime folders, so a
# test never touches the real user's files, and removes them afterwards.
set -u
sandbox=$(mktemp -d "${TMPDIR:-/tmp}/kelvani-test.XXXXXX")
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/data" "$sandbox/config" "$sandbox/cache" "$sandbox/runtime" "$sandbox/tmp"
chmod 700 "$sandbox/runtime"
export HOME="$sandbox/home"
export XDG_DATA_HOME="$sandbox/data"
export XDG_CONFIG_HOME="$sandbox/config"
export XDG_CACHE_HOME="$sandbox/cache"
export XDG_RUNTIME_DIR="$sandbox/runtime"
export TMPDIR="$sandbox/tmp"
export QT_QPA_PLATFORM=offscreen
"$@"
