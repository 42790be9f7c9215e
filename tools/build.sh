#!/usr/bin/env bash
# Configures and builds the project into build-<type>/ (Debug for tests, Release to run and
# to benchmark). Usage: build.sh [type] [target...]; without targets everything is built.
# KELVANI_JOBS sets the number of compile jobs (default: one per core); a compiler launcher
# such as ccache is taken from CMAKE_CXX_COMPILER_LAUNCHER when the environment sets it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"
shift || true
targets=()
for target in "$@"; do targets+=(--target "$target"); done
dir="$root/build-${type,,}"
# Every target uses precompiled headers, which ccache refuses to cache without these.
if [[ "${CMAKE_CXX_COMPILER_LAUNCHER:-}" == *ccache* ]]; then
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
    # Debug builds would otherwise key every object on its build folder, so a second
    # checkout of the same sources could reuse nothing.
    export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
bash "$root/tools/setup/setup.sh" >&2
# Qt's moc step does not always notice a header added to an existing build folder: when
# the set of source files changed since the last build, make it scan everything again.
sources_list=$(cd "$root" && find core ui tests tools bench \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort | sha1sum)
if [[ -d "$dir" && "$(cat "$dir/.source-list" 2>/dev/null)" != "$sources_list" ]]; then
    find "$dir" -path '*_autogen/timestamp' -delete
fi
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKELVANI_WERROR=ON >&2
cmake --build "$dir" --parallel "${KELVANI_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$sources_list" > "$dir/.source-list"
echo "$dir"
