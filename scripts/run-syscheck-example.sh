#!/usr/bin/env bash
# Builds the system check package (examples/setup/syscheck) and runs it silently twice in a
# sandbox under a temporary folder: once as it is, once asking for more disk space than there is,
# which it refuses. Prints the reports, the setup logs, the registry values it read and deleted,
# the task units it wrote and the access list it set. Expects a built tree in BUILD_DIR (default:
# build). Everything the runs make - temporary folder, registry store, units, caches - stays inside
# the temporary folder; systemd is never asked to load the task.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${BUILD_DIR:-$root/build}/bin
for program in scrivetsetup scrivetsetup-build scrivetsetup-reg wdm.lib; do
  if [ ! -e "$bin/$program" ]; then
    echo "run-syscheck-example.sh: $bin/$program is missing; build the project first (scripts/build.sh)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivetsetup-syscheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/registry" "$work/common" "$work/programs" "$work/home" "$work/units" "$work/installer"

sandbox=(
  TMPDIR="$work/tmp"
  HOME="$work/home"
  XDG_DATA_HOME="$work/home/.local/share"
  XDG_CONFIG_HOME="$work/home/.config"
  SCRIVET_REGISTRY_DIR="$work/registry"
  SCRIVET_COMMON_DATA_DIR="$work/common"
  SCRIVET_PROGRAM_FILES_DIR="$work/programs"
  SCRIVET_INSTALLER_DIR="$work/installer"
  SCRIVET_UNIT_DIR="$work/units"
)
reg() { env "${sandbox[@]}" "$bin/scrivetsetup-reg" "$@"; }

# The library whose version the check reports: zlib, wherever this system keeps it.
library=$(/sbin/ldconfig -p 2>/dev/null | awk '/libz\.so\.1 / && /x86-64|64bit/ {print $NF; exit}')
library=${library:-/lib/x86_64-linux-gnu/libz.so.1}

"$bin/scrivetsetup-build" "$root/examples/setup/syscheck/setup.project" \
  --engine "$bin/scrivetsetup" --output "$work/package" >/dev/null

key='HKCU\Software\Scrivet Demo\Syscheck'
reg add "$key" /v Greeting /t REG_SZ /d "Good day" /f >/dev/null
reg add "$key" /v Runs /t REG_DWORD /d 7 /f >/dev/null
reg add "$key" /v Blob /t REG_BINARY /d 01AB /f >/dev/null
reg add "$key" /v Obsolete /t REG_SZ /d "left by an old version" /f >/dev/null

run() {
  local name=$1
  shift
  local code=0
  env -u DISPLAY -u WAYLAND_DISPLAY "${sandbox[@]}" \
    "$work/package/syscheck" /s "/l=$work/$name.log" "REPORT=$work/$name-report.txt" "LIBRARY=$library" "$@" \
    || code=$?
  echo "== Report ($name)"
  if [ -f "$work/$name-report.txt" ]; then tr -d '\r' < "$work/$name-report.txt"; else echo "(no report was written)"; fi
  echo "== Setup log ($name): the lines of the commands"
  if [ -f "$work/$name.log" ]; then tr -d '\r' < "$work/$name.log" | grep -v '^ *</\?[A-Za-z]*>$' || true; fi
  echo "== Exit code ($name): $code"
  return $code
}

echo "== ScrivetSetup: examples/setup/syscheck"
run check
echo
echo "== Registry store after the check"
reg query "$key"
if reg query "$key" /v Obsolete >/dev/null 2>&1; then
  echo "run-syscheck-example.sh: the value Obsolete was not deleted" >&2
  exit 1
fi
echo
echo "== The task's units ($work/units)"
(cd "$work/units" && find . -type f | sort)
# A run as root is for every user (the system manager's units), any other for the running user.
scope=user manager=--user
if [ "$(id -u)" -eq 0 ]; then scope=system manager=--system; fi
folder="$work/units/$scope"
for unit in "$folder"/*; do
  echo "-- $(basename "$unit")"
  cat "$unit"
done
if command -v systemd-analyze >/dev/null 2>&1; then
  mkdir -p "$work/runtime" && chmod 700 "$work/runtime"
  XDG_RUNTIME_DIR="$work/runtime" systemd-analyze "$manager" verify "$folder"/*.timer \
    && echo "-- systemd-analyze verify: the units are sound"
else
  echo "-- systemd-analyze is not installed: the units are not verified"
fi
echo
echo "== Access list of the task's folder"
if command -v getfacl >/dev/null 2>&1; then
  getfacl --omit-header --absolute-names "$folder"
else
  ls -ld "$folder"
fi

echo
code=0
run refused NEEDMB=999999999 || code=$?
if [ "$code" -ne 3 ]; then
  echo "run-syscheck-example.sh: the check with too little disk space ended with $code, not 3" >&2
  exit 1
fi
if [ -n "$(ls -A "$work/tmp")" ]; then
  echo "run-syscheck-example.sh: the runs left files in their temporary folder:" >&2
  ls -lA "$work/tmp" >&2
  exit 1
fi
