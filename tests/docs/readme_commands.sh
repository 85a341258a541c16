#!/usr/bin/env bash
# Runs the README's user commands exactly as the README writes them, each in
# a fresh folder laid out as its text assumes, and checks what each leaves:
# the targets' and sources' bytes, standard error's bytes and the status.
# The commands are taken from the README itself: the indented block after
# each "<!-- tested: NAME -->" mark. A mark this script does not know, or a
# known one the README lost, fails the run, so the two cannot drift apart.
#
#   tests/docs/readme_commands.sh README BIN_DIR BUILD_DIR
#
# BIN_DIR holds the zeph2morva to run (put first on PATH, as an installed
# program is); BUILD_DIR is the build directory the install command installs
# from.
set -euo pipefail

readme=$(realpath "$1")
bin_dir=$(realpath "$2")
build_dir=$(realpath "$3")
examples="$(dirname "$readme")/examples"
source_name=ZEPH-data-A-sept08.txt
target_name=out-MORVA-A-sept08.txt

work=$(mktemp -d /tmp/zeph-readme.XXXXXX)
trap 'rm -rf "$work"' EXIT
export PATH="$bin_dir:$PATH"
# The switches the program reads come from each case alone; the traceback,
# whose addresses change from run to run, is left out so that standard error
# can be compared byte for byte.
unset ZEPH2MORVA_LOCATE
export FOR_DISABLE_STACK_TRACE=1

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# The block after the mark NAME: its indented lines, with the indentation of
# the block's first line taken off every line.
block() {
  awk -v mark="<!-- tested: $1 -->" '
    index($0, mark) { found = 1; next }
    found && /^ *$/ { if (text != "") exit; next }
    found && /^    / {
      if (indent == "") { match($0, /^ */); indent = RLENGTH }
      text = text substr($0, indent + 1) "\n"; next
    }
    found { exit }
    END { printf "%s", text }' "$readme"
}

known=(install check check-strict run fresh-target locate link many-folders many-folders-check)
marks=$(sed -n 's/.*<!-- tested: \([a-z-]*\) -->.*/\1/p' "$readme" | sort)
[[ $marks == "$(printf '%s\n' "${known[@]}" | sort)" ]] || fail "the README's marks are: $(echo $marks)"

# Runs the block NAME with sh in the folder DIR; its standard output, its
# standard error and its status are left in $work/NAME.out, .err, .status.
run_block() {
  local name=$1 dir=$2 text
  text=$(block "$name")
  [[ -n $text ]] || { fail "$name: no command after its mark"; return; }
  echo "== $name:"
  printf '%s\n' "$text"
  local status=0
  (cd "$dir" && sh -c "$text") >"$work/$name.out" 2>"$work/$name.err" || status=$?
  echo "$status" >"$work/$name.status"
}

expect_status() {  # NAME STATUS
  [[ $(cat "$work/$1.status") == "$2" ]] || fail "$1: status $(cat "$work/$1.status"), not $2"
}
expect_bytes() {  # NAME WHAT FILE EXPECTED-BYTES
  [[ -e $3 ]] || { fail "$1: no $2"; return; }
  cmp -s "$3" <(printf '%s' "$4") || fail "$1: $2 is $(od -c "$3" | head -5)"
}
expect_same() {  # NAME WHAT FILE EXPECTED-FILE
  cmp -s "$3" "$4" || fail "$1: $2 differs from $4"
}

good_source="$examples/$source_name"
good_target="$examples/$target_name"
# The example with a letter in the frequency of its third line: the run
# converts the first two lines, then stops with 64.
bad_source="$work/bad-source"
{ head -n 2 "$good_source"
  printf '   3   4  0  4  3  1  3   0    A  0.020          JM08   15.67x4521\n'
  tail -n +4 "$good_source"; } >"$bad_source"
head -n 2 "$good_target" >"$work/bad-target"
conversion_error() {  # VARIABLE FOLDER: the diagnostic of a bad field in FOLDER's source
  printf -v "$1" 'forrtl: severe (64): input conversion error, unit 55, file %s/%s\r\r\n' "$2" "$source_name"
}

# Installing into a home folder of its own, from a build directory named as
# the README names it.
mkdir -p "$work/install/home"
ln -s "$build_dir" "$work/install/build"
HOME="$work/install/home" run_block install "$work/install"
expect_status install 0
installed="$work/install/home/.local"
for file in bin/zeph2morva share/man/man1/zeph2morva.1.gz share/doc/zeph2morva/README.md \
            share/doc/zeph2morva/LICENSE; do
  [[ -f $installed/$file ]] || fail "install: no $file"
done
if [[ -f $installed/bin/zeph2morva ]]; then
  [[ -z $(readelf -S --wide "$installed/bin/zeph2morva" | grep -E ' \.(debug_[a-z]+|symtab) ') ]] ||
    fail "install: the installed program carries debug information or a full symbol table"
fi

# The check of the folder that holds the source: for the example, notes of
# its two dropped lines and the summary, status 0, and no file touched; then of the bad source, whose
# first error names its line, status 64.
mkdir -p "$work/check/runs/june"
cp "$good_source" "$work/check/runs/june/"
run_block check "$work/check"
expect_status check 0
expect_bytes check "standard error" "$work/check.err" ""
! grep -q -e ': error: ' -e ': warning: ' "$work/check.out" || fail "check: the example has $(cat "$work/check.out")"
grep -q '^ZEPH-data-A-sept08.txt: summary: 12 lines read; 10 would be written, 0 of them with a warning;' \
  "$work/check.out" || fail "check: the summary is $(head -n 1 "$work/check.out")"
grep -q '; a run would end with status 0 ' "$work/check.out" || fail "check: the summary's status is not 0"
[[ $(tail -n 1 "$work/check.out") == "status 0" ]] || fail "check: the status printed is not 0"
[[ $(ls "$work/check/runs/june") == "$source_name" ]] || fail "check: the folder holds $(ls "$work/check/runs/june")"
expect_same check "the source" "$work/check/runs/june/$source_name" "$good_source"
cp "$bad_source" "$work/check/runs/june/$source_name"
run_block check "$work/check"
expect_status check 0
grep -q "^ZEPH-data-A-sept08.txt:3.57-66: error: the frequency '15.67x4521' is not a number" "$work/check.out" ||
  fail "check: the bad line is not named: $(cat "$work/check.out")"
[[ $(tail -n 1 "$work/check.out") == "status 64" ]] || fail "check: the bad source's status is not 64"
[[ ! -e $work/check/runs/june/$target_name ]] || fail "check: a target was made"
# The README's sample of a report is this report, line for line.
while IFS= read -r line; do
  grep -qxF -- "    $line" "$readme" || fail "check: the README's sample report lacks: $line"
done <"$work/check.out"

# Failing on warnings too: a source without one converts, a source with one
# (-900 without a point) is not converted.
mkdir "$work/strict"
cp "$good_source" "$work/strict/$source_name"
run_block check-strict "$work/strict"
expect_status check-strict 0
expect_same check-strict "the target" "$work/strict/$target_name" "$good_target"
mkdir "$work/strict-warned"
{ cat "$good_source"; printf '   3   4  0  4  3  1  3   0    A  0.020          JM08         -900\n'; } \
  >"$work/strict-warned/$source_name"
run_block check-strict "$work/strict-warned"
expect_status check-strict 1
[[ ! -e $work/strict-warned/$target_name ]] || fail "check-strict: a source with a warning was converted"

# Running it in the folder that holds the source.
mkdir -p "$work/run/runs/june"
cp "$good_source" "$work/run/runs/june/"
run_block run "$work/run"
expect_status run 0
expect_bytes run "standard output" "$work/run.out" $'status 0\n'
expect_bytes run "standard error" "$work/run.err" ""
expect_same run "the target" "$work/run/runs/june/$target_name" "$good_target"
expect_same run "the source" "$work/run/runs/june/$source_name" "$good_source"

# A former target, then a run that converts no line: the former target goes.
mkdir "$work/fresh"
: >"$work/fresh/$source_name"
cp "$good_target" "$work/fresh/$target_name"
run_block fresh-target "$work/fresh"
expect_status fresh-target 0
expect_bytes fresh-target "standard error" "$work/fresh-target.err" ""
expect_bytes fresh-target "the target" "$work/fresh/$target_name" ""

# The line's locator names the bad line, its columns and its bytes.
mkdir "$work/locate"
cp "$bad_source" "$work/locate/$source_name"
run_block locate "$work/locate"
expect_status locate 64
conversion_error diagnostic "$work/locate"
expect_bytes locate "standard error" "$work/locate.err" \
  "forrtl: source line 3, columns 57-66: '15.67x4521'"$'\r\r\n'"$diagnostic"
expect_same locate "the target" "$work/locate/$target_name" "$work/bad-target"
expect_same locate "the source" "$work/locate/$source_name" "$bad_source"

# A list of another name, linked in from a folder beside the run's.
mkdir -p "$work/link/lists" "$work/link/work"
cp "$good_source" "$work/link/lists/june.txt"
run_block link "$work/link/work"
expect_status link 0
expect_bytes link "standard error" "$work/link.err" ""
expect_same link "the target" "$work/link/work/$target_name" "$good_target"
expect_same link "the linked list" "$work/link/lists/june.txt" "$good_source"

# Many folders, all good: every folder converted, status 0, nothing said.
mkdir -p "$work/many-good/runs/a" "$work/many-good/runs/b/deeper" "$work/many-good/runs/empty"
for folder in a b/deeper; do cp "$good_source" "$work/many-good/runs/$folder/"; done
run_block many-folders "$work/many-good"
expect_status many-folders 0
expect_bytes many-folders "standard error" "$work/many-folders.err" ""
for folder in a b/deeper; do
  expect_same many-folders "the target of $folder" "$work/many-good/runs/$folder/$target_name" "$good_target"
done
[[ ! -e $work/many-good/runs/empty/$target_name ]] || fail "many-folders: a folder without a source was run"

# Many folders, one of them bad: the others are converted all the same, the
# bad one is named with its status after its own diagnostic, and the whole
# command fails.
mkdir -p "$work/many-bad/runs/a" "$work/many-bad/runs/b" "$work/many-bad/runs/july"
for folder in a b; do cp "$good_source" "$work/many-bad/runs/$folder/"; done
cp "$bad_source" "$work/many-bad/runs/july/$source_name"
run_block many-folders "$work/many-bad"
expect_status many-folders 123
conversion_error diagnostic "$work/many-bad/runs/july"
expect_bytes many-folders "standard error" "$work/many-folders.err" "${diagnostic}runs/july: status 64"$'\n'
for folder in a b; do
  expect_same many-folders "the target of $folder" "$work/many-bad/runs/$folder/$target_name" "$good_target"
done
expect_same many-folders "the target of july" "$work/many-bad/runs/july/$target_name" "$work/bad-target"

# Two bad folders: both are named, whichever ends first.
mkdir -p "$work/many-two/runs/one" "$work/many-two/runs/two"
for folder in one two; do cp "$bad_source" "$work/many-two/runs/$folder/$source_name"; done
run_block many-folders "$work/many-two"
expect_status many-folders 123
named=$(grep -a -o 'runs/[a-z]*: status [0-9]*' "$work/many-folders.err" | sort | tr '\n' ' ')
[[ $named == "runs/one: status 64 runs/two: status 64 " ]] || fail "many-folders: two bad folders named as '$named'"

# Checking many folders: every report prefixed with its folder, the bad one
# named with the status its run would end with, nothing touched anywhere.
mkdir -p "$work/many-check/runs/a" "$work/many-check/runs/july"
cp "$good_source" "$work/many-check/runs/a/"
cp "$bad_source" "$work/many-check/runs/july/$source_name"
run_block many-folders-check "$work/many-check"
expect_status many-folders-check 123
expect_bytes many-folders-check "standard error" "$work/many-folders-check.err" \
  "runs/july: a run would end with status 64"$'\n'
grep -q "^runs/july/ZEPH-data-A-sept08.txt:3.57-66: error: " "$work/many-folders-check.out" ||
  fail "many-folders-check: the bad line is not named with its folder"
grep -q "^runs/a/ZEPH-data-A-sept08.txt: summary: " "$work/many-folders-check.out" ||
  fail "many-folders-check: the good folder's summary is missing"
for folder in a july; do
  [[ ! -e $work/many-check/runs/$folder/$target_name ]] || fail "many-folders-check: $folder got a target"
done

if ((failures)); then
  echo "$failures of the README's commands did not do what the README says"
  exit 1
fi
echo "the README's user commands did what the README says"
