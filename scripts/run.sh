#!/usr/bin/env bash
# Installs what is missing, builds every program (optimised, with debug information, in
# build/run; the tests keep build/default) and starts the program in a workspace: the folder
# given as argument, or named by KBK_WORKSPACE, or else the per-user data folder
# (~/.local/share/kestrelbook). A folder without a workspace gets the welcome workspace first;
# an existing workspace is used as it is and none of its files is overwritten.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
# The presets are found in the top folder; the workspace argument stays relative to the caller's.
(cd "$top" && cmake --preset run >/dev/null && cmake --build --preset run)
exec "$top/build/run/src/kestrelbook-start" "$@"
