# Sourced by .ci/install.sh and .ci/packages.sh: the checks of a program as
# it is installed or packaged. The caller sets work, a temporary folder of
# its own, and version, the version the program should report.

fail() {
  echo "${check_name:-check} failed: $*"
  exit 1
}

# A program as it is shipped: no debug information and no full symbol table,
# but the dynamic symbol table, where the traceback finds its routine names.
expect_stripped() {
  local sections
  sections=$(readelf -S --wide "$1")
  ! grep -qE ' \.(debug_[a-z_]+|symtab) ' <<<"$sections" || fail "$1 carries debug information or a full symbol table"
  grep -q ' \.dynsym ' <<<"$sections" || fail "$1 has no dynamic symbol table"
}

# expect_runs_as_shipped PROGRAM...: the program (the words that start it:
# an emulator, if any, then its absolute path) converts a copy of the
# example into the example's target, byte for byte, reports its version and
# answers --help.
expect_runs_as_shipped() {
  local run="$work/example-run" usage
  rm -rf "$run" && mkdir "$run"
  cp examples/ZEPH-data-A-sept08.txt "$run/"
  (cd "$run" && "$@") || fail "$* ended with status $? on the example"
  cmp "$run/out-MORVA-A-sept08.txt" examples/out-MORVA-A-sept08.txt || fail "$*: the example's target differs"
  [[ $("$@" --version) == "zeph2morva $version" ]] || fail "$* --version"
  # Listings are taken whole before they are searched: a search that stops
  # at its first match would close the pipe on a writer still writing, and
  # pipefail would count that against the writer.
  usage=$(cd "$run" && "$@" --help) || fail "$* --help ended with status $?"
  grep -qx 'Usage: zeph2morva' <<<"$usage" || fail "$* --help"
}

# expect_named_traceback PROGRAM...: the traceback of a program as it is
# shipped names the routines of its frames: a bad field met while reading a
# line shows the reading routine, then the run's own, then main.
expect_named_traceback() {
  local run="$work/traceback-run" trace status=0
  rm -rf "$run" && mkdir "$run"
  printf '   1   3  1  2  2  0  2   0    A  0.020  blend   JM08   12.34x6789\n' >"$run/ZEPH-data-A-sept08.txt"
  (cd "$run" && env -u FOR_DISABLE_STACK_TRACE "$@" 2>"$run/stderr") || status=$?
  [[ $status == 64 ]] || fail "$* on a bad field ended with status $status"
  trace=$(tr -d '\r' <"$run/stderr" | sed -n 's/^zeph2morva  *[0-9A-F]\{8,16\}  *\([A-Za-z_][A-Za-z_0-9:]*\) .*/\1/p' | head -n 3 | tr '\n' ' ')
  [[ $trace == "readSourceLine runConversion main " ]] || { cat "$run/stderr"; fail "$*'s traceback names '$trace'"; }
}
