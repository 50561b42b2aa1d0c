#!/usr/bin/env bash
# Builds the example product (examples/setup/product) with scrivetsetup-build and takes it through
# its life: installs it silently into a folder of this run, lists it as installed, runs the
# installed program, deletes one of its files and repairs it with the same package, then removes
# it with the uninstall command the engine cache registered. After each step it prints the files
# on disk, the registry keys, the installer's records and the setup log's lines of that step.
# Expects a built tree in BUILD_DIR (default: build). Everything the runs make - temporary folder,
# registry store, engine cache, installer records, the product's folder - stays inside a temporary
# folder that is removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
for program in scrivetsetup scrivetsetup-build scrivetsetup-reg wdm.lib; do
  if [ ! -e "$bin/$program" ]; then
    echo "run-product-example.sh: $bin/$program is missing; build the project first (scripts/build.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivetsetup-product.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/registry" "$work/common" "$work/programs" "$work/home" "$work/installer"
target="$work/programs/Scrivet Notes"

export TMPDIR="$work/tmp" HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CONFIG_HOME="$work/home/.config" SCRIVET_REGISTRY_DIR="$work/registry"
export SCRIVET_COMMON_DATA_DIR="$work/common" SCRIVET_PROGRAM_FILES_DIR="$work/programs"
export SCRIVET_INSTALLER_DIR="$work/installer"
unset DISPLAY WAYLAND_DISPLAY
# root installs for all users (machine hive, common engine cache), anyone else for themselves.
if [ "$(id -u)" = 0 ]; then
  hive=HKLM cache="$work/common"
else
  hive=HKCU cache="$XDG_DATA_HOME"
fi
mkdir -p "$cache"

# The files below a folder, with their sizes; "(none)" when there are none.
files() {
  if [ -d "$1" ] && [ -n "$(find "$1" -type f -print -quit)" ]; then
    (cd "$1" && find . -type f -printf '  %P (%s bytes)\n' | sort)
  else
    echo "  (none)"
  fi
}

# What a step left behind: the product's folder, the engine cache, the records and the log lines of
# the installer call.
report() {
  local log=$1
  echo "-- Product folder: $target"
  files "$target"
  echo "-- Engine cache: $cache"
  files "$cache"
  echo "-- Installer records: $work/installer"
  files "$work/installer"
  echo "-- Registry keys"
  local found=0
  for key in "$hive\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall" \
             "$hive\SOFTWARE\Brenholt\Wendmoor\Ident.Cache" \
             "$hive\SOFTWARE\ScrivetSetup\Installer\Products"; do
    if "$bin/scrivetsetup-reg" query "$key" >/dev/null 2>&1; then
      "$bin/scrivetsetup-reg" query "$key" /s | grep -v '^$' | sed 's/^/  /'
      found=1
    fi
  done
  [ "$found" = 1 ] || echo "  (none)"
  echo "-- Setup log: the installer call"
  tr -d '\r' < "$log" | sed -n '/^InstallProduct:/,/^Installer call ended:/p' | grep -v '^Property(S):' | sed 's/^/  /'
}

echo "== Build examples/setup/product"
"$bin/scrivetsetup-build" "$root/examples/setup/product/setup.project" \
  --engine "$bin/scrivetsetup" --output "$work/package"
package="$work/package/notes-setup"

echo
echo "== Install into $target"
"$package" /s "/l=$work/install.log" "TARGETDIR=$target"
report "$work/install.log"

echo
echo "== Listed as installed (scrivetsetup-reg installed)"
"$bin/scrivetsetup-reg" installed

echo
echo "== The installed program writes its log"
NOTES_FILE="$work/home/notes.txt" "$target/bin/notes" "Buy milk"
echo "-- $target/logs/notes.log"
sed 's/^/  /' "$target/logs/notes.log"

echo
echo "== Repair after docs/changes.txt was deleted"
rm "$target/docs/changes.txt"
"$package" /s "/l=$work/repair.log"
if [ -f "$target/docs/changes.txt" ]; then echo "docs/changes.txt is back"; else echo "docs/changes.txt is still missing" >&2; exit 1; fi
report "$work/repair.log"

echo
echo "== Remove with the registered uninstall command"
uninstall=$("$bin/scrivetsetup-reg" query "$hive\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Scrivet Notes" \
  /v UninstallString | sed -n 's/^ *UninstallString *REG_SZ *//p')
echo "$uninstall"
engine=${uninstall#\"}
engine=${engine%%\"*}
"$engine" /s "/l=$work/remove.log" REMOVE=TRUE MODIFY=FALSE
report "$work/remove.log"

echo
echo "== Listed as installed afterwards"
"$bin/scrivetsetup-reg" installed
left=$(find "$work/programs" "$cache" "$work/tmp" -mindepth 1 | wc -l)
if [ "$left" != 0 ]; then
  echo "run-product-example.sh: the removal left files behind:" >&2
  find "$work/programs" "$cache" "$work/tmp" -mindepth 1 >&2
  exit 1
fi
echo "Nothing is left in the product folder, the engine cache or the temporary folder."
