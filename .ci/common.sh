# Sourced by the CI scripts: how many build jobs this machine takes, the
# timing of a stage, the sanitizers' reports and fuzz targets run side by side.
#
# Environment: ZEPH_JOBS (default: the machine's cores, nproc).

jobs="${ZEPH_JOBS:-$(nproc)}"

# stage NAME COMMAND...: runs the command and prints how long it took,
# and its status when it failed; returns that status.
stage() {
  local name=$1
  shift
  local started=$SECONDS status=0
  echo "==== $name"
  "$@" || status=$?
  if ((status == 0)); then
    echo "==== $name: $((SECONDS - started)) s"
  else
    echo "==== $name: FAILED with status $status after $((SECONDS - started)) s"
  fi
  return "$status"
}

# The fuzz targets and their options, from tests/fuzz/targets.txt: sets
# fuzz_targets (names in order), fuzz_max_len[NAME] and fuzz_dict[NAME]
# (empty for none; a path from the source root otherwise).
read_fuzz_targets() {
  fuzz_targets=()
  declare -gA fuzz_max_len=() fuzz_dict=()
  local name max_len dictionary
  while read -r name max_len dictionary; do
    [[ -z $name || $name == \#* ]] && continue
    fuzz_targets+=("$name")
    fuzz_max_len[$name]=$max_len
    if [[ $dictionary == - ]]; then
      fuzz_dict[$name]=
    else
      fuzz_dict[$name]=tests/fuzz/$dictionary
    fi
  done <tests/fuzz/targets.txt
}

# Empties the folder a build's sanitizer reports go to, keeping the folder
# itself (and its permissions: some tests run the converter as another user).
clear_reports() {
  find "$1" -mindepth 1 -delete
}

# Prints every report left in the folder; false when there is one.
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

# fuzz_side_by_side TARGET...: runs the caller's fuzz_one for each target,
# as many at once as there are build jobs; each keeps its own time, and what
# each says ($work/TARGET.summary) is shown once it is done. Sets failed to
# the targets whose run failed.
fuzz_side_by_side() {
  local targets=("$@") first index pids batch
  failed=()
  for ((first = 0; first < ${#targets[@]}; first += jobs)); do
    batch=("${targets[@]:first:jobs}")
    pids=()
    for target in "${batch[@]}"; do
      fuzz_one "$target" >"$work/$target.summary" 2>&1 &
      pids+=($!)
    done
    for index in "${!batch[@]}"; do
      wait "${pids[index]}" || failed+=("${batch[index]}")
      cat "$work/${batch[index]}.summary"
    done
  done
}
