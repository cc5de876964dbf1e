#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in a workspace: the folder given
# as argument, or named by KBK_WORKSPACE, or else the per-user data folder
# (~/.local/share/kestrelbook). A folder without a workspace gets the welcome workspace first;
# an existing workspace is used as it is and none of its files is overwritten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake --preset default -S "$top" >/dev/null
cmake --build "$top/build/default" --target kestrelbook kestrelbook-start
exec "$top/build/default/src/kestrelbook-start" "$@"
