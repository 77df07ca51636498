#!/usr/bin/env bash
# The main job's --show-dialog as a user runs it (the in-process test shows every tab, page and
# dialog; this runs the command itself for a few).
#   show_dialog_test.sh <plvhost> <machine root to make afresh>
# 1. The Basic tab from the user's folder: exit 0, the picture where -o names it (relative to
#    the user's folder) and valid, nothing left beside it; every value the listing shows is the
#    one --features shows.
#    The tab's opening gives the fields the user's decimal separator: "." here, "," for de-DE.
#    With a stored secure print that has no user ID, the opened tab tells so.
#    The Basic tab of the feature controls lists each control with its feature class and draws
#    the finishing preview.
# 2. A dialog without -o: its listing, no picture.
# 3. A name the layout does not hold and a control's name: exit 1 with the reason, no picture.
# 5. The Paper/Output tab: both summaries listed (line breaks as \n), the staple line once
#    stapling is on; the paper button's menu printed with its entries and separators and
#    dismissed, or answered by --pick MN_SelectPaper=A5 (the next showing has it checked); focusing
#    the paper summary opens the same menu; a pick for a menu no action opened is refused; the
#    mixed-size dialog lists the size paired with the paper.
# 6. The Paper/Output tab's finisher pictures: none while the booklet option is one the pictures
#    do not show, the collation once it is off, the fold once folding is on, the punch picture
#    once holes are punched; the mixed-size dialog lists its plain sheet and draws it.
# 4. The administrator's hiding: the fresh machine has the build's configuration file; once the
#    administrator hides the job type in the installed file, later runs keep that file and the
#    Quick Setup tab lists the job type's combo box as hidden; a removed file is installed again.
#   show_dialog_test.sh <plvhost> <machine root to make afresh> <the build's staged model folder>
set -euo pipefail
host=$1
staged=$3
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"
config="$PLV_ROOT/c/Windows/System32/spool/drivers/x64/3/AURC4530.cfg"

listing=$("$host" --show-dialog TAB_T001_Basic -o basic.png) || fail "the Basic tab did not show"
echo "$listing"
[[ $listing == "Tab TAB_T001_Basic \"Basic\" of the printer \"PLV Aurora C4530 MFP\""* ]] || fail "no heading"
[ -f basic.png ] || fail "no picture in the user's folder"
pngcheck -q basic.png >/dev/null || fail "the picture is no valid PNG"
[ -z "$(ls | grep -v '^basic.png$' || true)" ] || fail "something was left beside the picture: $(ls)"
features=$("$host" --features)
count=0
while read -r feature value; do
  awk -v f="$feature" -v v="$value" '$1 == f && $2 == "=" && $3 == v { found = 1 } END { exit !found }' <<<"$features" ||
    fail "$feature = $value is not what --features shows"
  count=$((count + 1))
done < <(sed -n 's/^  [A-Z][A-Za-z0-9_]* [A-Za-z_]* -> \([A-Za-z0-9_]*\) = \([^ |]*\) |.*/\1 \2/p' <<<"$listing" |
  grep -v ' (no$')
[ "$count" -ge 7 ] || fail "only $count values were compared"
grep -qx '  Decimal separator of the fields: "\."' <<<"$listing" || fail "no point for en-US: $listing"
listing=$(PLV_USERLOCALE=de-DE "$host" --show-dialog TAB_T001_Basic) || fail "the Basic tab did not show for de-DE"
grep -qx '  Decimal separator of the fields: ","' <<<"$listing" || fail "no comma for de-DE: $listing"
# The opened sheet checks what the stored job type needs once its first tab has run the opening's
# queued work: a secure print without a user ID is told (the box and its answer printed).
"$host" --set JobType=SecurePrint >/dev/null || fail "the job type not kept"
listing=$("$host" --show-dialog TAB_T001_Basic) || fail "the Basic tab did not show for a secure print"
echo "$listing"
grep -A3 -x 'Message box "Setting Not Available":' <<<"$listing" | grep -q 'Enter a user ID.' ||
  fail "the missing user ID was not told: $listing"
"$host" --set JobType=NormalPrint >/dev/null || fail "the job type not put back"

cmp -s "$config" "$staged/AURC4530.cfg" || fail "the fresh machine has not the build's configuration file"

listing=$("$host" --show-dialog TAB_T013_Basic -o basic13.png) || fail "the feature controls' Basic tab did not show"
for control in "CMB_T013_PaperSize CComboBox_PaperSizeKVL" "CMB_T013_JobType CComboBox_JobType" \
  "SPN_T013_Copies CSpinEditBox_Copies" "CMB_T013_ImageOrder CIconicComboBox_ImageOrder" \
  "BMP_T013_FinishingBitmap CFinishingBitmap"; do
  grep -q "^  $control " <<<"$listing" || fail "not listed: $control: $listing"
done
pngcheck -q basic13.png >/dev/null || fail "the Basic tab's picture is no valid PNG"
rm -f basic13.png

listing=$("$host" --show-dialog DLG_D002_SecurePrint) || fail "the Secure Print dialog did not show"
grep -q '^  EDT_D002_SecurePrintPasscode CEditBox_SecurePrintPasscode -> SecurePrintPasscode = (hidden) | text (hidden)' <<<"$listing" ||
  fail "the passcode is not hidden: $listing"

# The accounting dialog keeps what was typed on OK; a secret is listed hidden and is kept
# scrambled in the machine's database. The secure-print dialog's own boxes are its classes.
# A job owner's way that asks for a name refuses OK while the name is empty, and nothing is kept.
status=0
"$host" --show-dialog DLG_D001_Accounting --pick CMB_D001_SpecifyJobOwnerName=EnterName --ok >out.txt 2>err.txt ||
  status=$?
[ "$status" = 1 ] && grep -q 'did not take OK' err.txt || fail "OK without a job owner was taken: $(cat out.txt err.txt)"
[ "$("$host" --get SpecifyJobOwnerName_User)" = "SpecifyJobOwnerName_User=LoginName" ] ||
  fail "a refused OK kept the job owner's way"
listing=$("$host" --show-dialog DLG_D001_Accounting --pick CMB_D001_SpecifyJobOwnerName=EnterName \
  --type EDT_D001_JobOwnerName=jo --type EDT_D001_JobOwnerNamePassword=s3cret --ok) ||
  fail "the accounting dialog did not take OK"
echo "$listing"
for control in "CMB_D001_AccountingSystem CComboBox_AccountingSystem" \
  "EDT_D001_JobOwnerName CEditBox_JobOwnerName_Init" "EDT_D001_BillingID CEditBox_BillingID" \
  "EDT_D001_BillingIDPassword CEditBox_BillingIDPassword" "BTN_D001_Defaults CButton_DefaultAccounting"; do
  grep -q "^  $control " <<<"$listing" || fail "not listed: $control: $listing"
done
# Only the echo of the user's own action names the typed text; no control shows it.
if grep -v '^  Action ' <<<"$listing" | grep -q s3cret; then fail "the listing shows the password: $listing"; fi
[ "$("$host" --get JobOwnerName_User)" = "JobOwnerName_User=jo" ] || fail "the job owner was not kept"
[ "$("$host" --get SpecifyJobOwnerName_User)" = "SpecifyJobOwnerName_User=EnterName" ] ||
  fail "the picked job owner's way was not kept"
[ "$("$host" --get JobOwnerNamePassword_User)" = "JobOwnerNamePassword_User=(hidden)" ] || fail "the password is not hidden"
if sqlite3 "$PLV_ROOT/machine.db" .dump | grep -q s3cret; then fail "the database holds the password in the clear"; fi
listing=$("$host" --show-dialog DLG_D002_SecurePrint) || fail "the secure-print dialog did not show"
grep -q '^  EDT_D002_SecurePrintUserID CEditBox_SecurePrintUserID ' <<<"$listing" || fail "no user-ID box: $listing"
# The sample-print dialog: its user-ID box is the secure print's kind.
listing=$("$host" --show-dialog DLG_D003_SamplePrint) || fail "the sample-print dialog did not show"
grep -q '^Dialog DLG_D003_SamplePrint "Sample Print" ' <<<"$listing" || fail "no sample-print heading: $listing"
grep -q '^  EDT_D003_SecurePrintUserID CEditBox_SecurePrintUserID -> SecurePrintUserID = ' <<<"$listing" ||
  fail "no user-ID box in the sample-print dialog: $listing"

# A secret stays hidden wherever a display shows it: in the Advanced tab's tree too.
"$host" --set SecurePrintPasscode=271828 >/dev/null || fail "the passcode not set"
listing=$("$host" --show-dialog TAB_T007_Advanced) || fail "the Advanced tab did not show"
grep -q -- '-> SecurePrintPasscode = (hidden) | shows (hidden) |' <<<"$listing" ||
  fail "the tree's passcode is not hidden: $listing"
if grep -q 271828 <<<"$listing"; then fail "the tree shows the passcode: $listing"; fi

# The Advanced tab: its document options, the details and the page's own three buttons.
listing=$("$host" --show-dialog TAB_T007_Advanced -o adv.png) || fail "the Advanced tab did not show"
for start in '  Document Options | shown' 'BTN_T007_Versions CButton_Advanced ' \
  'BTN_T007_Defaults CButton_Advanced ' 'BTN_T007_Help CButton_Advanced '; do
  grep -q -F -- "  $start" <<<"$listing" || fail "the Advanced tab lists no \"$start\": $listing"
done
pngcheck -q adv.png >/dev/null || fail "the Advanced tab's picture is no valid PNG"
listing=$("$host" --show-dialog TAB_T007_Advanced --click BTN_T007_Versions) || fail "Versions was not pressed"
grep -q -F 'Dialog "About" opened' <<<"$listing" || fail "Versions opened no About dialog: $listing"

# The administrator hides the job type where the configuration file is installed.
sed -i 's/^\[PLV_Aurora_C4530_MFP\]\r$/&\nJobType.display=hide\r/' "$config"
grep -q '^JobType.display=hide' "$config" || fail "the configuration file was not edited"
edited=$(sha256sum <"$config")
listing=$("$host" --show-dialog TAB_T013_Basic) || fail "the Quick Setup tab did not show with the job type hidden"
[ "$(sha256sum <"$config")" = "$edited" ] || fail "the administrator's configuration file was replaced"
grep -qx '  CMB_T013_JobType CComboBox_JobType -> JobType = NormalPrint | text "Normal Print" | hidden' <<<"$listing" ||
  fail "the hidden job type is not listed as hidden: $listing"
rm "$config"
"$host" --get Copies >/dev/null || fail "no run without the configuration file"
cmp -s "$config" "$staged/AURC4530.cfg" || fail "the removed configuration file was not installed again"

listing=$("$host" --show-dialog TAB_T003_PaperOutput -o po.png) || fail "the Paper/Output tab did not show"
echo "$listing"
pngcheck -q po.png >/dev/null || fail "the Paper/Output tab's picture is no valid PNG"
grep -q '^  EDT_T003_PaperSummary CEditBox_PaperSummary -> PaperSize = A4 | text "Paper Size: A4 (210 x 297 mm)\\n' <<<"$listing" ||
  fail "no paper summary: $listing"
grep -q '^  EDT_T003_FinishingSummary CEditBox_FinishingSummary -> StapleInMenu = Off | text "On"' <<<"$listing" ||
  fail "no finishing summary: $listing"
"$host" --set StapleInMenu=Staple1 >/dev/null || fail "stapling not set"
listing=$("$host" --show-dialog TAB_T003_PaperOutput) || fail "the Paper/Output tab did not show with a staple"
grep -q '^  EDT_T003_FinishingSummary .* | text "1 Staple:\\n.*\\nOn"' <<<"$listing" || fail "no staple line: $listing"
"$host" --set StapleInMenu=Off >/dev/null || fail "stapling not put back"
listing=$("$host" --show-dialog TAB_T003_PaperOutput --click BTN_T003_SelectPaper) || fail "the paper menu did not show"
echo "$listing"
menu=$(sed -n '/^  Menu MN_SelectPaper:$/,/^  Dismissed$/p' <<<"$listing")
grep -q '^    "A4 (210 x 297 mm)" (checked)$' <<<"$menu" || fail "no checked paper size: $listing"
grep -q '^    ----$' <<<"$menu" || fail "no separator: $listing"
grep -q '^    "Mixed Size Settings' <<<"$menu" || fail "no mixed-size entry: $listing"
"$host" --show-dialog TAB_T003_PaperOutput --click BTN_T003_SelectPaper --pick MN_SelectPaper=A5 \
  --click BTN_T003_SelectPaper >out.txt || { cat out.txt; fail "the paper menu's pick failed"; }
grep -qx '  Picked: A5' out.txt || fail "no pick: $(cat out.txt)"
grep -qx '    "A5 (148 x 210 mm)" (checked)' out.txt || fail "the picked paper size was not selected: $(cat out.txt)"
# Focusing the paper summary opens the paper menu as its button does; a pick answers it.
listing=$("$host" --show-dialog TAB_T003_PaperOutput --click EDT_T003_PaperSummary --pick MN_SelectPaper=A5) ||
  fail "focusing the paper summary failed"
echo "$listing"
grep -qx '  Menu MN_SelectPaper:' <<<"$listing" || fail "focusing the paper summary opened no menu: $listing"
grep -qx '  Picked: A5' <<<"$listing" || fail "the summary's menu took no pick: $listing"
status=0
"$host" --show-dialog TAB_T003_PaperOutput --click BTN_T003_SelectFinishing --pick MN_SelectPaper=A4 >out.txt 2>err.txt ||
  status=$?
[ "$status" = 1 ] && grep -q 'MN_SelectPaper' err.txt || fail "a pick of a menu not open was taken: $status $(cat err.txt)"
listing=$("$host" --show-dialog DLG_D010_MixedSizeSettings) || fail "the mixed-size dialog did not show"
grep -q '^  TXT_D010_MixPageSize CStaticText_MixPageSize .* | text "A3 (297 x 420 mm)"' <<<"$listing" ||
  fail "no paired size of A4: $listing"

picture_of() { # <listing> <control>: the picture listed below the control's line
  awk -v c="$2" '$1 == c { found = 1; next } found && /^      picture / { sub(/^ +/, ""); print; exit }
    found && /^  [A-Z]/ { exit }' <<<"$1"
}
listing=$("$host" --show-dialog TAB_T003_PaperOutput) || fail "the Paper/Output tab did not show its pictures"
[ "$(picture_of "$listing" BMP_T003_SelectFinishingA)" = "picture none" ] || fail "a booklet picture of On: $listing"
[ "$(picture_of "$listing" BMP_T003_SelectFinishingB)" = "picture none" ] || fail "a punch picture unpunched: $listing"
"$host" --set BookletFinishing=Off >/dev/null || fail "the booklet not set off"
listing=$("$host" --show-dialog TAB_T003_PaperOutput) || fail "the Paper/Output tab did not show the collation"
[ "$(picture_of "$listing" BMP_T003_SelectFinishingA)" = "picture 10022" ] || fail "no collation picture: $listing"
"$host" --set FoldingType=BiFoldSingleInside --set PunchHoleInMenu=2Hole >/dev/null || fail "the fold not set"
listing=$("$host" --show-dialog TAB_T003_PaperOutput -o fold.png) || fail "the Paper/Output tab did not show the fold"
[ "$(picture_of "$listing" BMP_T003_SelectFinishingA)" = "picture 55678" ] || fail "no fold picture: $listing"
[ "$(picture_of "$listing" BMP_T003_SelectFinishingB)" = "picture 55193" ] || fail "no punch picture: $listing"
pngcheck -q fold.png >/dev/null || fail "the tab with its pictures is no valid PNG"
"$host" --set FoldingType=Off --set PunchHoleInMenu=None --set BookletFinishing=On >/dev/null ||
  fail "the finishing not put back"
listing=$("$host" --show-dialog DLG_D010_MixedSizeSettings -o mix.png) || fail "the mixed-size dialog did not draw"
[ "$(picture_of "$listing" BMP_D010_MixBitmap)" = "picture 56568" ] || fail "no plain sheet: $listing"
pngcheck -q mix.png >/dev/null || fail "the mixed-size dialog's picture is no valid PNG"

for name in TAB_T001_Nothing CMB_T001_PaperSize; do
  status=0
  err=$("$host" --show-dialog "$name" -o wrong.png 2>&1 >/dev/null) || status=$?
  [ "$status" = 1 ] || fail "$name: exit status $status, not 1"
  [[ $err == "plvhost: "*"$name"* ]] || fail "no reason for $name: $err"
  [ ! -e wrong.png ] || fail "a picture of $name"
done
echo "PASSED"
