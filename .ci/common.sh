# Sourced by the CI scripts: how many build jobs this machine takes, and
# the timing of a stage.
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
