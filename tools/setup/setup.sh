#!/usr/bin/env bash
# Installs every Debian package listed in packages.txt that is not installed yet.
# Idempotent: runs apt-get update only when something must be installed.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -eq 0 ]] || sudo="sudo"
echo "setup: installing ${missing[*]}"
$sudo apt-get update -qq
# The chat server's package must not leave a system-wide server running: the test rig runs
# its own on loopback, one per test executable. RUNLEVEL=1 keeps the package scripts from
# starting it where they honour it; a server started all the same is stopped.
DEBIAN_FRONTEND=noninteractive RUNLEVEL=1 $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
if command -v systemctl >/dev/null && systemctl is-active --quiet prosody 2>/dev/null; then
    $sudo systemctl stop prosody || true
    $sudo systemctl disable --quiet prosody 2>/dev/null || true
elif command -v service >/dev/null && service prosody status >/dev/null 2>&1; then
    $sudo service prosody stop || true
fi
