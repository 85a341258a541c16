#!/usr/bin/env bash
# The whole test suite built and run under AddressSanitizer with
# UndefinedBehaviorSanitizer, and the console-event tests under
# ThreadSanitizer, each in a build directory of its own.
#
#   .ci/sanitizers.sh [asan|tsan]...     (default: both)
#
# Environment: ZEPH_ASAN_BUILD_DIR (default build-asan-ci), ZEPH_TSAN_BUILD_DIR
# (default build-tsan-ci).
#
# Every sanitizer report fails the script, whether or not the test that met it
# noticed: reports go to files (the tests compare standard error byte for
# byte, and a report from a converter that a test kills or drops to another
# user would otherwise be lost), and any such file left after a run is
# printed and counted as a failure. The builds stop at the first report of
# any kind (-fno-sanitize-recover=all).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=("$@")
((${#runs[@]})) || runs=(asan tsan)
asan_build="${ZEPH_ASAN_BUILD_DIR:-build-asan-ci}"
tsan_build="${ZEPH_TSAN_BUILD_DIR:-build-tsan-ci}"

# A fresh, world-writable directory for the reports of one run: some tests
# run the converter as an unprivileged user.
fresh_log_dir() {
  local dir="$1/sanitizer-reports"
  rm -rf "$dir"
  mkdir -p "$dir"
  chmod 1777 "$dir"
  echo "$(cd "$dir" && pwd)"
}

# Prints every report left in the directory; false when there is one.
no_reports() {
  local dir="$1" found=0
  for report in "$dir"/*; do
    [[ -f $report ]] || continue
    found=1
    echo "---- sanitizer report $report"
    cat "$report"
  done
  ((found == 0))
}

status=0

if [[ " ${runs[*]} " == *" asan "* ]]; then
  cmake -S . -B "$asan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPH_SANITIZE=address,undefined \
    -DZEPH_BUILD_TESTS=ON -DZEPH_BUILD_FUZZ=OFF -DZEPH_BUILD_BENCH=OFF
  cmake --build "$asan_build" -j2
  reports=$(fresh_log_dir "$asan_build")
  # log_path sends each process's report to a file of its own.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
  echo "== the whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer"
  ctest --test-dir "$asan_build" --output-on-failure || status=1
  no_reports "$reports" || { echo "AddressSanitizer/UndefinedBehaviorSanitizer reported"; status=1; }
  unset ASAN_OPTIONS UBSAN_OPTIONS
fi

if [[ " ${runs[*]} " == *" tsan "* ]]; then
  cmake -S . -B "$tsan_build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEPH_SANITIZE=thread \
    -DZEPH_BUILD_TESTS=ON -DZEPH_BUILD_FUZZ=OFF -DZEPH_BUILD_BENCH=OFF
  cmake --build "$tsan_build" -j2 --target zeph2morva e2e_tests
  reports=$(fresh_log_dir "$tsan_build")
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:log_path=$reports/tsan"
  echo "== the console-event tests under ThreadSanitizer"
  "$tsan_build/tests/e2e_tests" --gtest_filter='ConsoleEvents.*' || status=1
  no_reports "$reports" || { echo "ThreadSanitizer reported"; status=1; }
  unset TSAN_OPTIONS
fi

exit "$status"
