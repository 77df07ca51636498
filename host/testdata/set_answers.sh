#!/usr/bin/env bash
# What --set answers and keeps, and what --pjl then writes, on a fresh machine root:
# 1. A user without the right to change the printer: a device value goes to the user's copy only
#    and says so with the platform's error; a printer-wide value is refused with that error, and
#    a list holding one keeps none of its values.
# 2. A text with a character no PJL line can carry is refused where its feature reaches the job
#    header, naming the character; one that reaches it later, from the stored settings, makes
#    --pjl name the line it left out.
# 3. The job header is built over the device model manager: a feature the rules dim (bitmap
#    smoothing at high resolution) is written as off.
#   set_answers.sh <plvhost> <machine root to make afresh>
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root
fail() { echo "FAILED: $*"; for f in "$root"/out "$root"/err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }
run() { "$host" "$@" >"$root/out" 2>"$root/err"; }
has() { grep -qF -- "$2" "$root/$1" || fail "no \"$2\" in $1"; }

run --get Copies || fail "the first run failed"
export PLV_USERISADMIN=0
run --set DeviceAddress=10.9.9.9 || fail "a device value was not kept for the user"
has out "DeviceAddress=10.9.9.9 (kept in the user's key of the printer only, the user's copy of the device communication package; other users still read the printer's data, which this user may not change: Access is denied. (error 5))"
if run --set Copies=2 --set SleepModeTimer=43; then fail "a printer-wide value was kept without the right"; fi
has err "plvhost: SleepModeTimer is a printer-wide value, kept in the printer's data, and the printer cannot be changed by this user: Access is denied. (error 5)"
has err "plvhost: nothing was set"
run --get Copies --get SleepModeTimer
[ "$(cat "$root/out")" = "$(printf 'Copies=1\nSleepModeTimer=15')" ] || fail "a refused list kept some of its values"
unset PLV_USERISADMIN
PLV_USERNAME=another run --get DeviceAddress
[ "$(cat "$root/out")" != "DeviceAddress=10.9.9.9" ] || fail "the printer's data took the user's device value"

if run --set JobType=SecurePrint --set 'SecurePrintUserID=j"o'; then fail "a quote in the user ID was taken"; fi
has err "plvhost: SecurePrintUserID does not take the value \"j\"o\": it holds a double quote, which the PJL job header cannot carry"
run --get JobType
[ "$(cat "$root/out")" = "JobType=NormalPrint" ] || fail "the refused list kept its job type"
# Not in the header while the job is no secure print: kept; the header then says what it left out.
run --set "SecurePrintUserID=$(printf 'j\to')" || fail "a text that reaches no header was refused"
run --set JobType=SecurePrint || fail "the job type was refused"
# The printer keeps secure prints only with its hard disk: then the header carries the user.
run --set HardDisk=True || fail "the hard disk was refused"
run --pjl PCL || fail "--pjl failed"
has err "plvhost: the line @PJL SET USERNAME... was left out of the job header: its stored value holds TAB (U+0009), which no PJL line can carry"
run --set HardDisk=False || fail "the hard disk was not taken out"

run --pjl PCL
has out '@PJL SET JOBATTR="@IREC=ON"'
run --set ImageQuality=HighResolution
run --pjl PCL
has out '@PJL SET JOBATTR="@IREC=OFF"'
echo "--set says where each value went and keeps a list whole or not at all; PJL-unsafe texts are refused or named; the header follows the rules"
