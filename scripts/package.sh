#!/usr/bin/env bash
# Builds the Debian packages of both programs with CPack, then installs them into a throw-away root
# and runs them from there (packaging/check-packages.sh): scrivet and scrivetsetup, in
# PACKAGE_BUILD_DIR/packages (default: build-package/packages).
#   bash scripts/package.sh              build, package and check
#   bash scripts/package.sh --no-check   build and package only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PACKAGE_BUILD_DIR:-$root/build-package}
check=1
[ "${1:-}" = "--no-check" ] && check=0

bash "$root/scripts/setup-deps.sh"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DSCRIVET_BUILD_TESTS=OFF -DSCRIVET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >/dev/null)
ls -l "$build"/packages/*.deb
if [ "$check" = 1 ]; then
  bash "$root/packaging/check-packages.sh" "$build"/packages/*.deb
fi
