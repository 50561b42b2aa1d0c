#!/usr/bin/env bash
# The main job on the shipped examples: installs what is missing, builds, runs the Scrivet demo script
# headless and prints what it wrote, then builds the example setup package and runs it silently,
# builds the wizard example and runs it headless with its answer file, and builds the system check
# example and runs it silently in a sandbox.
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
cd "$work"
ls -l access?.log found.txt notfound.txt message_base64.txt message_copy.txt
for f in found.txt notfound.txt message_base64.txt; do
  echo "-- $f"
  tr -d '\r' < "$f"; echo
done
cmp message.txt message_copy.txt && echo "-- message_copy.txt is byte for byte message.txt"
cd "$root"

if [ -f "$root/scripts/run-setup-example.sh" ]; then
  echo
  echo "== ScrivetSetup: examples/setup/demo"
  bash "$root/scripts/run-setup-example.sh"
fi

if [ -f "$root/scripts/run-wizard-example.sh" ]; then
  echo
  echo "== ScrivetSetup: examples/setup/wizard (headless, answered from answers.txt)"
  bash "$root/scripts/run-wizard-example.sh"
fi

if [ -f "$root/scripts/run-syscheck-example.sh" ]; then
  echo
  bash "$root/scripts/run-syscheck-example.sh"
fi

echo
echo "== ScrivetSetup: examples/setup/product (install, list, repair, remove)"
bash "$root/scripts/run-product-example.sh"
