#!/usr/bin/env bash
# The main job's favourites, each step in a process of its own on one machine root: the store
# made with the model's default list, two favourites saved (one with a two-line comment),
# listed, shown, applied, renamed, reordered and deleted; refusals that change nothing; and two saves
# started at once, both kept.
#   favorites_test.sh <plvhost> <machine root to make afresh>
set -euo pipefail
host=$1
root=$2
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$root"

run() {
  "$host" "$@" >out.txt 2>&1 || { cat out.txt; fail "plvhost $* failed"; }
}
refused() {
  "$host" "$@" >out.txt 2>&1 && { cat out.txt; fail "plvhost $* was not refused"; }
  grep -q "^plvhost: " out.txt || { cat out.txt; fail "plvhost $* gave no reason"; }
}
expect() {
  diff -u <(printf '%s\n' "$@") out.txt || fail "unexpected output"
}

preset="2 Pages per Sheet (A3 on A4)"
# On a fresh machine root the edit dialog, opened before anything else listed the favourites,
# lists the default ones, under the title the chosen favourite's feature gives the lists.
run --show-dialog DLG_D048_EditSetting
grep -qx '      options: \[ "Standard"\],  "Previous Settings",  "'"$preset"'"' out.txt ||
  { cat out.txt; fail "the edit dialog does not list the favourites on a fresh machine root"; }
run --features
grep -qx '  FavoriteCurrentSelName = .*  "Favorites"' out.txt || { cat out.txt; fail "the favourites' lists have no title"; }
run --favorites
expect 'Favourites of the printer "PLV Aurora C4530 MFP":' \
  '  0  Standard  (preset)' '  1  Previous Settings  (previous)' "  2  $preset  (preset)"

run --favorite show "$preset"
grep -qx '  MultipleUp=2Up' out.txt || { cat out.txt; fail "the preset's 2-up is not shown"; }
grep -qx '  PaperSize=A3' out.txt || { cat out.txt; fail "the preset's paper is not shown"; }
grep -qE '^  SpecifyZoomValue=[0-9]+$' out.txt || { cat out.txt; fail "the preset's zoom is not shown"; }
grep -qx 'Comment: Two A3 pages side by side on each A4 sheet.' out.txt || { cat out.txt; fail "no comment"; }

# A secret of the printer's data is never part of a favourite.
run --set Copies=3 --set JobOwnerNamePassword_Admin=Kettle-77-secret
run --favorite save Report 'Monthly figures\nprinted in A3'
run --set Copies=1 --set MultipleUp=4Up
run --favorite save report
run --favorites
grep -qE '^  3  Report  \(user\)  "Monthly figures"  [0-9]+ settings?$' out.txt || { cat out.txt; fail "Report is not listed"; }
grep -qE '^  4  report  \(user\)  ""  [0-9]+ settings?$' out.txt || { cat out.txt; fail "report is not listed"; }
run --favorite show Report
grep -qx '  Copies=3' out.txt || { cat out.txt; fail "Report does not hold its copies"; }
grep -q 'JobOwnerNamePassword_Admin\|FavoriteCurrentSelName' out.txt && { cat out.txt; fail "Report holds a secret or the last choice"; }
tail -2 out.txt | diff -u <(printf '%s\n' 'Comment: Monthly figures' '         printed in A3') - || fail "the comment is not shown"
run --favorite show report
grep -qx '  MultipleUp=4Up' out.txt || { cat out.txt; fail "report does not hold its 2-up"; }
run --get FavoriteCurrentSelName
expect 'FavoriteCurrentSelName=report'
if grep -rqa "Kettle-77-secret" "$root" --exclude-dir=user; then
  fail "the secret is stored in the clear"
fi

# Applying a favourite as the Basic tab's list does: its values become the preferences and it
# is the one selected, unchanged since.
run --set Copies=1
run --favorite apply Report
grep -qx 'Applied the favourite "Report"' out.txt || { cat out.txt; fail "Report was not applied"; }
grep -qx 'IsFavoriteChanged=False' out.txt || { cat out.txt; fail "Report is marked as changed"; }
run --get Copies --get FavoriteCurrentSelName
expect 'Copies=3' 'FavoriteCurrentSelName=Report'
run --favorite apply "$preset"
run --get MultipleUp --get FavoriteCurrentSelName
expect 'MultipleUp=2Up' "FavoriteCurrentSelName=$preset"
refused --favorite apply Nobody

# The Basic tab's list shows the favourites with the chosen one selected; choosing one there, on
# the tab alone or in the whole sheet, applies it and, with OK, keeps its name as the chosen one.
run --show-dialog TAB_T013_Basic
grep -qx '  CMB_T013_SelectFavoriteName CComboBox_SelectFavoriteName -> FavoriteCurrentSelName = '"$preset"' | text "'"$preset"'" | shown' out.txt ||
  { cat out.txt; fail "the Basic tab does not show the chosen favourite"; }
grep -qx '      options:  "Standard",  "Previous Settings", \[ "'"$preset"'"\],  "Report",  "report"' out.txt ||
  { cat out.txt; fail "the Basic tab does not list the favourites"; }
run --set Copies=1
run --show-dialog TAB_T013_Basic --pick CMB_T013_SelectFavoriteName=Report --ok
run --get Copies --get FavoriteCurrentSelName
expect 'Copies=3' 'FavoriteCurrentSelName=Report'
run --sheet DOCPROP --pick CMB_T013_SelectFavoriteName=Standard --ok
run --get Copies --get FavoriteCurrentSelName
expect 'Copies=1' 'FavoriteCurrentSelName=Standard'

# Refusals change nothing.
refused --favorite save Standard
refused --favorite save "$(printf 'x%.0s' $(seq 64))"
refused --favorite delete "Previous Settings"
refused --favorite rename Report report
refused --favorite rename Nobody Somebody
refused --favorite order Report report
refused --favorite order Report report Report Standard "Previous Settings" "$preset"
run --favorites
grep -qE '^  3  Report  \(user\)  "Monthly figures"' out.txt || { cat out.txt; fail "a refusal changed the store"; }

run --favorite rename Report Quarterly
run --favorite order report Standard Quarterly "Previous Settings" "$preset"
refused --favorite delete Standard
run --favorite delete report
run --favorites
sed -i 's/  [0-9]* settings*$//' out.txt
expect 'Favourites of the printer "PLV Aurora C4530 MFP":' \
  '  0  Standard  (preset)' '  1  Quarterly  (user)  "Monthly figures"' \
  '  2  Previous Settings  (previous)' "  3  $preset  (preset)"

# Two saves at once are both kept.
"$host" --favorite save Left 'left' >left.txt 2>&1 &
first=$!
"$host" --favorite save Right 'right' >right.txt 2>&1 &
second=$!
wait "$first" || { cat left.txt; fail "the first save failed"; }
wait "$second" || { cat right.txt; fail "the second save failed"; }
run --favorites
grep -qE '^  [45]  Left  \(user\)' out.txt || { cat out.txt; fail "the first save is lost"; }
grep -qE '^  [45]  Right  \(user\)' out.txt || { cat out.txt; fail "the second save is lost"; }
[ "$(grep -c '^  [0-9]' out.txt)" = 6 ] || { cat out.txt; fail "not six favourites"; }
# The edit dialog, opened from the Basic tab's button, lists the favourites; renames, comments
# and moves in it reach the store only with OK, whatever their order (two names exchanged
# through a third), and a name another favourite has is refused with the old name kept.
run --favorite order Standard Quarterly "Previous Settings" "$preset" Left Right
run --show-dialog TAB_T013_Basic --click BTN_T013_EditSetting
grep -qx '  Dialog "Edit Favorites" opened' out.txt || { cat out.txt; fail "the Basic tab does not open the edit dialog"; }
run --show-dialog DLG_D048_EditSetting
sed -n 's/^      options: //p' out.txt | tr -d '[]' | tr -s ' ' |
  grep -qx ' "Standard", "Quarterly", "Previous Settings", "2 Pages per Sheet (A3 on A4)", "Left", "Right"' ||
  { cat out.txt; fail "the edit dialog does not list the favourites"; }
for item in EDT_D048_FavoriteNameEdit EDT_D048_FavoriteCommentEdit BTN_D048_FavoriteUp BTN_D048_FavoriteDown \
  BTN_D048_FavoriteDelete BTN_D048_FavoriteFileRead BTN_D048_FavoriteFileSave; do
  grep -q "^  $item " out.txt || { cat out.txt; fail "the edit dialog does not list $item"; }
done
# The chosen favourite is the dialog's current entry: a default-list entry's name, comment, Delete
# and Export are disabled, and so is Up on the first entry; Down on the last one.
run --favorite apply Standard
run --show-dialog DLG_D048_EditSetting
for item in EDT_D048_FavoriteNameEdit EDT_D048_FavoriteCommentEdit BTN_D048_FavoriteUp BTN_D048_FavoriteDelete \
  BTN_D048_FavoriteFileSave; do
  grep -qE "^  $item .* disabled$" out.txt || { cat out.txt; fail "$item is not disabled for a default-list entry"; }
done
grep -qE '^  BTN_D048_FavoriteDown .* shown$' out.txt || { cat out.txt; fail "Down is disabled on the first entry"; }
run --favorite apply Right
run --show-dialog DLG_D048_EditSetting
grep -qE '^  EDT_D048_FavoriteNameEdit .* text "Right" \| shown$' out.txt || { cat out.txt; fail "the name box does not show Right"; }
grep -qE '^  BTN_D048_FavoriteDown .* disabled$' out.txt || { cat out.txt; fail "Down is not disabled on the last entry"; }
grep -qE '^  BTN_D048_FavoriteDelete .* shown$' out.txt || { cat out.txt; fail "Delete is disabled for a user favourite"; }
swap=(--pick LST_D048_FavoriteList=Left --type EDT_D048_FavoriteNameEdit=Middle
  --pick LST_D048_FavoriteList=Right --type EDT_D048_FavoriteNameEdit=Left
  --type EDT_D048_FavoriteCommentEdit=was-right --click BTN_D048_FavoriteUp
  --pick LST_D048_FavoriteList=Middle --type EDT_D048_FavoriteNameEdit=Right)
run --show-dialog DLG_D048_EditSetting "${swap[@]}"
run --favorites
grep -qE '^  4  Left  \(user\)  "left"' out.txt || { cat out.txt; fail "a dialog closed without OK changed the store"; }
run --show-dialog DLG_D048_EditSetting "${swap[@]}" --pick LST_D048_FavoriteList=Quarterly \
  --type EDT_D048_FavoriteNameEdit=Left --ok
grep -q '^Message box "Name in Use":' out.txt || { cat out.txt; fail "a taken name was not refused"; }
run --favorites
sed -i 's/  [0-9]* settings*$//' out.txt
expect 'Favourites of the printer "PLV Aurora C4530 MFP":' \
  '  0  Standard  (preset)' '  1  Quarterly  (user)  "Monthly figures"' \
  '  2  Previous Settings  (previous)' "  3  $preset  (preset)" \
  '  4  Left  (user)  "was-right"' '  5  Right  (user)  "left"'
run --favorite show Left
grep -qx 'Comment: was-right' out.txt || { cat out.txt; fail "the comment is not kept"; }

# The save-setting dialog's checks hold for the command: a default favourite's name gets the
# dialog's box, and so does a new name once the user's own favourites fill their places (the ten
# options of "SelectFavoriteName"); a name of the user's own is saved over. The save and load
# dialogs of the Paper/Output tab list every stored name and the entry for a new one, the
# save-setting dialog the user's own; the save button waits for a name. The save and load dialogs
# list at most ten names (the options of "SettingNameSelect" but the new one's), in the store's
# order of keys.
refused --favorite save "Previous Settings"
grep -q '^Message box "Name in Use":' out.txt || { cat out.txt; fail "a default favourite's name got no box"; }
for name in F4 F5 F6 F7 F8 F9 F10; do run --favorite save "$name"; done
refused --favorite save F11
grep -q '^Message box "Limit Reached":' out.txt || { cat out.txt; fail "a new name beyond the user's places got no box"; }
run --favorite save F10 'again'
run --show-dialog DLG_D058_SaveSetting
grep -qx '      entries: "Quarterly"; "Left"; "Right"; "F4"; "F5"; "F6"; "F7"; "F8"; "F9"; "F10"' out.txt ||
  { cat out.txt; fail "the save-setting dialog does not list the user's own favourites"; }
grep -qE '^  CMB_D058_SaveSettingName .* text "F10" \| shown$' out.txt || { cat out.txt; fail "the name box does not open with the current favourite"; }
grep -qE '^  EDT_D058_FavoriteCommentSave .* text "again" \| shown$' out.txt || { cat out.txt; fail "the comment box does not open with its comment"; }
for dialog in DLG_D018_SaveSetting DLG_D019_LoadSetting; do
  run --show-dialog "$dialog"
  grep -qE '^      entries: ("[^"]+"; ){10}"\(New favorite\)"$' out.txt || { cat out.txt; fail "$dialog does not list ten stored names"; }
  grep -qE '^      entries: .*"F10"' out.txt || { cat out.txt; fail "$dialog does not list F10"; }
  grep -qE '^  BTN_D01[89]_DeleteSetting .* disabled$' out.txt || { cat out.txt; fail "$dialog's Delete is not dimmed without a name"; }
done
run --show-dialog DLG_D018_SaveSetting
grep -A1 '^  BTN_D018_SaveSetting ' out.txt | grep -qx '      button: disabled' || { cat out.txt; fail "the save button does not wait for a name"; }
# The places the save-setting checks filled are freed for the tree's favourite.
for name in F4 F5 F6 F7 F8 F9 F10; do run --favorite delete "$name"; done
# The edit dialog's settings tree shows the chosen favourite's values: its own 2-up marked, with
# its tab expanded above it.
run --set MultipleUp=2Up
run --favorite save Tree
run --set MultipleUp=None
run --favorite apply Tree
run --show-dialog DLG_D048_EditSetting
grep -qE '^  TV_D048_FavoriteTreeView CTreeView_Favorite .* shown$' out.txt || { cat out.txt; fail "the tree is not shown"; }
grep -qx '      tree: Basic (expanded)' out.txt || { cat out.txt; fail "the tab above the mark is not expanded"; }
grep -qx '      tree:   \*Pages per Sheet : 2 Pages' out.txt || { cat out.txt; fail "the favourite's 2-up is not marked"; }
grep -qx '      tree: Finishing' out.txt || { cat out.txt; fail "a tab without a mark is expanded"; }
grep -qE '^      tree: Advanced Document Settings( \(expanded\))?$' out.txt ||
  { cat out.txt; fail "the Advanced tab is not named by its tree"; }
grep -qE '^      tree:       Paired Orientation : ' out.txt || { cat out.txt; fail "the tree's own label is not used"; }
# The tree sets the favourite's values into the model only while it builds: the user's own
# settings are the same afterwards.
run --set MultipleUp=4Up
run --show-dialog DLG_D048_EditSetting
grep -qE '^      tree:   \*?Pages per Sheet : ' out.txt || { cat out.txt; fail "no pages per sheet in the tree"; }
run --get MultipleUp
expect 'MultipleUp=4Up'

echo "favourites: every step kept"
