#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time on a
# fresh copy of its seed corpus under tests/fuzz/corpus/. Any crash, sanitizer
# report, broken rule, time-out or memory blow-up fails the script; the input
# that caused it is printed in hex and kept.
#
#   .ci/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]     (default: 60, all targets)
#
# Environment: ZEPH_FUZZ_BUILD_DIR (default build-fuzz), ZEPH_FUZZ_WORK_DIR
# (where the grown corpora, the logs and any crashing input are left; by
# default a fresh temporary directory, removed at the end unless a target
# failed: then it is kept and its name printed).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(source_lines fixed_reader field_writers everyday_fields)
build="${ZEPH_FUZZ_BUILD_DIR:-build-fuzz}"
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
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZEPH_BUILD_FUZZ=ON -DZEPH_BUILD_TESTS=OFF -DZEPH_BUILD_BENCH=OFF -DZEPH_SANITIZE=
cmake --build "$build" -j2 --target "${targets[@]/%/_fuzz}"

# A smaller quarantine than the default keeps the source target's large
# inputs from spending their time in the allocator; use-after-free is still
# caught for every block freed within the last 32 MiB of frees.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=32}:halt_on_error=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}:halt_on_error=1:abort_on_error=1"

failed=()
for target in "${targets[@]}"; do
  options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1)
  case "$target" in
    source_lines) options+=(-max_len=4096 -dict=tests/fuzz/source_lines.dict) ;;
    fixed_reader) options+=(-max_len=20 -dict=tests/fuzz/fixed_reader.dict) ;;
    field_writers) options+=(-max_len=64) ;;
    everyday_fields) options+=(-max_len=21 -dict=tests/fuzz/fixed_reader.dict) ;;
  esac
  corpus="$work/$target-corpus"
  rm -rf "$corpus"
  cp -r "tests/fuzz/corpus/$target" "$corpus"
  log="$work/$target.log"
  echo "fuzz $target: ${seconds}s from $(ls "$corpus" | wc -l) seeds (log $log)"
  status=0
  "$build/tests/fuzz/${target}_fuzz" "${options[@]}" -artifact_prefix="$work/$target-" "$corpus" >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^Done \([0-9]*\) runs in \([0-9]*\) second.*/\1 runs in \2 s/p' "$log" | tail -1)
  if ((status != 0)); then
    failed+=("$target")
    echo "fuzz $target: FAILED with status $status after ${runs:-an unknown number of runs}"
    grep -E -A30 'rule broken|ERROR: |runtime error|==ERROR' "$log" | head -60 || tail -40 "$log"
    for artifact in "$work/$target-"*; do
      [[ -f $artifact ]] || continue
      echo "input $artifact; rerun with: $build/tests/fuzz/${target}_fuzz $artifact"
      od -A d -t x1 -v "$artifact" | head -40
    done
  else
    echo "fuzz $target: ${runs:-? runs}, corpus grown to $(ls "$corpus" | wc -l) inputs"
  fi
done

if ((${#failed[@]})); then
  keep_work=1
  echo "fuzzing failed: ${failed[*]}; logs, corpora and inputs kept in $work"
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"
