#!/usr/bin/env bash
# The main job's favourites export file, each step in a process of its own on one machine root:
# a favourite exported through the edit dialog (its proposed file name, the file as Python's INI
# reader reads it, no secret of the printer in it), deleted and imported again with its values
# and comment; an import under a taken name refused without a NAME and kept under the NAME given;
# a file of another driver refused with message 10 and nothing changed; a preset not exported.
#   favorite_file_test.sh <plvhost> <machine root to make afresh>
set -euo pipefail
host=$1
root=$2
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$root"

settings_of() {
  "$host" --favorite show "$1" | grep '^  ' | sort
}

run --set Copies=3 --set JobOwnerNamePassword_Admin=Kettle-77-secret
run --favorite save '  My: Report/A3  ' 'Monthly figures\nprinted in A3'
settings_of '  My: Report/A3  ' >before.txt
grep -qx '  Copies=3' before.txt || { cat before.txt; fail "the favourite does not hold its copies"; }

run --favorite export '  My: Report/A3  ' report.vwk
grep -qx 'Proposed file name: "My ReportA3"' out.txt || { cat out.txt; fail "the proposed file name is wrong"; }
python3 - report.vwk <<'PY' || fail "the exported file does not read as its INI form"
import configparser, sys
p = configparser.ConfigParser(interpolation=None)
p.optionxform = str
p.read(sys.argv[1], encoding="utf-16")
h = p["Header"]
assert list(h.keys())[:3] == ["Model Name", "DRVVersion", "Lang"], list(h.keys())
assert h["Model Name"] == "PLV Aurora C4530 MFP", h["Model Name"]
assert bytes.fromhex(h["Sel Name"]).decode("utf-16-be") == "  My: Report/A3  "
lines = [bytes.fromhex(v).decode("utf-16-be") for v in p["Sel Comment"].values()]
assert lines == ["Monthly figures", "printed in A3"], lines
assert p["Copies"]["Keyword"] == "3"
text = open(sys.argv[1], "rb").read().decode("utf-16")
assert "Kettle-77-secret" not in text and "JobOwnerNamePassword" not in text
PY

# Deleted and imported again: the same values and comment.
run --favorite delete '  My: Report/A3  '
run --favorite import report.vwk
settings_of '  My: Report/A3  ' | diff -u before.txt - || fail "the imported favourite differs"
run --favorite show '  My: Report/A3  '
tail -2 out.txt | diff -u <(printf '%s\n' 'Comment: Monthly figures' '         printed in A3') - || fail "the comment is lost"

# A taken name: refused without a NAME, kept under the NAME given.
refused --favorite import report.vwk
run --favorite import report.vwk Copy
grep -q '^Message box "Name in Use":' out.txt || { cat out.txt; fail "the taken name was not told"; }
settings_of Copy | diff -u before.txt - || fail "the copy differs"
refused --favorite import report.vwk Copy
grep -c '^Message box "Name in Use":' out.txt | grep -qx 3 || { cat out.txt; fail "the import, the name typed and OK were not each refused under a taken name"; }

# Another driver's file changes nothing.
run --favorites
cp out.txt list.txt
python3 - report.vwk other.vwk <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-16").replace("PLV Aurora C4530 MFP", "PLV Other Printer")
open(sys.argv[2], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))
PY
refused --favorite import other.vwk
grep -q '^Message box "File Not Usable":' out.txt || { cat out.txt; fail "message 10 was not shown"; }
run --favorites
diff -u list.txt out.txt || fail "a refused import changed the favourites"

# An existing file is replaced whole; a preset is not exported.
run --favorite export Copy report.vwk
python3 -c "import sys; t=open('report.vwk','rb').read().decode('utf-16'); sys.exit(0 if '0043006f00700079' in t else 1)" ||
  fail "the file was not replaced"
refused --favorite export Standard standard.vwk
[ ! -e standard.vwk ] || fail "a preset was exported"

echo "favourites file: every step kept"
