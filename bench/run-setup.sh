#!/usr/bin/env bash
# Builds the setup engine and its benchmark with Release flags and runs it. Arguments go to the
# benchmark:
#   bench/run-setup.sh [--dir FOLDER] [--sizes N,N,...] [--lines N] [--references N] [--repeat N] [--keep]
# The data folder defaults to a fresh folder under $TMPDIR (else /tmp), removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVET_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target setup_bench
exec "$build/bin/setup_bench" --engine "$build/bin/scrivetsetup" "$@"
