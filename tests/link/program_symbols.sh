#!/usr/bin/env bash
# What the dynamic loader finds in the program as it is built: the libraries
# it needs, the symbols it imports and the symbols it exports. The loader
# looks up every import the program calls, through every table exported,
# at every start, so these are a short run's cost; the exports are also
# what the traceback names its frames by.
#
#   tests/link/program_symbols.sh PROGRAM
set -euo pipefail
program=${1:?usage: $0 PROGRAM}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The C library alone: the C++ library and the compiler's support library
# are linked in, no mathematics library is used, and nothing of the
# program needs a symbol of the dynamic loader itself.
needed=$(readelf -d -W "$program" | sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p' | tr '\n' ' ')
[[ $needed == "libc.so.6 " ]] || fail "the program needs the libraries '$needed', not the C library alone"

dynamic=$(readelf --dyn-syms -W "$program" | awk 'NR > 3 && NF >= 8')
imports=$(awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' <<<"$dynamic" | sort -u)
exports=$(awk '$7 != "UND" { print $8 }' <<<"$dynamic" | sort -u)

# Few imports. The exception machinery of the C++ library brings in about
# two dozen (standard I/O, the message catalogue, the unwinder's), and the
# program throws nothing; a new import is a routine of the C library bound
# at its first call.
most_imports=55
count=$(grep -c . <<<"$imports")
((count <= most_imports)) || fail "the program imports $count symbols, more than $most_imports: $(tr '\n' ' ' <<<"$imports")"
for unwanted in _dl_find_object __tls_get_addr __pthread_key_create pthread_once gettext fputs fwrite \
  arc4random getentropy _ITM_RU1 __cxa_atexit; do
  grep -qx -- "$unwanted" <<<"$imports" && fail "the program imports $unwanted"
done

# The program's own routines, main and _start, and nothing else.
while read -r symbol; do
  [[ -z $symbol || $symbol == main || $symbol == _start ]] && continue
  [[ $(c++filt <<<"$symbol") == zeph::* ]] || fail "the program exports $symbol ($(c++filt <<<"$symbol"))"
done <<<"$exports"
grep -q '^_ZN4zeph' <<<"$exports" || fail "the program exports none of its own routines"

# No part of the exception machinery is linked in.
if readelf -S -W "$program" | grep -q ' \.symtab '; then
  defined=$(readelf -s -W "$program" | awk 'NR > 3 && $7 != "UND" { print $8 }')
  for machinery in __gxx_personality_v0 __cxa_throw __cxa_allocate_exception _Unwind_RaiseException; do
    grep -qx -- "$machinery" <<<"$defined" && fail "the program links $machinery"
  done
fi

((failures == 0)) || exit 1
echo "the program needs $needed; imports $count symbols; exports $(grep -c . <<<"$exports")"
