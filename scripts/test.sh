#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once normally and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of code that crosses threads
# under ThreadSanitizer; then the programs as the run command builds them, in a real window
# and installed; then, where clang and its libFuzzer runtime are there, a short run of
# every fuzz target (KBK_FUZZ_SECONDS each, 30 by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
"$top/scripts/install-deps.sh" --fuzz
for preset in default asan tsan; do
    echo "=== $preset build ==="
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
# What the run command builds, in a real window and installed.
echo "=== run build ==="
cmake --preset run
cmake --build --preset run
ctest --preset run
if echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
    clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    "$top/fuzz/run-short.sh"
else
    echo "=== clang++ with libFuzzer not found: fuzz targets skipped ==="
fi
