#!/usr/bin/env bash
# Builds every libFuzzer harness with clang into FUZZ_BUILD_DIR (default: build-fuzz): those of
# fuzz/ (<name>_fuzz) and those kept beside their code (scrivet/fuzz, setup/fuzz, setup/dialogs/fuzz,
# setup/installer/fuzz), and runs each for SECONDS (default 60) on a working corpus seeded from the
# repository's corpus folders of that harness (fuzz/corpus/<name>/, <folder>/fuzz/corpus/<name>/).
# Findings (crashes, time-outs, leaks, memory blow-ups) land in <build>/findings/<name>/ and make
# the script fail. Prints, per harness, the runs made, the seconds taken and what was found.
#
#   scripts/fuzz.sh [SECONDS] [HARNESS...]      e.g. scripts/fuzz.sh 600, scripts/fuzz.sh 5 archive
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCRIVET_BUILD_FUZZERS=ON -DSCRIVET_BUILD_TESTS=OFF -DSCRIVET_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzzers --parallel "$(nproc)"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for program in "$build"/bin/*_fuzz "$build"/bin/*_fuzzer; do
    [ -x "$program" ] || continue
    name=$(basename "$program")
    name=${name%_fuzzer}
    harnesses+=("${name%_fuzz}")
  done
fi

# Harnesses write their scratch files here, never into the user's temporary folder.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/scrivet-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
summary=()
for name in "${harnesses[@]}"; do
  program=$build/bin/${name}_fuzz
  [ -x "$program" ] || program=$build/bin/${name}_fuzzer
  if [ ! -x "$program" ]; then
    echo "fuzz.sh: no harness $name" >&2
    exit 2
  fi
  corpus=$build/corpus/$name
  findings=$build/findings/$name
  mkdir -p "$corpus" "$findings"
  log=$build/findings/$name.log
  echo "== $name (${seconds}s)"
  set +e
  seeds=()
  for short in "$name" "${name#setup_}" "${name#scrivet_}"; do
    for folder in "$root"/fuzz/corpus/"$short" "$root"/*/fuzz/corpus/"$short" "$root"/*/*/fuzz/corpus/"$short"; do
      [ -d "$folder" ] && [[ " ${seeds[*]} " != *" $folder "* ]] && seeds+=("$folder")
    done
  done
  started=$(date +%s)
  TMPDIR=$scratch "$program" "$corpus" "${seeds[@]}" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1
  code=$?
  set -e
  took=$(( $(date +%s) - started ))
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  found=$(find "$findings" -maxdepth 1 -type f | wc -l)
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then
    failed=1
    summary+=("$name: ${runs:-?} runs in ${took}s, FOUND $found (exit $code), see $log")
    tail -40 "$log"
  else
    summary+=("$name: ${runs:-?} runs in ${took}s, nothing found, corpus $(find "$corpus" -type f | wc -l) inputs")
  fi
done

echo
echo "== Fuzzing, ${seconds}s per harness"
printf '%s\n' "${summary[@]}"
exit "$failed"
