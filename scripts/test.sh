#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. As root with debootstrap at hand it also
# runs setup packages on a minimal Debian system (scripts/test-bare-machine.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
build=${BUILD_DIR:-$root/build}
BUILD_DIR=$build bash "$root/scripts/build.sh" "$@"
bare=0
if [ "$(id -u)" -eq 0 ] && command -v debootstrap >/dev/null 2>&1; then
  BUILD_DIR=$build bash "$root/scripts/test-bare-machine.sh" || bare=$?
else
  echo "test.sh: the bare-machine test (scripts/test-bare-machine.sh) is skipped: it needs root and debootstrap"
fi
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
if [ "$bare" -ne 0 ]; then
  echo "test.sh: the bare-machine test failed (exit $bare)" >&2
fi
exit "$bare"
