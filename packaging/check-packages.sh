#!/usr/bin/env bash
# Checks the Debian packages given as arguments the way a user meets them: unpacks them into a
# throw-away root, runs scrivet --run on the example script and builds and runs the setup example
# with the installed scrivetsetup-build, all from the installed files; validates the desktop entry
# and the script type, and runs lintian when it is installed (its errors fail the check).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || { echo "usage: check-packages.sh PACKAGE.deb..." >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/scrivet-packages.XXXXXX")
trap 'rm -rf "$work"' EXIT
system=$work/root
mkdir -p "$system" "$work/home" "$work/tmp" "$work/registry" "$work/common" "$work/programs"
for deb in "$@"; do
  echo "== $(basename "$deb")"
  dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\|Section\|Installed-Size\):/  \1:/p'
  dpkg-deb -x "$deb" "$system"
done
fail() { echo "check-packages: $*" >&2; exit 1; }

# A clean environment inside the throw-away root: nothing of the user's or the build tree's.
run() {
  env -i PATH="$system/usr/bin:/usr/bin:/bin" HOME="$work/home" TMPDIR="$work/tmp" LANG=C.UTF-8 \
    XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    SCRIVET_REGISTRY_DIR="$work/registry" SCRIVET_COMMON_DATA_DIR="$work/common" \
    SCRIVET_PROGRAM_FILES_DIR="$work/programs" "$@"
}

echo "== Files"
for file in usr/bin/scrivet usr/lib/scrivet/scrivet usr/lib/scrivet/HELP/SCRIVET/1100.html \
  usr/share/applications/scrivet.desktop usr/share/icons/hicolor/scalable/apps/scrivet.svg \
  usr/share/mime/packages/scrivet.xml usr/share/man/man1/scrivet.1.gz \
  usr/bin/scrivetsetup usr/bin/scrivetsetup-build usr/bin/scrivetsetup-reg usr/lib/scrivetsetup/wdm.lib \
  usr/share/man/man1/scrivetsetup-build.1.gz usr/share/doc/scrivetsetup/setup-authoring.md \
  usr/share/doc/scrivetsetup/examples/demo/setup.project; do
  [ -e "$system/$file" ] || fail "$file is missing"
done
echo "  all present"

echo "== scrivet --run on the example script, from the installed program"
cp -r "$system/usr/share/doc/scrivet/examples/." "$work/scrivet-demo/" 2>/dev/null || {
  mkdir -p "$work/scrivet-demo" && cp -r "$system/usr/share/doc/scrivet/examples/." "$work/scrivet-demo/"; }
(cd "$work/scrivet-demo" && run scrivet --run demo.qvs) > "$work/demo.out"
tail -n 1 "$work/demo.out" | grep -qx '\[Information\] Process finished.' || fail "the demo did not finish: $(cat "$work/demo.out")"
cmp -s "$work/scrivet-demo/message.txt" "$work/scrivet-demo/message_copy.txt" || fail "the demo's Base64 round trip differs"
[ -s "$work/scrivet-demo/found.txt" ] || fail "the demo wrote no found.txt"
run scrivet --version
echo "  demo ran: $(wc -l < "$work/demo.out") lines of boxes, outputs as expected"

echo "== The setup example, built and run with the installed files"
run scrivetsetup-build "$system/usr/share/doc/scrivetsetup/examples/demo/setup.project" \
  --output "$work/demo-package"
set +e
run env -u DISPLAY "$work/demo-package/demo" /s "/l=$work/setup.log" "SUMMARY=$work/summary.txt"
code=$?
set -e
[ "$code" = 0 ] || fail "the setup example ended with $code: $(cat "$work/setup.log" 2>/dev/null)"
[ -s "$work/summary.txt" ] || fail "the setup example wrote no summary"
echo "  package built and run: exit 0, summary written"

echo "== Desktop entry and script type"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$system/usr/share/applications/scrivet.desktop"
  echo "  desktop-file-validate: no complaints"
else
  fail "desktop-file-validate is not installed (scripts/setup-deps.sh installs desktop-file-utils)"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  mkdir -p "$work/mime/packages"
  cp "$system/usr/share/mime/packages/scrivet.xml" "$work/mime/packages/"
  update-mime-database "$work/mime" >/dev/null 2>&1
  grep -q '^\*\.qvs' "$work/mime/globs" 2>/dev/null || grep -q 'qvs' "$work/mime/globs2" || fail "*.qvs is not in the type database"
  echo "  *.qvs is text/x-scrivet-script"
fi

echo "== lintian"
if command -v lintian >/dev/null 2>&1; then
  status=0
  lintian --fail-on error --profile debian "$@" || status=$?
  [ "$status" = 0 ] || fail "lintian reported errors"
  echo "  no errors"
else
  echo "  lintian is not installed: skipped"
fi
echo "check-packages: all checks passed"
