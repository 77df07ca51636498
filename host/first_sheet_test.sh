#!/usr/bin/env bash
# Values set before the printer's sheets were ever shown survive the first sheet's OK.
#   first_sheet_test.sh <plvhost> <machine root to make afresh>
# The first sheet on a printer without a default DEVMODE makes one from the description's
# defaults; the printer's own values (printer-wide, device options) and the user's document
# values kept in the user's key are not that DEVMODE's, and the sheet's OK writes them back as
# they were stored.
set -euo pipefail
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2/printer"

values=(pfsst_FeatureSet=ZQ TrayComposition=4TrayHC AutoConfiguration=Off)
for value in "${values[@]}"; do
  "$host" --set "$value" >out.txt || { cat out.txt; fail "--set $value"; }
done
"$host" --sheet DEVPROP --ok >out.txt || { cat out.txt; fail "the first printer sheet failed"; }
[ "$(tail -n1 out.txt)" = "OK: the settings were written back" ] || fail "no OK line: $(cat out.txt)"
for value in "${values[@]}"; do
  got=$("$host" --get "${value%%=*}")
  [ "$got" = "$value" ] || fail "the first printer sheet's OK put $got over $value"
done

# Again on a printer whose first sheet is the user's printing preferences.
fresh_user_root "$2/preferences"
"$host" --set PageLayout=Booklet >out.txt || { cat out.txt; fail "--set PageLayout"; }
"$host" --sheet DOCPROP --ok >out.txt || { cat out.txt; fail "the printing preferences failed"; }
[ "$("$host" --get PageLayout)" = "PageLayout=Booklet" ] || fail "the preferences' OK lost the user's page layout"
echo "the first sheets keep the stored values"
