#!/usr/bin/env bash
# The custom paper form dialog as a user runs it through the main job:
#   custom_form_test.sh <plvhost> <machine root to make afresh>
# 1. A user without rights on the print server's forms defines "Postcard", 100 x 148 mm, and
#    saves it, then cancels: the listing says the form stays stored, the dialog's next opening
#    lists it in its rows, --papers lists it as the user's own form, another user's does not.
#    Saving it again at 105 x 148 mm replaces it; 500.0 mm typed on the way is refused.
# 2. An administrator shares "Party" with every user: another user's --papers lists it as a
#    form of the server.
# 3. A second run selects "Postcard" and deletes it (the question answered Yes): --papers no
#    longer lists it.
set -euo pipefail
# A metric locale with the decimal point: the dialog shows millimetres written "100.0".
export PLV_USERLOCALE=en-GB
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"

papers_line() { grep -m1 -F "$1" || true; }

# The administrator installs the printer; the users then run the main job without rights.
"$host" --papers >/dev/null || fail "the printer was not installed"

before=$(PLV_USERISADMIN=0 "$host" --papers) || fail "--papers failed before the dialog"
[ -z "$(papers_line Postcard <<<"$before")" ] || fail "Postcard is there before it was saved: $before"

listing=$(PLV_USERISADMIN=0 "$host" --show-dialog DLG_D052_CustomForm -o form.png \
  --pick CHK_D052_AddCustomForm=On --type EDT_D052_CustomFormName=Postcard \
  --type SPN_D052_CustomFormWidth=100.0 --type SPN_D052_CustomFormLength=148.0 \
  --click BTN_D052_SaveCustomForm) || fail "the dialog did not show: $listing"
echo "$listing"
grep -q '^  TXT_D052_CustomFormInfo .*text "Width: 100.0 to 297.0 mm' <<<"$listing" ||
  fail "no limits text: $listing"
grep -qF 'Form stored (kept whatever the dialog ended with): "Postcard" (the user'"'"'s own, 100 x 148 mm)' <<<"$listing" ||
  fail "the listing does not say that the form stays stored: $listing"
pngcheck -q form.png >/dev/null || fail "the dialog's picture is no valid PNG"

again=$(PLV_USERISADMIN=0 "$host" --show-dialog DLG_D052_CustomForm) || fail "the dialog did not show again"
grep -qF '    rows:  | Postcard | 100 x 148 mm' <<<"$again" || fail "the list does not show Postcard: $again"

after=$(PLV_USERISADMIN=0 "$host" --papers) || fail "--papers failed after the dialog"
echo "before: $(papers_line Postcard <<<"$before")"
echo "after:  $(papers_line Postcard <<<"$after")"
line=$(papers_line Postcard <<<"$after")
[ -n "$line" ] || fail "--papers does not list Postcard: $after"
grep -q '100\.0 x 148\.0 mm\|100 x 148 mm' <<<"$line" || fail "Postcard has not its size: $line"
other=$(PLV_USERNAME=someone PLV_USERISADMIN=0 "$host" --papers) || fail "another user's --papers failed"
[ -z "$(papers_line Postcard <<<"$other")" ] || fail "another user sees the user's own form: $other"

# Saving "Postcard" again replaces it after the question (answered Yes); a width typed beyond
# the limits is refused with the range message and the stored width comes back.
listing=$(PLV_USERISADMIN=0 "$host" --show-dialog DLG_D052_CustomForm \
  --pick CHK_D052_AddCustomForm=On --type EDT_D052_CustomFormName=Postcard \
  --type SPN_D052_CustomFormWidth=500.0 --type SPN_D052_CustomFormWidth=105.0 \
  --type SPN_D052_CustomFormLength=148.0 --click BTN_D052_SaveCustomForm) ||
  fail "the replacing dialog did not show: $listing"
grep -qF 'Message box "Value Out of Range"' <<<"$listing" || fail "no range message for 500.0: $listing"
grep -qF 'Form replaced (kept whatever the dialog ended with): "Postcard" (the user'"'"'s own, 105 x 148 mm)' <<<"$listing" ||
  fail "Postcard was not replaced: $listing"
replaced=$(PLV_USERISADMIN=0 "$host" --papers) || fail "--papers failed after the replace"
grep -F Postcard <<<"$replaced" | grep -q '105\.0 x 148\.0 mm\|105 x 148 mm' || fail "Postcard has not its new size: $replaced"
! grep -qF 'Postcard (100 x 148 mm)' <<<"$replaced" || fail "the old Postcard is still listed: $replaced"

listing=$("$host" --show-dialog DLG_D052_CustomForm \
  --pick CHK_D052_AddCustomForm=On --type EDT_D052_CustomFormName=Party \
  --type SPN_D052_CustomFormWidth=120.0 --type SPN_D052_CustomFormLength=180.0 \
  --click BTN_D052_SaveCustomForm) || fail "the administrator's dialog did not show: $listing"
grep -qF '"Party" (shared on the print server, 120 x 180 mm)' <<<"$listing" || fail "Party was not shared: $listing"
other=$(PLV_USERNAME=someone PLV_USERISADMIN=0 "$host" --papers) || fail "another user's --papers failed"
[ -n "$(papers_line Party <<<"$other")" ] || fail "another user does not see the shared form: $other"

listing=$(PLV_USERISADMIN=0 "$host" --show-dialog DLG_D052_CustomForm --pick LST_D052_CustomFormListView=Postcard \
  --click BTN_D052_DeleteCustomForm) || fail "the deleting dialog did not show: $listing"
echo "$listing"
grep -qF 'Form deleted (kept whatever the dialog ended with): "Postcard"' <<<"$listing" ||
  fail "the listing does not say that the form was deleted: $listing"
gone=$(PLV_USERISADMIN=0 "$host" --papers) || fail "--papers failed after the delete"
[ -z "$(papers_line Postcard <<<"$gone")" ] || fail "Postcard is still listed: $gone"
echo "custom paper forms: passed"
