#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus for a number of seconds (default 3). New inputs
# go to a temporary folder, never into the committed seeds. A crash, a hang, a leak or a
# sanitizer report fails the run; the input that caused it is kept as
# <build>/fuzz/artifacts/<target>-crash-<hash> (or -timeout-, -leak-, -oom-).
# Usage: run-fuzz.sh <fuzz build folder> <target, e.g. fuzz_message> [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$1"
target="$2"
seconds="${3:-3}"
seeds="$root/fuzz/corpus/${target#fuzz_}"
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvani-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 "$work" "$seeds"
