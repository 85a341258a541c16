#!/usr/bin/env bash
# The installation and the packages: installs the program, stripped, into a
# temporary prefix, converts a copy of the example with the installed program
# and compares the result with the example's target, checks that the
# installed program carries no debug information and that its traceback
# still names its routines, renders the installed manual page, runs the
# README's user commands with the installed program, then builds the .tar.gz
# and the .deb, checks what they hold and runs lintian on the .deb.
# Everything it makes outside the build directory goes into one temporary
# directory, removed at the end.
#
#   .ci/install.sh
#
# Environment: ZEPH_INSTALL_BUILD_DIR (default build): the build directory
# used, configured and built here when it lacks the program.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZEPH_INSTALL_BUILD_DIR:-build}"

# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; man-db and
# groff-base render the manual page; binutils lists the program's sections;
# lintian judges the .deb.
bash .ci/install-missing.sh cmake g++ dpkg-dev man-db groff-base binutils lintian

work=$(mktemp -d /tmp/zeph-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build"
cmake --build "$build" -j2 --target zeph2morva
version=$(sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' "$build/generated/zeph2morva_version.h")

fail() {
  echo "install check failed: $*"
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

# The traceback of a program as it is shipped names the routines of its
# frames: a bad field met while reading a line shows the reading routine,
# then the run's own, then main.
expect_named_traceback() {
  local run="$work/traceback-run" trace
  rm -rf "$run" && mkdir "$run"
  printf '   1   3  1  2  2  0  2   0    A  0.020  blend   JM08   12.34x6789\n' >"$run/ZEPH-data-A-sept08.txt"
  local status=0
  (cd "$run" && env -u FOR_DISABLE_STACK_TRACE "$1" 2>"$run/stderr") || status=$?
  [[ $status == 64 ]] || fail "$1 on a bad field ended with status $status"
  trace=$(tr -d '\r' <"$run/stderr" | sed -n 's/^zeph2morva  *[0-9A-F]\{8,16\}  *\([A-Za-z_][A-Za-z_0-9:]*\) .*/\1/p' | head -n 3 | tr '\n' ' ')
  [[ $trace == "readSourceLine runConversion main " ]] || { cat "$run/stderr"; fail "$1's traceback names '$trace'"; }
}

echo "== install into a temporary prefix, stripped"
prefix="$work/prefix"
cmake --install "$build" --strip --prefix "$prefix"
expected_files=(bin/zeph2morva share/doc/zeph2morva/LICENSE share/doc/zeph2morva/README.md
                share/man/man1/zeph2morva.1.gz)
actual_files=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
[[ $actual_files == "$(printf '%s\n' "${expected_files[@]}")" ]] || fail "installed files: $actual_files"

echo "== the installed program converts the example"
mkdir "$work/run"
cp examples/ZEPH-data-A-sept08.txt "$work/run/"
(cd "$work/run" && "$prefix/bin/zeph2morva") || fail "the installed program ended with status $?"
cmp "$work/run/out-MORVA-A-sept08.txt" examples/out-MORVA-A-sept08.txt || fail "the example's target differs"
[[ $("$prefix/bin/zeph2morva" --version) == "zeph2morva $version" ]] || fail "--version"
# Listings are taken whole before they are searched: a search that stops at
# its first match would close the pipe on a writer still writing, and
# pipefail would count that against the writer.
usage=$(cd "$work/run" && "$prefix/bin/zeph2morva" --help) || fail "--help ended with status $?"
grep -qx 'Usage: zeph2morva' <<<"$usage" || fail "--help"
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

echo "== packages"
(cd "$build" && cpack -G "TGZ;DEB" -B "$work/packages")
tgz="$work/packages/zeph2morva-$version-Linux.tar.gz"
deb="$work/packages/zeph2morva_${version}_$(dpkg --print-architecture).deb"
tar tzf "$tgz" | grep -v '/$' | sed "s|^zeph2morva-$version-Linux/||" | sort >"$work/tgz-contents.txt"
[[ $(cat "$work/tgz-contents.txt") == "$(printf '%s\n' "${expected_files[@]}")" ]] ||
  fail "$tgz holds: $(cat "$work/tgz-contents.txt")"
# The .deb carries the licence as Debian's copyright file, beside Debian's
# changelog, and no other copy of it.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/deb-contents.txt"
deb_files=(usr/bin/zeph2morva usr/share/doc/zeph2morva/README.md usr/share/doc/zeph2morva/changelog.gz
           usr/share/doc/zeph2morva/copyright usr/share/man/man1/zeph2morva.1.gz)
[[ $(cat "$work/deb-contents.txt") == "$(printf '%s\n' "${deb_files[@]}")" ]] ||
  fail "$deb holds: $(cat "$work/deb-contents.txt")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb depends on: $depends"
# The C++ library is linked into the program: the C library is all it needs.
[[ $depends == *libc6* && $depends != *libstdc++6* ]] || fail "the package's dependencies: '$depends'"
# The packaged program runs as installed, stripped, and its traceback names
# its routines; its licence is the repository's.
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
[[ $("$work/deb/usr/bin/zeph2morva" --version) == "zeph2morva $version" ]] || fail "the packaged program"
expect_stripped "$work/deb/usr/bin/zeph2morva"
expect_named_traceback "$work/deb/usr/bin/zeph2morva"
cmp -s "$work/deb/usr/share/doc/zeph2morva/copyright" LICENSE || fail "the .deb's copyright file is not LICENSE"
# Debian's changelog names this version, and the package's maintainer.
changelog_top=$(gzip -dc "$work/deb/usr/share/doc/zeph2morva/changelog.gz" | head -n 1)
[[ $changelog_top == "zeph2morva ($version) "* ]] || fail "doc/debian/changelog begins '$changelog_top', not version $version"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
gzip -dc "$work/deb/usr/share/doc/zeph2morva/changelog.gz" | grep -qF -- " -- $maintainer  " ||
  fail "the changelog's latest entry is not signed by the package's maintainer, $maintainer"

echo "== lintian"
# No error and no warning is let through. lintian's informational tags are
# shown but do not fail: those it gives now are the build's hardening
# options (immediate binding, fortified C library calls) and the compiler's
# .comment section, which stripping keeps.
lintian --display-info --fail-on error,warning "$deb" || fail "lintian on $deb"
echo "install and packages passed: $(basename "$tgz"), $(basename "$deb")"
