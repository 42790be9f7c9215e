#!/usr/bin/env bash
# Builds the fuzz targets (Debug build) and runs them one after another for longer than the
# test suite does. Usage: tools/fuzz.sh [seconds per target, default 600] [target...]
# Targets are named as in fuzz/ ("message" or "fuzz_message"); without any, all of them.
# Inputs that fail are kept in build-debug/fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-600}"
shift || true
dir=$(bash "$root/tools/build.sh" Debug kelvani_fuzz | tail -n 1)
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
status=0
for target in "${targets[@]}"; do
    target="fuzz_${target#fuzz_}"
    echo "== $target, $seconds s"
    bash "$root/tools/test/run-fuzz.sh" "$dir/fuzz" "$target" "$seconds" || status=1
done
exit $status
