#!/usr/bin/env bash
# The long form of the send-queue soak test (tests/soak/): 30 minutes of faults unless the
# first argument gives other minutes, with pauses of the chat server of 5 to 30 seconds and
# full disks of the sender of 10 to 40 seconds (run as root, which may mount them); the
# second argument, when given, is the faults' seed. The figures are printed and written to
# soak-report.txt in the Debug build folder.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
minutes="${1:-30}"
dir=$(bash "$root/tools/build.sh" Debug soak_sendqueue | tail -n 1)
export KELVANI_SOAK_LONG=1
export KELVANI_SOAK_SECONDS=$((minutes * 60))
export KELVANI_SOAK_REPORT="$dir/soak-report.txt"
# QtTest ends a test function after five minutes unless told otherwise.
export QTEST_FUNCTION_TIMEOUT=$(((minutes * 60 + 900) * 1000))
if [[ -n "${2:-}" ]]; then
    export KELVANI_SOAK_SEED="$2"
fi
exec bash "$root/tools/test/run-isolated.sh" "$dir/tests/soak/soak_sendqueue"
