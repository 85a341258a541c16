#!/usr/bin/env bash
# The program on other processors: installs the cross compilers and qemu-user
# when missing, cross-builds the program with its unit tests and fuzz
# targets for each processor from its preset into build-PROCESSOR (under
# UndefinedBehaviorSanitizer), builds the end-to-end tests of those programs
# for this machine once, into build-cross-e2e, and runs all of them under
# qemu-user. Then the example and the sources of the source fuzz corpus are
# converted by both programs, this machine's and the other processor's, and
# what each leaves compared. Last, the fuzz targets of the s390x build
# (big-endian; linked with the standalone driver) each run for a short time
# under qemu-user, with the options of tests/fuzz/targets.txt. Each program
# is built once. Exits non-zero on any failure.
#
#   .ci/portability.sh [PROCESSOR...]       (default: s390x aarch64)
#
# Environment: ZEPH_CROSS_FUZZ_SECONDS (default 30: seconds per fuzz target;
# 0 leaves the fuzzing out), ZEPH_NATIVE_BUILD_DIR (default build: the
# native program the others are compared with; built there when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
read_fuzz_targets
root=$PWD

processors=("$@")
((${#processors[@]})) || processors=(s390x aarch64)
fuzz_seconds="${ZEPH_CROSS_FUZZ_SECONDS:-30}"
native_build="${ZEPH_NATIVE_BUILD_DIR:-build}"
# The processor whose byte order differs from this machine's is the one the
# fuzz targets run on.
fuzz_processor=s390x

compilers=()
for processor in "${processors[@]}"; do
  compilers+=("g++-$processor-linux-gnu")
done
bash .ci/install-missing.sh cmake g++ libgtest-dev googletest qemu-user "${compilers[@]}"

work=$(mktemp -d /tmp/zeph-portability.XXXXXX)
trap 'rm -rf "$work"' EXIT

# The native program, for the comparisons.
if [[ ! -x $native_build/zeph2morva ]]; then
  cmake -S . -B "$native_build"
  cmake --build "$native_build" -j"$jobs" --target zeph2morva
fi

# Converts SOURCE_FILE with this machine's program and then with the
# other processor's (the rest of the arguments: emulator words and program),
# each in the same fresh folder, with the error location on and the
# traceback off (its addresses differ between processors), and compares the
# target, standard error, standard output, source and status each leaves.
compare_programs() {
  local source=$1
  shift
  local dir="$work/run" side status part
  for side in native cross; do
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$source" "$dir/ZEPH-data-A-sept08.txt"
    local program=("$@")
    [[ $side == native ]] && program=("$root/$native_build/zeph2morva")
    status=0
    (cd "$dir" && FOR_DISABLE_STACK_TRACE=1 ZEPH2MORVA_LOCATE=1 exec "${program[@]}" \
      >"$work/$side.stdout" 2>"$work/$side.stderr") || status=$?
    echo "$status" >"$work/$side.status"
    cp "$dir/out-MORVA-A-sept08.txt" "$work/$side.target"
    cp "$dir/ZEPH-data-A-sept08.txt" "$work/$side.source"
  done
  for part in target stderr stdout source status; do
    if ! cmp -s "$work/native.$part" "$work/cross.$part"; then
      echo "$source: the $part differs from this machine's program's"
      diff <(od -c "$work/native.$part") <(od -c "$work/cross.$part") | head -20
      return 1
    fi
  done
}

cross_builds=()
for processor in "${processors[@]}"; do
  echo "== $processor: build"
  cmake --preset "$processor" >/dev/null
  cmake --build --preset "$processor" -j"$jobs"
  cross_builds+=("$root/build-$processor")
done
echo "== the end-to-end tests of ${processors[*]}, built once for this machine"
cross_list=$(IFS=';'; echo "${cross_builds[*]}")
cmake -S tests/cross -B build-cross-e2e -DZEPH_CROSS_BUILD_DIR="$cross_list" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build build-cross-e2e -j"$jobs"

for processor in "${processors[@]}"; do
  build="build-$processor"
  clear_reports "$build/sanitizer-reports"
  echo "== $processor: unit tests and fuzz corpus replays under qemu-user"
  ctest --test-dir "$build" --output-on-failure --timeout 300 -j"$jobs"
  echo "== $processor: end-to-end tests under qemu-user"
  ctest --test-dir build-cross-e2e -L "^$processor\$" --output-on-failure --timeout 300 -j"$jobs"

  echo "== $processor: the example and the source fuzz corpus, compared with this machine's program"
  program=(qemu-"$processor" -L "/usr/$processor-linux-gnu" "$root/$build/zeph2morva")
  compare_programs examples/ZEPH-data-A-sept08.txt "${program[@]}"
  cmp examples/out-MORVA-A-sept08.txt "$work/cross.target" ||
    { echo "$processor: the example's target differs from examples/out-MORVA-A-sept08.txt"; exit 1; }
  # Sources of every kind: good lines and bad, each line end, long lines.
  compared=0
  for source in tests/fuzz/corpus/source_lines/*; do
    compare_programs "$source" "${program[@]}"
    compared=$((compared + 1))
  done
  echo "$processor: the example and $compared other sources convert as on this machine"
  no_reports "$build/sanitizer-reports" || { echo "$processor: UndefinedBehaviorSanitizer reported"; exit 1; }
done

if ((fuzz_seconds > 0)); then
  build="build-$fuzz_processor"
  [[ -d $build ]] || { echo "no $fuzz_processor build to fuzz with"; exit 1; }
  echo "== $fuzz_processor: fuzz targets, ${fuzz_seconds}s each under qemu-user, one per core"
  emulator=(qemu-"$fuzz_processor" -L "/usr/$fuzz_processor-linux-gnu")
  # qemu-user writes the core of a crashing program into the current folder.
  ulimit -c 0
  seed=${ZEPH_CROSS_FUZZ_SEED:-$(date +%s)}
  clear_reports "$build/sanitizer-reports"
  fuzz_one() {
    local target=$1 program="$build/tests/fuzz/$1_fuzz" status=0
    local options=(-max_total_time="$fuzz_seconds" -seed="$seed" -artifact_prefix="$work/$target-"
      -max_len="${fuzz_max_len[$target]}")
    [[ -n ${fuzz_dict[$target]} ]] && options+=(-dict="${fuzz_dict[$target]}")
    "${emulator[@]}" "$program" "${options[@]}" "tests/fuzz/corpus/$target" >"$work/$target.log" 2>&1 || status=$?
    if ((status != 0)); then
      echo "fuzz $target on $fuzz_processor: FAILED with status $status (seed $seed)"
      tail -40 "$work/$target.log"
      if [[ -f $work/$target-crash ]]; then
        od -A d -t x1 -v "$work/$target-crash" | head -40
        cp "$work/$target-crash" "$build/$target-crash"
        echo "input kept in $build/$target-crash; rerun with: ${emulator[*]} $program $build/$target-crash"
      fi
      return 1
    fi
    echo "fuzz $target on $fuzz_processor: $(grep '^Done' "$work/$target.log" | tail -1)"
  }
  fuzz_side_by_side "${fuzz_targets[@]}"
  no_reports "$build/sanitizer-reports" || failed+=("(UndefinedBehaviorSanitizer reports)")
  if ((${#failed[@]})); then
    echo "fuzzing on $fuzz_processor failed: ${failed[*]}"
    exit 1
  fi
fi
echo "portability passed: ${processors[*]}"
