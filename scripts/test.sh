#!/usr/bin/env bash
# Installs what is missing, builds, runs every test, and then every fuzz harness for a few seconds
# (SCRIVET_FUZZ_SECONDS, default 3; 0 leaves the fuzz run out) so that no harness rots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
BUILD_DIR=${BUILD_DIR:-$root/build} bash "$root/scripts/build.sh" "$@"
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
seconds=${SCRIVET_FUZZ_SECONDS:-3}
if [ "$seconds" -gt 0 ]; then
  bash "$root/scripts/fuzz.sh" "$seconds"
fi
