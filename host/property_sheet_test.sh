#!/usr/bin/env bash
# The main job's --sheet as a user runs it: the whole printing-preferences and printer-properties
# sheets through the UI plug-in.
#   property_sheet_test.sh <plvhost> <machine root to make afresh>
# 1. --sheet DOCPROP -o DIR: the pages in the hierarchy's order with their controls, a valid
#    picture of each, the open sheet counted in "Printer Bidi", Cancel writing nothing.
# 2. A typed number is kept only with --ok; Cancel leaves the earlier value.
# 3. An ITEM no page holds: exit 1, nothing written; malformed actions: exit 2 with the usage.
# 4. The printer sheet without the right to change the printer opens all the same.
# 5. The printer-status button starts the status program of the driver's folder for the user,
#    the printer's name as its one argument and "-u" after it; without the program, nothing.
# 6. The maker's logo opens the maker's web page in the browser.
set -euo pipefail
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"

mkdir pages
listing=$("$host" --sheet DOCPROP -o pages) || fail "the printing preferences did not show"
echo "$listing"
grep -qx 'Sheet DOCPROP of the printer "PLV Aurora C4530 MFP": 9 pages' <<<"$listing" || fail "no heading"
order=$(sed -n 's/^Page [0-9]* \([A-Z0-9_a-z]*\) .*/\1/p' <<<"$listing" | tr '\n' ' ')
[ "$order" = "TAB_T001_Basic TAB_T013_Basic TAB_T002_Finishing TAB_T003_PaperOutput TAB_T020_JobControl TAB_T007_Advanced TAB_T010_SpecialPages TAB_T006_LayoutWatermark TAB_T014_WatermarkForm " ] ||
  fail "pages out of the hierarchy's order: $order"
grep -q '^  SPN_T001_Copies .* -> Copies = 1 |' <<<"$listing" || fail "the Basic page's copies not listed"
for name in TAB_T001_Basic TAB_T013_Basic TAB_T002_Finishing TAB_T003_PaperOutput TAB_T020_JobControl TAB_T007_Advanced TAB_T010_SpecialPages TAB_T006_LayoutWatermark TAB_T014_WatermarkForm; do
  pngcheck -q "pages/$name.png" >/dev/null || fail "no valid picture of $name"
done
grep -qx '  ReferenceCounter = 1' <<<"$listing" || fail "the open sheet is not counted: $listing"
[ "$(tail -n1 <<<"$listing")" = "Cancel: nothing was written" ] || fail "no Cancel line"

"$host" --sheet DOCPROP --type SPN_T001_Copies=7 >out.txt || { cat out.txt; fail "the typed sheet did not run"; }
[ "$("$host" --get Copies)" = "Copies=1" ] || fail "Cancel kept the typed copies"
"$host" --sheet DOCPROP --type SPN_T001_Copies=7 --ok >out.txt || { cat out.txt; fail "the confirmed sheet failed"; }
[ "$(tail -n1 out.txt)" = "OK: the settings were written back" ] || fail "no OK line: $(cat out.txt)"
[ "$("$host" --get Copies)" = "Copies=7" ] || fail "OK did not keep the typed copies"

status=0
"$host" --sheet DOCPROP --type NOT_A_Control=3 --ok >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "an unknown ITEM: exit status $status"
grep -q 'NOT_A_Control' err.txt || fail "the unknown ITEM is not named: $(cat err.txt)"
[ "$("$host" --get Copies)" = "Copies=7" ] || fail "a refused sheet wrote"
for args in "--type SPN_T001_Copies" "--pick" "--ok --click BTN_X" "--frobnicate"; do
  status=0
  # shellcheck disable=SC2086
  "$host" --sheet DOCPROP $args >/dev/null 2>err.txt || status=$?
  [ "$status" = 2 ] || fail "$args: exit status $status, not 2"
  grep -q '^plvhost -h lists every command' err.txt || fail "$args: no pointer to the usage"
done

listing=$(PLV_USERISADMIN=0 "$host" --sheet DEVPROP) || fail "the printer properties did not show without the right"
grep -qx 'Sheet DEVPROP of the printer "PLV Aurora C4530 MFP": 1 page' <<<"$listing" || fail "no DEVPROP heading: $listing"
[ "$(tail -n1 <<<"$listing")" = "Cancel: nothing was written" ] || fail "no Cancel line for DEVPROP"

drivers="$PLV_ROOT/c/Windows/System32/spool/drivers/x64/3"
status_line='^Shell: (no verb) "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\AURBIDI.EXE" "PLV Aurora C4530 MFP" -u$'
"$host" --sheet DOCPROP --click BTN_T013_InvokeEWS >out.txt || { cat out.txt; fail "the status button's sheet failed"; }
! grep -q '^Shell:' out.txt || fail "a missing status program was started: $(cat out.txt)"
touch "$drivers/AURBIDI.EXE"
"$host" --sheet DOCPROP --click BTN_T013_InvokeEWS >out.txt || { cat out.txt; fail "the status button's sheet failed"; }
grep -q "$status_line" out.txt || fail "the status button did not start the status program: $(cat out.txt)"
[ "$(grep -c '^Shell:' out.txt)" = 1 ] || fail "the status button asked the shell more than once: $(cat out.txt)"

"$host" --sheet DOCPROP --click BMP_T003_Corporation >out.txt || { cat out.txt; fail "the logo's sheet failed"; }
grep -q '^  BMP_T003_Corporation CActionBitmap_Corporation ' out.txt || fail "the logo is not listed: $(cat out.txt)"
grep -qx 'Shell: open "https://www.plv-aurora.example/" ' out.txt || fail "the logo did not open the maker's page: $(cat out.txt)"

echo "PASSED"
