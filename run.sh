#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dir=$(bash "$root/tools/build.sh" Release kelvani-desktop | tail -n 1)
exec "$dir/ui/kelvani-desktop" "$@"
