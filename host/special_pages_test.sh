#!/usr/bin/env bash
# The main job's special pages as a user handles them from the command line.
#   special_pages_test.sh <plvhost> <machine root to make afresh>
# 1. Three stored pages (a front cover, an insert after page 3, an exception 5-7) list in that
#    order with the tab's column texts, and the special-pages tab lists them under its list view
#    and draws a valid picture.
# 2. Row 2 deleted as the tab's Delete button does: its question is answered Yes, two rows stay;
#    a row the list does not have is refused and nothing is written; delete-all leaves none.
# 3. One rule pass over the stored pages ends the listing with the switches it set; the switch
#    of an insert on paper that cannot be punched with two holes refuses two holes (--check).
# 4. Stored bytes that do not hold together list none, say so, and read back as they were set.
set -euo pipefail
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"

three=03000000010e01090000000100000000000003110009000000000001000300000000000410090000000000050007000000000000
"$host" --set SpecialPagesSummary=$three >/dev/null || fail "the three pages were not stored"
listing=$("$host" --special-pages) || fail "--special-pages failed"
echo "$listing"
expected='Special pages of the printer "PLV Aurora C4530 MFP" (3):
  1  Front | Cover | Printed on the Front; A4 (210 x 297 mm), White, Plain
  2  3 | Insert | Sheets: 1; A4 (210 x 297 mm), White, Plain
  3  5-7 | Exception | A4 (210 x 297 mm), White, Plain'
[ "$(head -n 4 <<<"$listing")" = "$expected" ] || fail "the three pages are not listed in order: $listing"
switches=$(tail -n 1 <<<"$listing")
exception='SP_CNST_6589, SP_CNST_6586, SP_CNST_6595, SP_CNST_6598, SP_CNST_6601, SP_CNST_6604, SP_CNST_7019'
[ "$switches" = "Rule switches set: $exception, SP_CNST_8975, SP_CNST_7031" ] ||
  fail "the rule pass did not name the sample's switches of a cover and an exception: $switches"

shown=$("$host" --show-dialog TAB_T010_SpecialPages -o tab.png) || fail "the special-pages tab did not show"
grep -qxF '      rows: Front | Cover | Printed on the Front; A4 (210 x 297 mm), White, Plain; 3 | Insert | Sheets: 1; A4 (210 x 297 mm), White, Plain; 5-7 | Exception | A4 (210 x 297 mm), White, Plain' \
  <<<"$shown" || fail "the tab does not list the rows under its list view: $shown"
pngcheck -q tab.png >/dev/null || fail "the tab's picture is no valid PNG"

before=$("$host" --get SpecialPagesSummary)
if "$host" --special-page delete 4 >out.refused 2>&1; then fail "a fourth row was deleted"; fi
grep -q "no row 4" out.refused || fail "the refusal does not name the row: $(cat out.refused)"
[ "$("$host" --get SpecialPagesSummary)" = "$before" ] || fail "the refused deletion wrote something"

deleted=$("$host" --special-page delete 2) || fail "row 2 was not deleted"
echo "$deleted"
grep -q '^Message box "Delete Special Pages":' <<<"$deleted" || fail "the tab asked nothing: $deleted"
grep -qx 'Answer: Yes' <<<"$deleted" || fail "the question was not answered Yes"
grep -qx '  1  Front | Cover | Printed on the Front; A4 (210 x 297 mm), White, Plain' <<<"$deleted" || fail "row 1 is gone: $deleted"
grep -qx '  2  5-7 | Exception | A4 (210 x 297 mm), White, Plain' <<<"$deleted" || fail "the exception did not move up"
grep -q '(2):$' <<<"$($host --special-pages)" || fail "a new process does not see two rows"

"$host" --special-page delete-all >out.all || fail "delete-all failed"
grep -qx '  none' out.all || fail "pages are left: $(cat out.all)"

# The rule pass over one stored exception page names its switches in the order of the rule
# tables, and nothing is saved; over no page it sets none.
"$host" --set SpecialPagesSummary=010000000410090000000000050007000000000000 >/dev/null ||
  fail "the exception page was not stored"
before=$("$host" --get SP_CNST_6589)
one=$("$host" --special-pages) || fail "--special-pages failed on one exception"
echo "$one"
switches=$(tail -n 1 <<<"$one")
[ "$switches" = "Rule switches set: $exception, SP_CNST_7031" ] || fail "not the exception's switches: $switches"
[ "$("$host" --get SP_CNST_6589)" = "$before" ] || fail "the rule pass saved its switches"
"$host" --set SpecialPagesSummary=0000000000 >/dev/null || fail "the empty list was not stored"
[ "$("$host" --special-pages | tail -n 1)" = "Rule switches set: none" ] || fail "an empty list set switches"

# The switch the pass sets for an insert on paper the two-hole lists lack refuses two holes.
"$host" --set PunchUnit=2Hole >/dev/null || fail "the punch unit was not stored"
check=$("$host" --check PunchHoleInMenu=2Hole) || fail "two holes refused without the switch: $check"
"$host" --set SP_CNST_6646_2HOLES=True >/dev/null || fail "the two-hole switch was not stored"
status=0
check=$("$host" --check PunchHoleInMenu=2Hole) || status=$?
[ "$status" = 1 ] || fail "a refused change: exit status $status"
grep -qx '  reasons: SP_CNST_6646_2HOLES=True' <<<"$check" || fail "the two-hole switch refused nothing: $check"
grep -q '^  message: "A special page of this job (an insert) is on paper that cannot take two punched holes' <<<"$check" ||
  fail "not the special pages' message: $check"
grep -qx '    |     Insert Paper for 2 Holes: Cannot Be Punched' <<<"$check" || fail "the box does not name the switch: $check"
"$host" --set SP_CNST_6646_2HOLES=False >/dev/null || fail "the two-hole switch was not put back"

# Bytes that do not hold together: a record of type 9.
damaged=0300000009
"$host" --set SpecialPagesSummary=$damaged >/dev/null || fail "the damaged bytes were not stored"
stored=$("$host" --get SpecialPagesSummary)
out=$("$host" --special-pages) || fail "--special-pages failed on damaged data"
grep -qx 'The stored special pages do not hold together: none are shown.' <<<"$out" || fail "no word of the damage: $out"
[ "$("$host" --get SpecialPagesSummary)" = "$stored" ] || fail "the damaged bytes were changed"
grep -q "=$damaged" <<<"$stored" || fail "the bytes read back are not those set: $stored"
echo "the special pages list, delete and keep the user's bytes"
