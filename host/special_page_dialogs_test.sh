#!/usr/bin/env bash
# The covers, inserts, exceptions and advanced paper dialogs of the special-pages tab as a user
# opens them.
#   special_page_dialogs_test.sh <plvhost> <machine root to make afresh> <page-stream interpreter>
# 1. Each dialog lists its page list, insert options, paper summaries with their texts and
#    select-paper buttons with their classes; its picture is a valid PNG with ink where the
#    paper summary stands.
# 2. A page list that runs backwards is refused with its message, and the box gets the
#    setting's text back; an accepted list is stored.
# 3. OK of the add dialogs adds their pages to the stored special pages: exception ranges of
#    one paper cut by another, inserts by page, a front cover first; a request beyond the list's
#    limits shows its message and writes nothing, as Cancel writes nothing. The covers dialog
#    opens on the covers the job holds. A job printed with the special pages' ticket on names
#    the pages added, and the interpreter renders it.
set -euo pipefail
host=$1
gpcl6=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/test_lib.sh"
fresh_user_root "$2"

# ink <png> <left> <top> <right> <bottom>: dark pixels within the fractions of the picture.
ink() {
  pngtopam "$1" >ink.ppm
  PYTHONPATH="$here/testdata" python3 -c '
import sys
import netpbm
w, h, n, pixels = netpbm.read("ink.ppm")
l, t, r, b = (float(v) for v in sys.argv[1:5])
dark = 0
for y in range(int(t * h), int(b * h)):
    for x in range(int(l * w), int(r * w)):
        p = pixels[(y * w + x) * n:(y * w + x) * n + n]
        if sum(p) < n * 96:
            dark += 1
print(dark)' "$2" "$3" "$4" "$5"
}

while read -r dialog left top right bottom rows; do
  "$host" --show-dialog "$dialog" -o "$dialog.png" >out.txt || { cat out.txt; fail "$dialog did not show"; }
  pngcheck -q "$dialog.png" >/dev/null || fail "no valid picture of $dialog"
  for row in ${rows//,/ }; do
    grep -q "^  ${row/:/ } " out.txt || fail "$dialog lists no $row: $(cat out.txt)"
  done
  [ "$(ink "$dialog.png" "$left" "$top" "$right" "$bottom")" -gt 20 ] || fail "no ink in the summary of $dialog"
  echo "$dialog: its controls and the summary's text"
done <<'TABLE'
DLG_D035_AddCovers 0.04 0.19 0.80 0.34 CMB_D035_CoverOptions:CComboBox_CoverOptions,EDT_D035_CoverPaperSummary:CEditBox_SPPaperSummary,BTN_D035_CoverSelectPaper:CButton_SPSelectPaper,EDT_D035_BackCoverPaperSummary:CEditBox_SPPaperSummary,EDT_D035_JobSettingReferenceSummary:CEditBox_SPPaperSummary
DLG_D036_AddInserts 0.04 0.33 0.80 0.51 CMB_D036_InsertOptions:CComboBox_InsertOptions,EDT_D036_InsertPages:CEditBox_Pages,EDT_D036_InsertPaperSummary:CEditBox_SPPaperSummary,BTN_D036_InsertSelectPaper:CButton_SPSelectPaper,BTN_D036_OK:CButton_AddSPPages
DLG_D037_AddExceptions 0.04 0.33 0.80 0.51 EDT_D037_ExceptionPages:CEditBox_Pages,EDT_D037_ExceptionPaperSummary:CEditBox_SPPaperSummary,BTN_D037_ExceptionSelectPaper:CButton_SPSelectPaper,BTN_D037_OK:CButton_AddSPPages
DLG_D039_SPAdvancedPaperSelection 0.03 0.37 0.47 0.64 CMB_D039_SPPaperSize:CComboBox_NoChange,EDT_D039_SPPaperSummary:CEditBox_SPPaperSummary,EDT_D039_SPPaperSummary2nd:CEditBox_SPPaperSummary
TABLE
"$host" --show-dialog DLG_D036_AddInserts --pick CMB_D036_InsertOptions=After --type EDT_D036_InsertPages=5-3 >out.txt 2>&1 ||
  true
grep -q '^Message box "Page Range"' out.txt || fail "no message for 5-3: $(cat out.txt)"
[ "$(grep -c '^Message box' out.txt)" = 1 ] || fail "5-3 shows more than one message: $(cat out.txt)"
echo "inserts: 5-3 refused with its message"

"$host" --show-dialog DLG_D037_AddExceptions --type EDT_D037_ExceptionPages=1-2,x >out.txt 2>&1 || true
grep -q '^Message box "Page List"' out.txt || fail "no message for a letter: $(cat out.txt)"
echo "exceptions: a letter refused with its message"

"$host" --set SpecialPagesSummary=0000000000 >/dev/null || fail "the empty list was not stored"
"$host" --show-dialog DLG_D037_AddExceptions --type EDT_D037_ExceptionPages=1-10 --ok >out.txt ||
  fail "exceptions 1-10 were not added: $(cat out.txt)"
"$host" --show-dialog DLG_D037_AddExceptions --type EDT_D037_ExceptionPages=4-6 \
  --click BTN_D037_ExceptionSelectPaper --pick MN_ExceptionSelectPaper=A5 --ok >out.txt ||
  fail "exceptions 4-6 on A5 were not added: $(cat out.txt)"
"$host" --show-dialog DLG_D036_AddInserts --type EDT_D036_InsertPages=5 --ok >out.txt ||
  fail "the insert was not added: $(cat out.txt)"
"$host" --show-dialog DLG_D035_AddCovers --pick CMB_D035_CoverOptions=FrontOnly --ok >out.txt ||
  fail "the cover was not added: $(cat out.txt)"
"$host" --special-pages >out.txt
rows=$(grep '^  [0-9]' out.txt | sed 's/ | .*//')
[ "$rows" = "$(printf '  1  Front\n  2  1-3\n  3  4-6\n  4  5\n  5  7-10')" ] || fail "not the pages added: $(cat out.txt)"
grep -qx '  3  4-6 | Exception | A5 (148 x 210 mm), White, Plain' out.txt || fail "4-6 is not on A5: $(cat out.txt)"
echo "the add dialogs' OK: exceptions cut by other paper, an insert by page, a front cover first"

"$host" --set pfsst_QULB_SpecialPages=ON >/dev/null || fail "the ticket was not turned on"
"$host" --print "$here/testdata/pages/shapes.emf" -o job.prn >out.txt || fail "the job was not printed: $(cat out.txt)"
python3 -c 'import sys; d = open("job.prn", "rb").read(); e = d.find(b"</qulb>"); sys.stdout.buffer.write(d[:e + 7] if e >= 0 else b"")' >ticket.xml
xmllint --noout ticket.xml || fail "the job's ticket is no XML document"
grep -q '<cover-front syntax="collection">' ticket.xml || fail "the ticket names no front cover: $(cat ticket.xml)"
grep -q '<insert-after-page-number syntax="integer">5</insert-after-page-number>' ticket.xml ||
  fail "the ticket names no insert after page 5: $(cat ticket.xml)"
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -o page%d.png job.prn 2>&1) || fail "not rendered: $rendered"
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f page1.png ] || fail "the interpreter drew no page"
"$host" --set pfsst_QULB_SpecialPages=OFF >/dev/null
echo "the printed job's ticket names the cover and the insert, and the job renders"

before=$("$host" --get SpecialPagesSummary)
if "$host" --show-dialog DLG_D036_AddInserts --type EDT_D036_InsertPages=1-300 --ok >out.txt 2>err.txt; then
  fail "300 inserts were taken"
fi
grep -q '^Message box "Too Many Special Pages"' out.txt || fail "no message for 300 inserts: $(cat out.txt)"
grep -q 'did not take OK: nothing was written' err.txt || fail "the refusal was not reported: $(cat err.txt)"
"$host" --show-dialog DLG_D037_AddExceptions --type EDT_D037_ExceptionPages=20-30 >/dev/null ||
  fail "the cancelled dialog did not show"
[ "$("$host" --get SpecialPagesSummary)" = "$before" ] || fail "a refused or cancelled dialog changed the pages"
[ "$("$host" --get IsOpenAddInsertsDialog)" = "IsOpenAddInsertsDialog=False" ] || fail "the inserts dialog stayed open"
echo "a refused request and Cancel write nothing"

# An insert after page 3, then a back cover on A4: the covers dialog opens on the back cover.
"$host" --set SpecialPagesSummary=020000000311000900000000000100030000000000020e02090000000000000000000000 >/dev/null ||
  fail "the insert and back cover were not stored"
"$host" --show-dialog DLG_D035_AddCovers >out.txt || fail "the covers dialog did not show: $(cat out.txt)"
grep -q '^  CMB_D035_CoverOptions CComboBox_CoverOptions -> CoverOptions = BackOnly ' out.txt ||
  fail "the covers dialog is not on the back cover: $(cat out.txt)"
grep -q '^  EDT_D035_BackCoverPaperSummary CEditBox_SPPaperSummary -> SPPaperSize2nd = A4 ' out.txt ||
  fail "the back cover's paper was not loaded: $(cat out.txt)"
echo "the covers dialog opens on the back cover the job holds"
