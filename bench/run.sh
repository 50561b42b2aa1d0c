#!/usr/bin/env bash
# Builds the benchmark with Release flags and runs it. Arguments go to the benchmark:
#   bench/run.sh [--dir FOLDER] [--size-mb N] [--tokens N] [--repeat N] [--keep]
# The data folder defaults to a fresh folder under $TMPDIR (else /tmp), removed afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVET_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target scrivet_bench
exec "$build/bin/scrivet_bench" "$@"
