#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (CTest's summary ends the run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir=$(bash "$root/tools/build.sh" Debug | tail -n 1)
cd "$dir"
exec ctest --output-on-failure --parallel "${KELVANI_JOBS:-$(nproc)}" "$@"
