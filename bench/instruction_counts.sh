#!/usr/bin/env bash
# Instructions of the converter per source line and at start-up, counted by
# callgrind, which does not move with the machine's load the way times do.
#
#   bench/instruction_counts.sh BUILD_DIR [LINES]
#
# BUILD_DIR is a build with -DZEPH_BUILD_BENCH=ON (the configuration that
# ships). The sources are process_bench's (the realistic ones and the stress
# mix), cut to their first LINES lines (100,000 by default). A line's cost is
# the whole run's count less that of a run on an empty source, over LINES;
# start-up is the run on the empty source beside the read-only floor's.
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [LINES]}" && pwd)
lines=${2:-100000}
source_name=ZEPH-data-A-sept08.txt
target_name=out-MORVA-A-sept08.txt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# process_bench fails when a timed goal is not met, which does not matter here.
inputs=$({ "$build/bench/process_bench" "$build" --runs 1 --cases adrb --keep --dir "$work" || true; } |
  sed -n 's/^inputs kept in //p')
[[ -d $inputs ]] || { echo "$0: process_bench kept no inputs" >&2; exit 1; }

# count FOLDER PROGRAM [ARGUMENTS...]: the instructions of one run in FOLDER,
# over a fresh target.
count() {
  local folder=$1
  shift
  (cd "$folder" && rm -f "$target_name" &&
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : //p')
}

mkdir "$work/empty"
: >"$work/empty/$source_name"
empty=$(count "$work/empty" "$build/zeph2morva")
floor=$(count "$work/empty" "$build/bench/floor_read_only" "$source_name" "$target_name")
printf 'start-up and end, empty source: %d instructions (read-only floor %d, %+d)\n' \
  "$empty" "$floor" $((empty - floor))

for case in a:"converted lines, realistic" d:"dropped lines, realistic" \
  r:"realistic mixed file (12% dropped)" b:"dropped lines, stress mix"; do
  key=${case%%:*}
  mkdir "$work/cut-$key"
  head -n "$lines" "$inputs/$key/$source_name" >"$work/cut-$key/$source_name"
  total=$(count "$work/cut-$key" "$build/zeph2morva")
  printf '%-40s %6.1f instructions a line\n' "${case#*:}:" "$(bc -l <<<"($total - $empty) / $lines")"
done
