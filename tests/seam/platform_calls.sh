#!/usr/bin/env bash
# Every C library routine the platform layer calls is either taken by the
# fault seam or named as one the seam lets through, so that a call added to
# the platform layer is never left out of the seam unseen.
#
#   platform_calls.sh ARCHIVE TAKEN PASSED
#
# ARCHIVE is the platform layer's library; TAKEN and PASSED are the two
# lists of routines, separated by semicolons (tests/seam/CMakeLists.txt).
set -euo pipefail
archive=$1
IFS=';' read -r -a taken <<<"$2"
IFS=';' read -r -a passed <<<"$3"

# The objects of a build optimised across files hold the compiler's own
# form, which its nm reads.
nm_tool=nm
command -v gcc-nm >/dev/null && nm_tool=gcc-nm
mapfile -t called < <("$nm_tool" -u "$archive" | awk 'NF == 2 { print $2 }' | sort -u)

known=" ${taken[*]} ${passed[*]} "
unknown=()
for routine in "${called[@]}"; do
  case $routine in
    # The C++ library's own routines, and the sanitizers' hooks.
    _Z* | __cxa_* | __gxx_* | __stack_chk_fail | __dso_handle | _GLOBAL_OFFSET_TABLE_) continue ;;
    __asan_* | __ubsan_* | __tsan_* | __sanitizer_*) continue ;;
  esac
  [[ $known == *" $routine "* ]] || unknown+=("$routine")
done
if ((${#unknown[@]})); then
  echo "the platform layer calls routines the fault seam neither takes nor lets through: ${unknown[*]}"
  echo "name each in tests/seam/CMakeLists.txt: in zeph_seam_raw_calls with its stand-in in"
  echo "raw_calls_posix.cpp when a test must refuse or watch it, else in zeph_seam_passed_calls"
  exit 1
fi
echo "every call of the platform layer is known to the seam (${#called[@]} routines)"
