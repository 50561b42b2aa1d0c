#!/usr/bin/env bash
# Builds the installer benchmark with Release flags and runs it. Arguments go to the benchmark:
#   bench/run-installer.sh [--dir FOLDER] [--files N] [--size-mb N] [--repeat N] [--keep]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVET_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target installer_bench
exec "$build/bin/installer_bench" "$@"
