#!/usr/bin/env bash
# What a settings session through the settings-interface library reads and keeps, on a fresh
# machine root:
# 1. A printer whose user settings were set before: the session reads the paper and the
#    orientation the printing preferences read, and a margin entry of that paper applies.
# 2. A text of its full capacity (the mailbox number, five characters) reads back whole through
#    --get, the session's table and --ddm, and a later save of another value keeps it.
# 3. A save that changes nothing keeps the stored secrets (the secure print header keeps its hold
#    type and key) and a printer-wide option that no identifier's value names.
# 4. A user without the right to change the printer: a save of a changed font table answers -10
#    and the trace log says what was not kept; a save that leaves the table alone answers 1.
#   session_saves.sh <plvhost> <machine root to make afresh>
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root PLV_USERNAME=saver
fail() {
  echo "FAILED: $*"
  for f in "$root"/out "$root"/err; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
run() { "$host" "$@" >"$root/out" 2>"$root/err"; }
has() { grep -qF -- "$2" "$root/$1" || fail "no \"$2\" in $1"; }
matches() { grep -Eq -- "$2" "$root/$1" || fail "no line like \"$2\" in $1"; }
is() { [ "$(cat "$root/out")" = "$1" ] || fail "the output is not \"$1\""; }

# 1. The user's settings set before any session.
run --set Copies=3 || fail "--set failed"
run --ddm-session get || fail "the session's table was not read"
matches out '^ +7  integer +4  1$'
matches out '^ +8  integer +4  9$'
run --ddm-session extra 10,20,30,40 margin apply 9 || fail "the margin entry of the paper was refused"
has out 'margin apply "9": 1 (success)'
echo "a session over settings set before reads the printer's paper"

# 2. Five characters in a setting of five.
run --ddm-session set 435=12345 save || fail "the mailbox number was not saved"
has out '435=12345: 1 (success)'
run --get MailboxNumber
is "MailboxNumber=12345"
run --ddm-session get
matches out '^ +435  text +5  "12345"$'
run --ddm
matches out '^ +435  [A-Za-z_]+ +text, 5 characters +"12345"$'
run --ddm-session set 271=4 save || fail "the image quality was not saved"
run --get MailboxNumber --get ImageQuality
is "$(printf 'MailboxNumber=12345\nImageQuality=HighResolution')"
echo "a text of its full capacity reads back whole and a later save keeps it"

# 3. Saves that change nothing.
run --set HardDisk=True --set JobType=SecurePrint --set SecurePrintUserID=jo --set SecurePrintPasscode=7391528 ||
  fail "the secure print was not set"
run --pjl PCL
for line in 'HOLD=STORE' 'HOLDTYPE=PRIVATE' 'HOLDENCRYPTKEY'; do has out "$line"; done
grep -E 'HOLD|USERNAME' "$root/out" >"$root/held"
run --ddm-session save || fail "the unchanged session was not saved"
run --pjl PCL
grep -E 'HOLD|USERNAME' "$root/out" | cmp -s - "$root/held" || fail "the secure print header changed: $(cat "$root/held")"
run --set AccountingSystem=UseDevice || fail "the accounting system was not set"
run --ddm-session printer save || fail "the unchanged printer's session was not saved"
run --get AccountingSystem
is "AccountingSystem=UseDevice"
echo "a save that changes nothing keeps the secrets and the printer-wide values"

# 4. The font table of a user who may not change the printer, with the trace on.
name=$(printf '%s' 'PLV Aurora C4530 MFP' | tr '!-~' 'P-~!-O' | md5sum | cut -c1-32)
temp="$root/c/Users/saver/AppData/Local/Temp"
mkdir -p "$temp"
printf '[LOG_ENABLER]\r\nDEST_DIR=C:\\Log\r\nFLAG=0x10000007\r\nEXPIRE_DATE=%s\r\n' "$(( $(date +%s) + 3600 ))" \
  >"$temp/$name.cfg"
export PLV_USERISADMIN=0
if run --ddm-session fonts Arial=Courier save; then fail "a font table the printer did not take was saved"; fi
has out 'save for the user: -10 (failed)'
grep -rqF 'the font substitution table was not saved' "$root/log" || fail "the trace does not say what was not kept"
run --ddm-session set 271=2 save || fail "a save that left the font table alone failed"
has out 'save for the user: 1 (success)'
run --get ImageQuality
is "ImageQuality=HighQuality"
echo "a font table the printer does not take fails the save and is named in the trace"
