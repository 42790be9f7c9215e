#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
#   ./run.sh [program arguments]
#   ./run.sh --local [--fresh] [--two] [--dir FOLDER] [--help]
# With --local the program runs against the local service stack (a private prosody, the
# local test server and an answering peer, all on 127.0.0.1) with its own HOME inside the
# stack folder, build-release/localstack/ unless --dir names another; see the README's
# "Trying the client without the service".
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [[ "${1:-}" != "--local" ]]; then
    dir=$(bash "$root/tools/build.sh" Release kelvani-desktop | tail -n 1)
    exec "$dir/ui/kelvani-desktop" "$@"
fi
shift
usage="./run.sh --local [--fresh] [--two] [--dir FOLDER]
  --fresh       start the stack folder over: the sign-in wizard shows again
  --two         a second client as the second demo account, instead of the answering peer
  --dir FOLDER  keep the stack in FOLDER instead of build-release/localstack/
  --help        show this and stop"
stack=""
options=()
while (($#)); do
    case "$1" in
        --fresh|--two) options+=("$1"); shift ;;
        --dir) [[ $# -ge 2 ]] || { echo "run.sh: --dir needs a folder" >&2; exit 2; }; stack="$2"; shift 2 ;;
        --help|-h) echo "$usage"; exit 0 ;;
        *) echo "run.sh: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    esac
done
dir=$(bash "$root/tools/build.sh" Release kelvani-desktop kelvani-localstack kelvani-testserver kelvani-testprogram | tail -n 1)
# Whatever the stack writes (keys, passwords, the clients' data) is the owner's alone.
umask 077
exec "$dir/tools/localstack/kelvani-localstack" --dir "${stack:-$dir/localstack}" --client "$dir/ui/kelvani-desktop" "${options[@]}"
