#!/usr/bin/env bash
# Configures and builds the project into build-<type>/ (Debug for tests, Release to run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
type="${1:-Release}"
dir="$root/build-${type,,}"
bash "$root/tools/setup/setup.sh" >&2
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DKELVANI_WERROR=ON >&2
cmake --build "$dir" --parallel "$(nproc)" >&2
echo "$dir"
