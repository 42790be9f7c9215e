#!/usr/bin/env bash
# The real window's soak (tests/soak/soak_window.cpp): the program a user runs, signed in on a
# private prosody and the test web API, typed into with xdotool on a private X server, killed
# at least 40 times, its disk filled twice, its line slowed, cut and stalled, its clock moved
# ahead and back, beside a partner whose clock is behind. 15 minutes of faults unless the first
# argument gives other minutes; the second argument, when given, is the faults' seed. Run as
# root (the full disks are mounted); needs Xvfb, xdotool and libfaketime. The figures are
# printed and written to window-soak-report[-SEED].txt in the Debug build folder; the program's
# own log of the run is kept there as window-soak-desktop[-SEED].log.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
minutes="${1:-15}"
dir=$(bash "$root/tools/build.sh" Debug soak_window | tail -n 1)
export KELVANI_SOAK_SECONDS=$((minutes * 60))
suffix=${2:+-$2}
export KELVANI_SOAK_REPORT="$dir/window-soak-report$suffix.txt"
export KELVANI_SOAK_LOG_COPY="$dir/window-soak-desktop$suffix.log"
# QtTest ends a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=$(((minutes * 60 * 3 + 900) * 1000))
if [[ -n "${2:-}" ]]; then
    export KELVANI_SOAK_SEED="$2"
fi
exec bash "$root/tools/test/run-isolated.sh" bash "$root/tools/test/xvfb-run.sh" "-screen 0 1366x800x24" \
    "$dir/tests/soak/soak_window"
