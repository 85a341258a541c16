#!/usr/bin/env bash
# What the program holds as it is linked. The static program needs no
# shared library and no dynamic loader, so it starts wherever a Linux
# kernel does; where the C library has no static form, the program is
# linked to the shared one. Either way it exports its own routines and the
# two outermost frames of a walk, the names the traceback finds, and holds
# none of the C++ library's exception machinery: the program throws
# nothing.
#
#   tests/link/program_symbols.sh PROGRAM static|shared
set -euo pipefail
program=${1:?usage: $0 PROGRAM static|shared}
linked=${2:?usage: $0 PROGRAM static|shared}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

needed=$(readelf -d -W "$program" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
interpreter=$(readelf -l -W "$program" | sed -n 's/.*Requesting program interpreter: \(.*\)\]/\1/p')
type=$(readelf -h -W "$program" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
# Position-independent either way, so that its addresses are chosen anew at
# every start.
[[ $type == DYN ]] || fail "the program is of type '$type', not position-independent"
if [[ $linked == static ]]; then
  [[ -z $needed ]] || fail "the static program needs the libraries '$needed'"
  [[ -z $interpreter ]] || fail "the static program asks for the interpreter $interpreter"
else
  [[ $needed == *libc.so.6* ]] || fail "the program needs the libraries '$needed', not the C library"
  [[ -n $interpreter ]] || fail "the program linked to the shared C library has no interpreter"
fi

dynamic=$(readelf --dyn-syms -W "$program" | awk 'NR > 3 && NF >= 8')
exports=$(awk '$7 != "UND" { print $8 }' <<<"$dynamic" | sort -u)
# The program's own routines, main and _start, and nothing else.
while read -r symbol; do
  [[ -z $symbol || $symbol == main || $symbol == _start ]] && continue
  [[ $(c++filt <<<"$symbol") == zeph::* ]] || fail "the program exports $symbol ($(c++filt <<<"$symbol"))"
done <<<"$exports"
grep -q '^_ZN4zeph' <<<"$exports" || fail "the program exports none of its own routines"

# No part of the exception machinery is linked in, nor the C++ library's
# routines that throw for a bounds check. (The static program holds the
# unwinder all the same: the traceback walks the frames with it.)
if readelf -S -W "$program" | grep -q ' \.symtab '; then
  defined=$(readelf -s -W "$program" | awk 'NR > 3 && $7 != "UND" { print $8 }')
  for machinery in __gxx_personality_v0 __cxa_throw __cxa_allocate_exception __cxa_begin_catch \
    _ZSt24__throw_out_of_range_fmtPKcz _ZSt20__throw_length_errorPKc; do
    grep -qx -- "$machinery" <<<"$defined" && fail "the program links $machinery"
  done
else
  fail "the program as built carries no symbol table to look for the exception machinery in"
fi

((failures == 0)) || exit 1
echo "the program is linked $linked${needed:+, needs $needed}; exports $(grep -c . <<<"$exports") symbols"
