#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short while (KBK_FUZZ_SECONDS,
# 30 by default) from its seed corpus. Inputs the fuzzer finds go to a scratch folder under
# build/fuzz, never into the seeds; a crashing input is kept there and fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
seconds=${KBK_FUZZ_SECONDS:-30}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DKBK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(xmldatabase readers wholedocument settings textcodec timesums markdown amounts)
# Only the targets: the tests were built and run by the normal and sanitizer builds.
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"
run() {
    local name=$1
    shift
    local work="build/fuzz/short/$name"
    mkdir -p "$work/corpus" "$work/crashes"
    echo "=== fuzz_$name, $seconds s ==="
    "build/fuzz/fuzz/fuzz_$name" "$work/corpus" "$@" -max_total_time="$seconds" \
        -artifact_prefix="$work/crashes/" -print_final_stats=1 2>&1 | tail -n 12
}
run xmldatabase fuzz/corpus -dict=fuzz/xml.dict
run readers fuzz/corpus fuzz/corpus-wholedocument -dict=fuzz/xml.dict
run wholedocument fuzz/corpus-wholedocument -dict=fuzz/xml.dict
run settings fuzz/corpus-settings
run textcodec fuzz/corpus-textcodec
run timesums fuzz/corpus-timesums
run markdown fuzz/corpus-markdown
run amounts fuzz/corpus-amounts
