#!/usr/bin/env bash
# Builds the demo setup package (examples/setup/demo) with scrivetsetup-build into a temporary
# folder, runs it silently with a setup log, and prints the summary it wrote and the log.
# Expects a built tree in BUILD_DIR (default: build). Everything the run makes - temporary
# folder, registry store, engine cache, program folders - stays inside the temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
for program in scrivetsetup scrivetsetup-build wdm.lib; do
  if [ ! -e "$bin/$program" ]; then
    echo "run-setup-example.sh: $bin/$program is missing; build the project first (scripts/build.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivetsetup-example.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/registry" "$work/common" "$work/programs" "$work/home"

"$bin/scrivetsetup-build" "$root/examples/setup/demo/setup.project" \
  --engine "$bin/scrivetsetup" --output "$work/package"

set +e
env -u DISPLAY -u WAYLAND_DISPLAY \
  TMPDIR="$work/tmp" \
  HOME="$work/home" \
  XDG_DATA_HOME="$work/home/.local/share" \
  XDG_CONFIG_HOME="$work/home/.config" \
  SCRIVET_REGISTRY_DIR="$work/registry" \
  SCRIVET_COMMON_DATA_DIR="$work/common" \
  SCRIVET_PROGRAM_FILES_DIR="$work/programs" \
  DEMO_GREETING="${DEMO_GREETING:-Good day}" \
  "$work/package/demo" /s "/l=$work/setup.log" "SUMMARY=$work/summary.txt"
code=$?
set -e

echo "== Summary ($work/summary.txt)"
if [ -f "$work/summary.txt" ]; then tr -d '\r' < "$work/summary.txt"; else echo "(no summary was written)"; fi
echo
echo "== Setup log"
if [ -f "$work/setup.log" ]; then tr -d '\r' < "$work/setup.log"; else echo "(no setup log was written)"; fi
echo
echo "== Exit code: $code"
if [ -n "$(ls -A "$work/tmp")" ]; then
  echo "run-setup-example.sh: the run left files in its temporary folder:" >&2
  ls -lA "$work/tmp" >&2
  exit 1
fi
exit "$code"
