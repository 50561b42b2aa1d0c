#!/usr/bin/env bash
# Builds the wizard example package (examples/setup/wizard) with scrivetsetup-build into a temporary
# folder and runs it headless: every page of the wizard is written as the user would see it and
# answered from examples/setup/wizard/answers.txt (forward, back to the licence, forward again, the
# finish page's View Readme button, Finish). Expects a built tree in BUILD_DIR (default: build).
# Everything the run makes stays inside the temporary folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
for program in scrivetsetup scrivetsetup-build wdm.lib; do
  if [ ! -e "$bin/$program" ]; then
    echo "run-wizard-example.sh: $bin/$program is missing; build the project first (scripts/build.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivetsetup-wizard.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/registry" "$work/common" "$work/programs" "$work/home"

"$bin/scrivetsetup-build" "$root/examples/setup/wizard/setup.project" \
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
  "$work/package/wizard" "/answers=$root/examples/setup/wizard/answers.txt"
code=$?
set -e

echo
echo "== Exit code: $code"
if [ -n "$(ls -A "$work/tmp")" ]; then
  echo "run-wizard-example.sh: the run left files in its temporary folder:" >&2
  ls -lA "$work/tmp" >&2
  exit 1
fi
exit "$code"
