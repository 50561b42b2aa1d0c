#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the CTest suite, then the Debian packages
# built, installed into a throw-away root and run from there (scripts/package.sh), then, as root with
# debootstrap at hand, setup packages on a minimal Debian system (scripts/test-bare-machine.sh), then
# the whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer and under
# ThreadSanitizer (scripts/sanitize.sh; SCRIVET_SANITIZERS is all, asan, tsan or none, default all),
# and last every fuzz harness for a few seconds (SCRIVET_FUZZ_SECONDS, default 3; 0 leaves the fuzz
# run out) so that no harness rots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build bash "$root/scripts/build.sh" "$@"
(cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
bash "$root/scripts/package.sh"
if [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null 2>&1; then
  BUILD_DIR=$build bash "$root/scripts/test-bare-machine.sh"
else
  echo "test.sh: the bare-machine test (scripts/test-bare-machine.sh) is skipped: it needs root and debootstrap"
fi
sanitizers=${SCRIVET_SANITIZERS:-all}
if [ "$sanitizers" != none ]; then
  bash "$root/scripts/sanitize.sh" "$sanitizers"
fi
seconds=${SCRIVET_FUZZ_SECONDS:-3}
if [ "$seconds" -gt 0 ]; then
  bash "$root/scripts/fuzz.sh" "$seconds"
fi
