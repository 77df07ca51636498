#!/usr/bin/env bash
# The automatic device configuration through the main job, with the stand-in of the device
# configuration library in the driver folder of the machine root.
#   adc_test.sh <plvhost> <machine root to make afresh> <the stand-in, AURADC.DLL>
# With the stand-in, the printer properties confirmed keep the device's answers (the hard disk,
# the tray composition its trays lead to, the paper in a tray); without it the same run keeps
# the earlier values.
set -euo pipefail
host=$1
root=$2
standin=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/test_lib.sh"
fresh_user_root "$root"

get() {
  "$host" --get "$1" >out.txt 2>err.txt || { cat out.txt err.txt; fail "no --get $1"; }
  sed -n "s/^$1=//p" out.txt
}

# The first run installs the sample printer; its driver folder then holds the model's files.
[ "$(get HardDisk)" = False ] || fail "the sample starts without a hard disk"
folder=$(dirname "$(find "$root/c" -iname AURC4530.dxd -path '*drivers*' | head -1)")
[ -d "$folder" ] || fail "no driver folder"

# Without the library the confirmed sheet keeps the earlier values.
"$host" --set pfsst_FeatureSet=ZQ >/dev/null 2>err.txt || { cat err.txt; fail "not set"; }
"$host" --sheet DEVPROP --ok >out.txt 2>err.txt || { cat out.txt err.txt; fail "the sheet did not confirm"; }
[ "$(get HardDisk)" = False ] || fail "an answer without the library"

cp "$standin" "$folder/AURADC.DLL"
cat >"$folder/AURADC.ini" <<'INI'
[Value]
_ZQZADC_NetworkAddress=198.51.100.4
HardDisk=1
DuplexModule=1
InTrayEx3=1
[Tray]
Count=2
0=21000,29700,stationery,white,0
1=29700,42000,stationery-recycled,blue,0
INI
"$host" --sheet DEVPROP --ok >out.txt 2>err.txt || { cat out.txt err.txt; fail "the sheet did not confirm"; }
[ "$(get HardDisk)" = True ] || fail "the device's hard disk not kept: $(cat out.txt)"
[ "$(get TrayComposition)" = 4Tray ] || fail "the tray composition: $(cat out.txt)"
[ "$(get PaperType_Tray2)" = Recycled ] || fail "the paper in tray 2: $(cat out.txt)"
[ "$(get PaperColor_Tray2)" = Blue ] || fail "the colour in tray 2: $(cat out.txt)"
grep -q "^OpenDevice " "$folder/AURADC.log" || fail "the library was not asked"
if grep -q "public\|secret" "$folder/AURADC.log"; then fail "the community is in the log"; fi
echo "the device's answers kept: HardDisk=True TrayComposition=4Tray PaperType_Tray2=Recycled"
