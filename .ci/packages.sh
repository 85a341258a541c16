#!/usr/bin/env bash
# The packages that ship, for both processors: the .tar.gz and the .deb of
# this machine's build as it ships (amd64), and of an aarch64 build as it
# ships (arm64: Release, static, no test, cross-compiled from the preset
# aarch64-release). Each program is built once, each package checked: what
# it holds, that its program is stripped but keeps its dynamic symbol
# table, static (no shared library, no loader), position-independent and
# for its processor, that it converts the example byte for byte and its
# traceback names its routines (the arm64 program under qemu-aarch64, which
# needs no sysroot for a static program), the .deb's control fields, and
# lintian on each .deb. What it leaves in OUTDIR is exactly the four
# packages and SHA256SUMS over them, which it verifies there; anything else
# already in OUTDIR fails the run.
#
#   .ci/packages.sh OUTDIR
#
# Environment: ZEPH_INSTALL_BUILD_DIR (default build): this machine's build,
# configured and built here when it lacks the program; ZEPH_AARCH64_BUILD_DIR
# (default build-aarch64-release): the aarch64 build, configured from the
# preset aarch64-release when it has no cache.
set -euo pipefail
(($# == 1)) || { echo "usage: .ci/packages.sh OUTDIR"; exit 2; }
mkdir -p "$1"
outdir=$(realpath "$1")
cd "$(dirname "$0")/.."
. .ci/common.sh
check_name="package check"
. .ci/program-checks.sh

amd64_build="${ZEPH_INSTALL_BUILD_DIR:-build}"
arm64_build="${ZEPH_AARCH64_BUILD_DIR:-build-aarch64-release}"

# The aarch64 cross compiler brings its binutils (strip, objdump); qemu-user
# runs the arm64 program; binutils lists this machine's program; lintian
# judges the .debs.
bash .ci/install-missing.sh cmake g++ g++-aarch64-linux-gnu qemu-user binutils lintian

work=$(mktemp -d /tmp/zeph-packages.XXXXXX)
trap 'rm -rf "$work"' EXIT

[[ -f $amd64_build/CMakeCache.txt ]] || cmake -S . -B "$amd64_build"
[[ -f $arm64_build/CMakeCache.txt ]] || cmake --preset aarch64-release -B "$arm64_build" >/dev/null

# build_version BUILD: the version the build's program reports.
build_version() {
  sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' "$1/generated/zeph2morva_version.h"
}

# cache_value BUILD NAME: a value of the build's CMake cache.
cache_value() {
  sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# The files of every package but the .deb, under its top folder; the .deb
# carries the licence as Debian's copyright file, beside Debian's changelog
# and the lintian override of the static program, and no other copy of it.
tgz_files=(bin/zeph2morva share/doc/zeph2morva/LICENSE share/doc/zeph2morva/README.md
           share/man/man1/zeph2morva.1.gz)
deb_files=(usr/bin/zeph2morva usr/share/doc/zeph2morva/README.md usr/share/doc/zeph2morva/changelog.gz
           usr/share/doc/zeph2morva/copyright usr/share/lintian/overrides/zeph2morva
           usr/share/man/man1/zeph2morva.1.gz)

# expect_static PROGRAM OBJDUMP: the program needs no shared library and no
# loader, and is position-independent, so its addresses are still chosen
# anew at every start.
expect_static() {
  local headers
  headers=$("$2" -p "$1")
  ! grep -qE '^ *NEEDED ' <<<"$headers" || fail "$1 needs shared libraries: $(grep -E '^ *NEEDED ' <<<"$headers" | tr -s ' ')"
  ! grep -qE '^ *INTERP ' <<<"$headers" || fail "$1 asks for a loader"
  [[ $(readelf -h "$1" | sed -n 's/^ *Type: *//p') == DYN* ]] || fail "$1 is not position-independent"
}

# package ARCH BUILD MACHINE OBJDUMP [EMULATOR...]: makes and checks the
# packages of the build for the processor Debian calls ARCH, whose programs
# readelf names MACHINE, listed by OBJDUMP and started through EMULATOR.
package() {
  local arch=$1 build=$2 machine=$3 objdump=$4
  shift 4
  local emulator=("$@")
  local made="$work/made-$arch"

  echo "== $arch: the program, built in $build"
  [[ $(cache_value "$build" CMAKE_BUILD_TYPE) == Release ]] || fail "$build is not the Release build that ships"
  [[ -z $(cache_value "$build" ZEPH_SANITIZE) ]] || fail "$build is built with sanitizers"
  cmake --build "$build" -j"$jobs" --target zeph2morva
  [[ $(build_version "$build") == "$version" ]] || fail "$build is version $(build_version "$build"), not $version"

  echo "== $arch: packages"
  (cd "$build" && cpack -G "TGZ;DEB" -B "$made") >"$work/cpack-$arch.log" 2>&1 ||
    { cat "$work/cpack-$arch.log"; fail "cpack in $build"; }
  local tgz="$made/zeph2morva-$version-linux-$arch.tar.gz" deb="$made/zeph2morva_${version}_$arch.deb"
  [[ -f $tgz && -f $deb ]] || fail "cpack in $build made: $(cd "$made" && ls -d ./*)"

  tar tzf "$tgz" | grep -v '/$' | sed "s|^zeph2morva-$version-linux-$arch/||" | sort >"$work/tgz-contents.txt"
  [[ $(cat "$work/tgz-contents.txt") == "$(printf '%s\n' "${tgz_files[@]}")" ]] ||
    fail "$(basename "$tgz") holds: $(cat "$work/tgz-contents.txt")"
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./||' | sort >"$work/deb-contents.txt"
  [[ $(cat "$work/deb-contents.txt") == "$(printf '%s\n' "${deb_files[@]}")" ]] ||
    fail "$(basename "$deb") holds: $(cat "$work/deb-contents.txt")"

  local field
  field=$(dpkg-deb -f "$deb" Architecture)
  [[ $field == "$arch" ]] || fail "$(basename "$deb") is for the architecture '$field'"
  # The static program needs no library: the package depends on nothing.
  field=$(dpkg-deb -f "$deb" Depends)
  [[ -z $field ]] || fail "$(basename "$deb") depends on '$field'"

  local unpacked="$work/unpacked-$arch"
  mkdir -p "$unpacked/tgz" "$unpacked/deb"
  tar xzf "$tgz" -C "$unpacked/tgz"
  dpkg-deb -x "$deb" "$unpacked/deb"
  local program="$unpacked/deb/usr/bin/zeph2morva"
  cmp "$program" "$unpacked/tgz/zeph2morva-$version-linux-$arch/bin/zeph2morva" ||
    fail "the programs of $(basename "$deb") and $(basename "$tgz") differ"
  [[ $(readelf -h "$program" | sed -n 's/^ *Machine: *//p') == "$machine" ]] ||
    fail "the program of $(basename "$deb") is not for $machine"
  expect_stripped "$program"
  expect_static "$program" "$objdump"
  expect_runs_as_shipped "${emulator[@]}" "$program"
  expect_named_traceback "${emulator[@]}" "$program"
  cmp -s "$unpacked/deb/usr/share/doc/zeph2morva/copyright" LICENSE || fail "the .deb's copyright file is not LICENSE"
  cmp -s "$unpacked/tgz/zeph2morva-$version-linux-$arch/share/doc/zeph2morva/LICENSE" LICENSE ||
    fail "the .tar.gz's LICENSE is not the repository's"
  # Debian's changelog names this version, and the package's maintainer.
  local changelog_top maintainer
  changelog_top=$(gzip -dc "$unpacked/deb/usr/share/doc/zeph2morva/changelog.gz" | head -n 1)
  [[ $changelog_top == "zeph2morva ($version) "* ]] || fail "doc/debian/changelog begins '$changelog_top', not version $version"
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  gzip -dc "$unpacked/deb/usr/share/doc/zeph2morva/changelog.gz" | grep -qF -- " -- $maintainer  " ||
    fail "the changelog's latest entry is not signed by the package's maintainer, $maintainer"

  echo "== $arch: lintian"
  # No error and no warning is let through. lintian's informational tags are
  # shown but do not fail: the one it gives now is the compiler's .comment
  # section, which stripping keeps. The one warning the static program
  # draws is a false alarm, overridden in the package with its reason
  # (doc/debian/lintian-overrides); an override that no longer matches a
  # tag is told as unused-override, and fails here too.
  local said
  said=$(lintian --display-info --fail-on error,warning "$deb") || { echo "$said"; fail "lintian on $(basename "$deb")"; }
  [[ -z $said ]] || echo "$said"
  ! grep -q 'unused-override' <<<"$said" || fail "lintian on $(basename "$deb"): an override matches no tag"

  mv "$tgz" "$deb" "$work/ready/"
}

version=$(build_version "$amd64_build")
mkdir "$work/ready"
package amd64 "$amd64_build" "Advanced Micro Devices X86-64" objdump
package arm64 "$arm64_build" AArch64 aarch64-linux-gnu-objdump qemu-aarch64

echo "== the packages and their checksums, in $outdir"
names=("zeph2morva_${version}_amd64.deb" "zeph2morva_${version}_arm64.deb"
       "zeph2morva-$version-linux-amd64.tar.gz" "zeph2morva-$version-linux-arm64.tar.gz")
# The packages of an earlier run go; anything else there is not this
# script's to remove.
rm -f "$outdir"/zeph2morva_*.deb "$outdir"/zeph2morva-*-linux-*.tar.gz "$outdir/SHA256SUMS"
others=$(cd "$outdir" && find . -mindepth 1 -maxdepth 1 | sed 's|^\./||')
[[ -z $others ]] || fail "$outdir holds files that are not packages of this run: $others"
mv "$work/ready"/* "$outdir/"
(cd "$outdir" && sha256sum "${names[@]}" >SHA256SUMS && sha256sum -c SHA256SUMS)
[[ $(cd "$outdir" && ls | sort) == "$(printf '%s\n' "${names[@]}" SHA256SUMS | sort)" ]] ||
  fail "$outdir holds: $(cd "$outdir" && ls)"
(cd "$outdir" && ls -l "${names[@]}" SHA256SUMS | awk '{ printf "%10d  %s\n", $5, $9 }')
echo "packages passed: ${names[*]} and SHA256SUMS in $outdir"
