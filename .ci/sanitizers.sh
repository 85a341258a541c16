#!/usr/bin/env bash
# The whole test suite built and run under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the console-event tests under
# ThreadSanitizer, each from its preset (asan, tsan) in the preset's build
# directory. The sanitizers' switches and the settings of their runtimes are
# the build's own (cmake/ZephSanitizers.cmake); nothing is added here.
#
#   .ci/sanitizers.sh [asan|tsan]...     (default: both)
#
# Every sanitizer report fails the script, whether or not the test that met
# it noticed: each process's report goes to a file in the build's
# sanitizer-reports folder, and any file left there after a run is printed
# and counted as a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh

runs=("$@")
((${#runs[@]})) || runs=(asan tsan)

bash .ci/install-missing.sh cmake g++ libgtest-dev

status=0
for run in "${runs[@]}"; do
  case "$run" in
    asan) what="the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer"; targets=() ;;
    # Only the console-event tests run here: the program and the end-to-end tests.
    tsan) what="the console-event tests under ThreadSanitizer"; targets=(--target zeph2morva e2e_tests) ;;
    *) echo "unknown sanitizer run: $run"; exit 2 ;;
  esac
  build="build-$run"
  cmake --preset "$run" >/dev/null
  cmake --build --preset "$run" -j"$jobs" "${targets[@]}"
  reports="$build/sanitizer-reports"
  clear_reports "$reports"
  echo "== $what"
  ctest --preset "$run" || status=1
  no_reports "$reports" || { echo "$run: the sanitizers reported"; status=1; }
done
exit "$status"
