#!/usr/bin/env bash
# The main job on the shipped examples: installs what is missing, builds, runs the Scrivet demo script
# headless and prints what it wrote, then builds the example setup package and runs it silently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$root/build}
bash "$root/scripts/build.sh"
bin=$BUILD_DIR/bin

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivet-example.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== Scrivet: examples/scrivet/demo.qvs"
cp -r "$root/examples/scrivet/." "$work/"
(cd "$work" && "$bin/scrivet" --run demo.qvs)
echo
echo "== Files the demo wrote"
(cd "$work" && ls -l out 2>/dev/null || ls -l)

if [ -x "$root/scripts/run-setup-example.sh" ]; then
  echo
  echo "== ScrivetSetup: examples/setup/demo"
  bash "$root/scripts/run-setup-example.sh"
fi
