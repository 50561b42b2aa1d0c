#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the CTest suite, then the Debian packages
# built, installed into a throw-away root and run from there (scripts/package.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
BUILD_DIR=${BUILD_DIR:-$root/build} bash "$root/scripts/build.sh" "$@"
(cd "${BUILD_DIR:-$root/build}" && ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
bash "$root/scripts/package.sh"
