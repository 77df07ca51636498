#!/bin/sh
# Compares the symbols a shared object exports with its expected list (one name a line):
# every defined global or weak function or data object of its dynamic symbol table, less the
# type information of plain function types that clang's function sanitizer emits (_ZTIF..., _ZTSF...).
# usage: exports_test.sh <shared object> <expected list>
set -eu
object=$1
expected=$2
[ -f "$object" ] || { echo "no shared object $object" >&2; exit 1; }
# A constructor's or destructor's complete-object and base-object symbols (C1/C2, D1/D2) are
# the same function for classes without virtual bases; compilers emit one or both, so the lists
# compare with the two counted as one.
same_structors() { sed -E 's/^(_ZN.*[CD])[12](E.*)$/\1x\2/' | sort -u; }
actual=$(readelf --dyn-syms --wide "$object" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && ($4 == "FUNC" || $4 == "OBJECT" || $4 == "IFUNC") { sub(/@.*/, "", $8); print $8 }' |
  grep -v '^_ZT[IS]F' | same_structors)
wanted=$(same_structors < "$expected")
if [ "$actual" != "$wanted" ]; then
  echo "the exports of $object differ from $expected:" >&2
  list=$(mktemp)
  printf '%s\n' "$wanted" >"$list"
  printf '%s\n' "$actual" | diff "$list" - >&2 || true
  rm -f "$list"
  exit 1
fi
echo "$object exports exactly: $(printf '%s ' $actual)"
