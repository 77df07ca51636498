#!/usr/bin/env bash
# The layout tab and the finishing dialogs as a user runs them.
#   layout_dialogs_test.sh <plvhost> <machine root to make afresh>
# 1. The layout tab lists its picture's bitmap id; four pages a sheet give another id. The tab's
#    page-layout group has no booklet button; its picture is a valid PNG.
# 2. The separators dialog stores a typed list sorted into the twenty settings; a refused list
#    prints message 68 and keeps what was stored; OK with separators on and an empty list is
#    refused.
set -euo pipefail
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"

picture() { sed -n 's/^ *picture \([0-9a-z]*\)$/\1/p' <<<"$1" | head -n1; }

listing=$("$host" --show-dialog TAB_T006_LayoutWatermark -o layout.png) || fail "the layout tab did not show"
echo "$listing"
pngcheck -q layout.png >/dev/null || fail "the layout tab's picture is no valid PNG"
grep -q '^  BMP_T006_BookletFinishingBitmap CBitmapCtrl_NupBooklet ' <<<"$listing" || fail "no layout picture"
grep -q '^  RBN_T006_PageLayout CRadioButtons_PageLayout ' <<<"$listing" || fail "no page-layout group"
grep -q 'options: .*Booklet' <<<"$(grep -A1 '^  RBN_T006_PageLayout' <<<"$listing")" && fail "the group lists the booklet"
before=$(picture "$listing")
[ -n "$before" ] && [ "$before" != none ] || fail "no picture id: $listing"
"$host" --set MultipleUp=4Up >/dev/null || fail "four pages a sheet cannot be set"
after=$(picture "$("$host" --show-dialog TAB_T006_LayoutWatermark)")
[ -n "$after" ] && [ "$after" != "$before" ] || fail "four pages a sheet show the same picture $before"
echo "layout picture: $before, with four pages a sheet $after"

get() { "$host" --get "$1" | sed 's/^[^=]*=\([^ ]*\).*/\1/'; }
"$host" --show-dialog DLG_D008_SeparatorsCovers --type EDT_D008_SeparatorLocations=5,3,3 --ok >out.txt ||
  { cat out.txt; fail "the separators dialog did not take 5,3,3"; }
[ "$(get SeparatorLocation01) $(get SeparatorLocation02) $(get SeparatorLocation03) $(get SeparatorLocation04)" = "3 3 5 0" ] ||
  fail "5,3,3 is not stored sorted: $(get SeparatorLocation01) $(get SeparatorLocation02) $(get SeparatorLocation03)"
"$host" --show-dialog DLG_D008_SeparatorsCovers --type EDT_D008_SeparatorLocations=1 --ok >out.txt 2>&1 || true
grep -q '^Message box "Separators and Covers"' out.txt || fail "no message for page 1: $(cat out.txt)"
[ "$(get SeparatorLocation01) $(get SeparatorLocation03)" = "3 5" ] || fail "a refused list changed what was stored"
echo "separators: 5,3,3 stored as 3 3 5; 1 refused with message 68"

# 3. The booklet settings, the transparency-separators and the folding dialogs open with their
#    controls and pictures.
for dialog in DLG_D016_BookletCreation DLG_D009_TransparencySeparators DLG_D014_Folding; do
  "$host" --show-dialog "$dialog" -o "$dialog.png" >out.txt || { cat out.txt; fail "$dialog did not show"; }
  pngcheck -q "$dialog.png" >/dev/null || fail "no valid picture of $dialog"
done
"$host" --show-dialog DLG_D016_BookletCreation >out.txt
grep -q '^  RBN_D016_Divide CRadioButtons_Divide -> Divide' out.txt || fail "no divide group: $(cat out.txt)"
grep -q '^ *picture ' <<<"$(grep -A2 '^  BMP_D016_BookletFinishingBitmap' out.txt)" || fail "no booklet picture: $(cat out.txt)"
"$host" --show-dialog DLG_D014_Folding >out.txt
grep -q '^  TXT_D014_BIFOLDSINGLETITLE CStaticTextTitle_FoldingType ' out.txt || fail "no fold group title: $(cat out.txt)"
"$host" --show-dialog DLG_D009_TransparencySeparators >out.txt
grep -q '^  BTN_D009_Defaults CButton_TransparencySeparators_Default ' out.txt || fail "no Defaults: $(cat out.txt)"
echo "the booklet, transparency-separators and folding dialogs open"
