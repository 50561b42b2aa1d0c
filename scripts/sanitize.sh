#!/usr/bin/env bash
# Builds the project and runs the whole test suite under the sanitizers, each in its own build
# folder: AddressSanitizer + UndefinedBehaviorSanitizer (build-asan) and ThreadSanitizer
# (build-tsan). Any report fails the run.
#
#   scripts/sanitize.sh [asan|tsan|all]       default: all
# ASAN_BUILD_DIR and TSAN_BUILD_DIR choose other folders.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
which=${1:-all}
suppressions=$root/scripts/sanitizers
jobs=$(nproc)

# -O1 with line tables only: readable reports at half the build time of -O2 with full debug data.
optimise=("-DCMAKE_BUILD_TYPE=RelWithDebInfo" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
          "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")

run_suite() {
  local build=$1
  ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 900
}

asan() {
  local build=${ASAN_BUILD_DIR:-$root/build-asan}
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer ($build)"
  BUILD_DIR=$build bash "$root/scripts/build.sh" "${optimise[@]}" -DSCRIVET_SANITIZE=ON -DSCRIVET_BUILD_BENCH=OFF
  # No strict_string_checks: the X keyboard library hands strndup() counted, unterminated texts of
  # the X server's replies, which that check takes for overflows.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
  LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite "$build"
}

tsan() {
  local build=${TSAN_BUILD_DIR:-$root/build-tsan}
  echo "== ThreadSanitizer ($build)"
  local flags="-fsanitize=thread -fno-omit-frame-pointer"
  BUILD_DIR=$build bash "$root/scripts/build.sh" "${optimise[@]}" -DSCRIVET_BUILD_BENCH=OFF \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread"
  # ThreadSanitizer needs the address layout it knows: run without address randomisation where the
  # machine lets us turn it off (some containers forbid it).
  local fixed=()
  if setarch "$(uname -m)" -R true 2>/dev/null; then
    fixed=(setarch "$(uname -m)" -R)
  else
    echo "sanitize.sh: address randomisation cannot be turned off here; ThreadSanitizer runs with it"
  fi
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp \
    "${fixed[@]}" bash -c "$(declare -f run_suite); jobs=$jobs run_suite '$build'"
}

# Runs one sanitizer's build and suite and says how long it took.
timed() {
  local started=$SECONDS
  "$1"
  echo "sanitize.sh: $1 build and suite took $((SECONDS - started)) s"
}

case $which in
  asan) timed asan ;;
  tsan) timed tsan ;;
  all) timed asan; timed tsan ;;
  *) echo "usage: scripts/sanitize.sh [asan|tsan|all]" >&2; exit 2 ;;
esac
