#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the CTest suite, then the Debian packages
# built, installed into a throw-away root and run from there (scripts/package.sh), then, as root with
# debootstrap at hand, setup packages on a minimal Debian system (scripts/test-bare-machine.sh).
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
