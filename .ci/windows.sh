#!/usr/bin/env bash
# The native Windows program: installs the MinGW-w64 cross compiler and Wine
# when missing, cross-builds zeph2morva.exe as it ships (the windows preset:
# the default configuration) with its unit tests into build-win, packs it into a .zip there, builds the host-side end-to-end
# tests of the .exe into build-wine-tests, and runs both under Wine. Exits
# non-zero on any failure.
#
# Environment: WINEPREFIX (default ~/.wine-zeph2morva). Under CI (CI=true)
# a prefix this run had to create is removed at the end, with its server.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/common.sh
root=$PWD

bash .ci/install-missing.sh cmake g++ libgtest-dev googletest g++-mingw-w64-x86-64-posix wine wine64

# Wine's own chatter would mix with the standard error the tests compare.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-${HOME:-/root}/.wine-zeph2morva}"
prefix_made_here=0
[[ -e $WINEPREFIX ]] || prefix_made_here=1
mkdir -p "$WINEPREFIX"
# The server of this prefix ends with the run; a prefix made for CI alone
# (several hundred megabytes) goes with it.
finish() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [[ ${CI:-} == true ]] && ((prefix_made_here)); then
    rm -rf "$WINEPREFIX"
  fi
}
trap finish EXIT

# One Wine server for the whole run, with its streams on /dev/null: a server
# started by a program under test would inherit the pipes that the tests
# read and keep them open. As root the server gives up the right to ignore
# file permissions, so that a read-only file is read-only for Windows too.
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
server=(wineserver -p)
if [[ $(id -u) == 0 ]]; then
  server=(setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- "${server[@]}")
fi
"${server[@]}" </dev/null >/dev/null 2>&1
# Every Windows program here starts through cmake/run-under-wine.sh, which
# keeps Wine from a start that fails at random, where the system lets it.
wine=cmake/run-under-wine.sh
setarch "$(uname -m)" --addr-no-randomize true 2>/dev/null ||
  echo "windows: this machine refuses a fixed address-space layout; Wine starts as it is, and about one start in ten thousand fails"
# A fresh machine has no prefix yet: make it now, quietly, rather than in
# the first test.
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  "$wine" wineboot -i </dev/null >/dev/null 2>&1
fi
# Wine's own services start with the first program and then stay for the
# server's life, holding whatever streams that program had: give them none.
"$wine" cmd /c exit </dev/null >/dev/null 2>&1

cmake --preset windows >/dev/null
cmake --build --preset windows -j"$jobs"

# The package for Windows users: a .zip holding zeph2morva.exe and the README.
version=$(sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' build-win/generated/zeph2morva_version.h)
(cd build-win && cpack -G ZIP)
zip_file="build-win/zeph2morva-$version-win64.zip"
# The listing is taken whole first: grep -q stopping at its match would cut
# off a listing still being written, and pipefail would fail the script.
zip_listing=$(cmake -E tar tf "$zip_file")
grep -qx "zeph2morva-$version-win64/zeph2morva.exe" <<<"$zip_listing" ||
  { echo "no zeph2morva.exe in $zip_file"; exit 1; }
echo "packed $zip_file"
cmake -S tests/wine -B build-wine-tests -DZEPH_WINDOWS_BUILD_DIR="$root/build-win" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build build-wine-tests -j"$jobs"

# Each unit test starts Wine on its own; one per core keeps them all busy.
ctest --test-dir build-win --output-on-failure --timeout 300 -j"$jobs"
ctest --test-dir build-wine-tests --output-on-failure --timeout 120
