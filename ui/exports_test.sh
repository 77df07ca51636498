#!/bin/sh
# Compares the symbols a shared object exports with its expected list (one name a line):
# every defined global or weak function or data object of its dynamic symbol table.
# usage: exports_test.sh <shared object> <expected list>
set -eu
object=$1
expected=$2
[ -f "$object" ] || { echo "no shared object $object" >&2; exit 1; }
actual=$(readelf --dyn-syms --wide "$object" |
  awk '$7 != "UND" && ($5 == "GLOBAL" || $5 == "WEAK") && ($4 == "FUNC" || $4 == "OBJECT" || $4 == "IFUNC") { sub(/@.*/, "", $8); print $8 }' |
  sort -u)
if [ "$actual" != "$(sort -u "$expected")" ]; then
  echo "the exports of $object differ from $expected:" >&2
  printf '%s\n' "$actual" | diff "$expected" - >&2 || true
  exit 1
fi
echo "$object exports exactly: $(printf '%s ' $actual)"
