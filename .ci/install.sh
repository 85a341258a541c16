#!/usr/bin/env bash
# The installation and the packages: installs the program into a temporary
# prefix, converts a copy of the example with the installed program and
# compares the result with the example's target, renders the installed
# manual page, then builds the .tar.gz and the .deb and checks what they
# hold. Everything it makes outside the build directory goes into one
# temporary directory, removed at the end.
#
#   .ci/install.sh
#
# Environment: ZEPH_INSTALL_BUILD_DIR (default build): the build directory
# used, configured and built here when it lacks the program.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${ZEPH_INSTALL_BUILD_DIR:-build}"

# dpkg-shlibdeps (dpkg-dev) finds the package's dependencies; man-db and
# groff-base render the manual page.
bash .ci/install-missing.sh cmake g++ dpkg-dev man-db groff-base

work=$(mktemp -d /tmp/zeph-install.XXXXXX)
trap 'rm -rf "$work"' EXIT

[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build"
cmake --build "$build" -j2 --target zeph2morva
version=$(sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' "$build/generated/zeph2morva_version.h")

fail() {
  echo "install check failed: $*"
  exit 1
}

echo "== install into a temporary prefix"
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix"
expected_files=(bin/zeph2morva share/doc/zeph2morva/README.md share/man/man1/zeph2morva.1)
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

echo "== the installed manual page renders without a warning"
page="$prefix/share/man/man1/zeph2morva.1"
MANWIDTH=80 man -l --warnings "$page" >"$work/man.txt" 2>"$work/man-warnings.txt" || fail "man -l"
[[ ! -s $work/man-warnings.txt ]] || { cat "$work/man-warnings.txt"; fail "man -l warned"; }
grep -q "^EXIT STATUS" "$work/man.txt" || fail "the rendered page has no EXIT STATUS"
groff -t -man -Tutf8 -ww -z "$page" 2>"$work/groff-warnings.txt"
[[ ! -s $work/groff-warnings.txt ]] || { cat "$work/groff-warnings.txt"; fail "groff warned"; }

echo "== packages"
(cd "$build" && cpack -G "TGZ;DEB" -B "$work/packages")
tgz="$work/packages/zeph2morva-$version-Linux.tar.gz"
deb="$work/packages/zeph2morva_${version}_$(dpkg --print-architecture).deb"
tar tzf "$tgz" >"$work/tgz-contents.txt"
grep -qx "zeph2morva-$version-Linux/bin/zeph2morva" "$work/tgz-contents.txt" || fail "no program in $tgz"
grep -qx "zeph2morva-$version-Linux/share/man/man1/zeph2morva.1" "$work/tgz-contents.txt" || fail "no manual page in $tgz"
dpkg-deb -c "$deb" >"$work/deb-contents.txt"
for file in usr/bin/zeph2morva usr/share/man/man1/zeph2morva.1 usr/share/doc/zeph2morva/README.md; do
  grep -q " \./$file\$" "$work/deb-contents.txt" || fail "no $file in $deb"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "$deb depends on: $depends"
# The C++ library is linked into the program: the C library is all it needs.
[[ $depends == *libc6* && $depends != *libstdc++6* ]] || fail "the package's dependencies: '$depends'"
# The packaged program runs as installed.
mkdir "$work/deb"
dpkg-deb -x "$deb" "$work/deb"
[[ $("$work/deb/usr/bin/zeph2morva" --version) == "zeph2morva $version" ]] || fail "the packaged program"
echo "install and packages passed: $(basename "$tgz"), $(basename "$deb")"
