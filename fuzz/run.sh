#!/usr/bin/env bash
# Builds the fuzz harnesses with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer
# and runs each for a while:
#   fuzz/run.sh [SECONDS]          (default 60 seconds per harness)
# The corpora grow in build-fuzz/corpus/<harness>/; the script sources of examples/setup seed the
# script-source harness. A harness that finds a fault stops and leaves its input as crash-* in the
# current folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${1:-60}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSCRIVET_BUILD_FUZZ=ON \
  -DSCRIVET_BUILD_TESTS=OFF -DSCRIVET_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_script_source fuzz_payload fuzz_expansion
mkdir -p "$build/corpus/fuzz_script_source" "$build/corpus/fuzz_payload" "$build/corpus/fuzz_expansion"
cp "$root"/examples/setup/*/setup.script "$build/corpus/fuzz_script_source/" 2>/dev/null || true
for harness in fuzz_script_source fuzz_payload fuzz_expansion; do
  echo "== $harness ($seconds s)"
  "$build/bin/$harness" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    "$build/corpus/$harness"
done
