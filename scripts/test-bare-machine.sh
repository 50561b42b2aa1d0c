#!/usr/bin/env bash
# Runs setup packages on a bare machine: a minimal Debian 12 system (debootstrap --variant=minbase
# bookworm) with no library beyond what such a system has, entered with chroot.
#   1. examples/setup/demo (the package of the main job), silently: exit 0, its summary and its
#      product's state written, its setup log complete, nothing left in /tmp.
#   2. a package that asks a question, run without "/s", with no display and no terminal (standard
#      input from /dev/null, output into a file): nobody can answer it.
#   3. without Xvfb's display it is left at that; with one (Xvfb on the host, its socket bound into
#      the root): a plain package, whose window module finds no Qt, says so in one line and runs
#      in the terminal; the wizard example built with --bundle-ui shows its first page with the Qt
#      it carries (picture: BUILD_DIR/bare-machine/wizard-first-page.png).
# Needs root (chroot, mount) and debootstrap; the minimal root is made once and kept in
# BUILD_DIR/bare-machine/root (delete it to make it anew), each run works on a fresh copy of it.
# Expects a built tree in BUILD_DIR (default: build).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
bin=$build/bin
cache=$build/bare-machine
name=test-bare-machine.sh

fail() {
  echo "$name: FAILED: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  echo "$name: needs root (chroot)" >&2
  exit 2
fi
command -v debootstrap >/dev/null || { echo "$name: needs debootstrap" >&2; exit 2; }
for program in scrivetsetup scrivetsetup-build wdm.lib scrivetsetup-ui.so; do
  [ -e "$bin/$program" ] || { echo "$name: $bin/$program is missing; build the project first" >&2; exit 2; }
done

mkdir -p "$cache"
if [ ! -x "$cache/root/bin/sh" ]; then
  mirror=$(grep -rhoE 'https?://[^ ]*/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
    head -1 | tr -d ' ' || true)
  echo "$name: making the minimal root (debootstrap --variant=minbase bookworm)"
  rm -rf "$cache/root.partial"
  debootstrap --variant=minbase bookworm "$cache/root.partial" "${mirror:-http://deb.debian.org/debian}" \
    > "$cache/debootstrap.log" 2>&1 || fail "debootstrap failed, see $cache/debootstrap.log"
  mv "$cache/root.partial" "$cache/root"
fi

machine=$cache/machine
mounts=()
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "${mounts[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
rm -rf "$machine"
cp -a "$cache/root" "$machine"
mount -t proc proc "$machine/proc"
mounts+=("$machine/proc")

# Packages are built on the host and copied in, as a user would copy them.
packages=$machine/packages
question=$cache/question-project
rm -rf "$question"
mkdir -p "$question/support" "$question/data"
cat > "$question/setup.project" <<'PROJECT'
[Product]
Code = {0B7E3F52-6A1D-4C9E-8F20-3D5A7C9E1B42}
Title = Question
Version = 1.0.0
CacheMode = 0
CodePage = 65001
BaseName = question

[Languages]
Offer = FALSE
Default = English

[Paths]
Script = setup.script
Support = support
Data = data
PROJECT
cat > "$question/setup.script" <<'SCRIPT'
MessageBox | $TITLE$ | Go on with the installation? | 0 | 2 | ANSWER
Write to Text File | /root/answer.txt | $ANSWER$ | FALSE
SCRIPT
"$bin/scrivetsetup-build" "$root/examples/setup/demo/setup.project" --output "$packages/demo" >/dev/null
"$bin/scrivetsetup-build" "$question/setup.project" --output "$packages/question" >/dev/null
"$bin/scrivetsetup-build" "$root/examples/setup/wizard/setup.project" --output "$packages/wizard" --bundle-ui

# Runs a shell command inside the machine with a clean environment ($1: extra variables).
in_machine() {
  local variables=$1
  shift
  # shellcheck disable=SC2086
  chroot "$machine" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 $variables \
    /bin/sh -c "$*"
}

echo "== 1. silent run of the demo package"
set +e
in_machine "" "cd /packages/demo && ./demo /s /l=/root/demo.log SUMMARY=/root/summary.txt" > "$cache/silent.out" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || { cat "$cache/silent.out" >&2; fail "the silent run ended with $code"; }
[ -f "$machine/root/summary.txt" ] || fail "no summary after the silent run"
tr -d '\r' < "$machine/root/summary.txt" > "$cache/summary.txt"
grep -qx 'Run:            first installation, silent' "$cache/summary.txt" ||
  fail "unexpected summary: $(cat "$cache/summary.txt")"
grep -qx 'Setup log:      /root/demo.log' "$cache/summary.txt" || fail "the summary does not see the setup log"
[ -f "$machine/var/lib/scrivet/registry/machine.db" ] || fail "no registry store in /var/lib/scrivet after the run"
tr -d '\r' < "$machine/root/demo.log" > "$cache/demo.log"
grep -qx '  <RunScript>' "$cache/demo.log" || fail "the setup log shows no script run"
grep -qx '</Wendmoor>' "$cache/demo.log" || fail "the setup log has no closing tag: $(cat "$cache/demo.log")"
if grep -q 'error' "$cache/demo.log"; then fail "the setup log reports an error: $(cat "$cache/demo.log")"; fi
[ -z "$(ls -A "$machine/tmp")" ] || fail "the run left files in /tmp: $(ls -A "$machine/tmp")"
echo "exit 0, /root/summary.txt and the registry store written, setup log complete, /tmp clean"

echo "== 2. a question with no display and no terminal"
set +e
in_machine "" "cd /packages/question && ./question" < /dev/null > "$cache/question.out" 2>&1
code=$?
set -e
cat "$cache/question.out"
echo "exit code $code"
# Nobody can answer: the run ends at the question with its own exit code and says how to run it
# unattended; nothing after the question runs.
grep -q 'Cannot ask "Go on with the installation?": there is no display, no terminal and no answer file.' \
  "$cache/question.out" || fail "the refusal to ask was not written out"
grep -q '/answers=FILE' "$cache/question.out" || fail "the refusal does not name /answers=FILE"
[ "$code" -eq 17 ] || fail "the run with nobody to answer ended with $code, not 17"
[ ! -e "$machine/root/answer.txt" ] || fail "the run went on past the question: $(cat "$machine/root/answer.txt")"

if ! command -v Xvfb >/dev/null; then
  echo "== 3. skipped: no Xvfb on the host"
  exit 0
fi
echo "== 3. windows on Xvfb"
display=
for n in $(seq 91 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || fail "no free display number"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$cache/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -e "/tmp/.X11-unix/X$display" ] || fail "Xvfb did not start"
mkdir -p "$machine/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$machine/tmp/.X11-unix"
mounts+=("$machine/tmp/.X11-unix")
# A desktop has fonts and fontconfig's configuration (neither is Qt); a minimal system has neither.
mkdir -p "$machine/usr/share/fonts" "$machine/etc/fonts"
cp -a /usr/share/fonts/truetype "$machine/usr/share/fonts/"
cp -a /etc/fonts/. "$machine/etc/fonts/"
[ -d /usr/share/fontconfig ] && cp -a /usr/share/fontconfig "$machine/usr/share/"

set +e
in_machine "DISPLAY=:$display" "cd /packages/question && ./question" < /dev/null > "$cache/no-qt.out" 2>&1
code=$?
set -e
head -1 "$cache/no-qt.out"
grep -q '^The windows cannot be shown (libQt6.*: cannot open shared object file: No such file or directory); the setup runs in the terminal\.$' \
  "$cache/no-qt.out" || fail "the package without Qt did not say that its windows cannot be shown"
# Then the terminal interface takes over; with no terminal either, nobody can answer its question.
[ "$code" -eq 17 ] || fail "the package without Qt and without a terminal ended with $code, not 17"
grep -q '^Cannot ask "Go on with the installation?"' "$cache/no-qt.out" ||
  fail "the package without Qt did not go on in the terminal interface: $(cat "$cache/no-qt.out")"

in_machine "DISPLAY=:$display" "cd /packages/wizard && exec ./wizard" < /dev/null > "$cache/wizard.out" 2>&1 &
wizard_pid=$!
shown=
for _ in $(seq 100); do
  if DISPLAY=:$display xdotool search --onlyvisible --name . >/dev/null 2>&1; then shown=1; break; fi
  kill -0 "$wizard_pid" 2>/dev/null || break
  sleep 0.2
done
sleep 1
picture=$cache/wizard-first-page.png
xwd -root -display ":$display" | convert xwd:- "$picture"
kill "$wizard_pid" 2>/dev/null || true
wait "$wizard_pid" 2>/dev/null || true
[ -n "$shown" ] || { cat "$cache/wizard.out" >&2; fail "the bundled-UI package showed no window"; }
if grep -q 'cannot be shown' "$cache/wizard.out"; then cat "$cache/wizard.out" >&2; fail "the bundled Qt was not loaded"; fi
echo "the bundled-UI package shows its window: $picture"
