#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in the current directory.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build/default" --target kestrelbook
exec "$top/build/default/src/kestrelbook" "$@"
