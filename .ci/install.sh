#!/usr/bin/env bash
# The installation of a user's own build: installs the program, stripped,
# into a temporary prefix, converts a copy of the example with the installed
# program and compares the result with the example's target, checks that
# the installed program carries no debug information and that its traceback
# still names its routines, renders the installed manual page and runs the
# README's user commands with the installed program. Everything it makes
# outside the build directory goes into one temporary directory, removed at
# the end. The packages are made and checked by .ci/packages.sh.
#
#   .ci/install.sh
#
# Environment: ZEPH_INSTALL_BUILD_DIR (default build): the build directory
# used, configured and built here when it lacks the program.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZEPH_INSTALL_BUILD_DIR:-build}"

# man-db and groff-base render the manual page; binutils lists the
# program's sections.
bash .ci/install-missing.sh cmake g++ man-db groff-base binutils

work=$(mktemp -d /tmp/zeph-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build"
cmake --build "$build" -j2 --target zeph2morva
version=$(sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' "$build/generated/zeph2morva_version.h")

check_name="install check"
. .ci/program-checks.sh

echo "== install into a temporary prefix, stripped"
prefix="$work/prefix"
cmake --install "$build" --strip --prefix "$prefix"
expected_files=(bin/zeph2morva share/doc/zeph2morva/LICENSE share/doc/zeph2morva/README.md
                share/man/man1/zeph2morva.1.gz)
actual_files=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ $actual_files == "$(printf '%s\n' "${expected_files[@]}")" ]] || fail "installed files: $actual_files"

echo "== the installed program converts the example"
expect_runs_as_shipped "$prefix/bin/zeph2morva"
expect_stripped "$prefix/bin/zeph2morva"
expect_named_traceback "$prefix/bin/zeph2morva"

echo "== the installed manual page renders without a warning"
page="$prefix/share/man/man1/zeph2morva.1.gz"
MANWIDTH=80 man -l --warnings "$page" >"$work/man.txt" 2>"$work/man-warnings.txt" || fail "man -l"
[[ ! -s $work/man-warnings.txt ]] || { cat "$work/man-warnings.txt"; fail "man -l warned"; }
grep -q "^EXIT STATUS" "$work/man.txt" || fail "the rendered page has no EXIT STATUS"
gzip -dc "$page" | groff -t -man -Tutf8 -ww -z 2>"$work/groff-warnings.txt"
[[ ! -s $work/groff-warnings.txt ]] || { cat "$work/groff-warnings.txt"; fail "groff warned"; }

echo "== the README's user commands, with the installed program"
bash tests/docs/readme_commands.sh README.md "$prefix/bin" "$build" || fail "the README's user commands"

echo "install passed: the installation of $build"
