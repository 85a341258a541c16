#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (the fuzz preset, in build-fuzz)
# and runs each for a fixed time on a fresh copy of its seed corpus under
# tests/fuzz/corpus/, with the options of its row in tests/fuzz/targets.txt,
# as many at a time as the machine has cores. Any crash, sanitizer report,
# broken rule, time-out or memory blow-up fails the script; the input that
# caused it is printed in hex and kept.
#
#   .ci/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]     (default: 60, all targets)
#
# Environment: ZEPH_FUZZ_WORK_DIR (where the grown corpora, the logs and any
# crashing input are left; by default a fresh temporary directory, removed
# at the end unless a target failed: then it is kept and its name printed).
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
read_fuzz_targets

seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=("${fuzz_targets[@]}")
build=build-fuzz
if [[ -n ${ZEPH_FUZZ_WORK_DIR:-} ]]; then
  work="$ZEPH_FUZZ_WORK_DIR"
  keep_work=1
else
  work=$(mktemp -d /tmp/zeph-fuzz.XXXXXX)
  keep_work=0
fi
mkdir -p "$work"
trap '((keep_work)) || rm -rf "$work"' EXIT

# libFuzzer comes with clang's runtime libraries.
bash .ci/install-missing.sh cmake clang-14 libclang-rt-14-dev

# A build directory configured with another compiler cannot be switched over.
if [[ -f $build/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++-14$' "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target "${targets[@]/%/_fuzz}"

# A smaller quarantine than the default keeps the source target's large
# inputs from spending their time in the allocator; use-after-free is still
# caught for every block freed within the last 32 MiB of frees.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}:halt_on_error=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1:abort_on_error=1"

# Runs one target for its time; its report goes to its log, and a line to
# standard output when it is done.
fuzz_one() {
  local target=$1
  local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
    -max_len="${fuzz_max_len[$target]}")
  [[ -n ${fuzz_dict[$target]} ]] && options+=(-dict="${fuzz_dict[$target]}")
  local corpus="$work/$target-corpus" log="$work/$target.log" status=0 runs
  rm -rf "$corpus"
  cp -r "tests/fuzz/corpus/$target" "$corpus"
  echo "fuzz $target: ${seconds}s from $(ls "$corpus" | wc -l) seeds (log $log)"
  "$build/tests/fuzz/${target}_fuzz" "${options[@]}" -artifact_prefix="$work/$target-" "$corpus" >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -1)
  if ((status != 0)); then
    echo "fuzz $target: FAILED with status $status after ${runs:-an unknown number of runs}"
    grep -E -A30 'rule broken|ERROR: |runtime error|==ERROR' "$log" | head -60 || tail -40 "$log"
    for artifact in "$work/$target-"*; do
      [[ -f $artifact ]] || continue
      echo "input $artifact; rerun with: $build/tests/fuzz/${target}_fuzz $artifact"
      od -A d -t x1 -v "$artifact" | head -40
    done
    return 1
  fi
  echo "fuzz $target: ${runs:-? runs}, corpus grown to $(ls "$corpus" | wc -l) inputs"
}

fuzz_side_by_side "${targets[@]}"

if ((${#failed[@]})); then
  keep_work=1
  echo "fuzzing failed: ${failed[*]}; logs, corpora and inputs kept in $work"
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
