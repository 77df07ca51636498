#!/usr/bin/env bash
# The main job's trace log, as a user turns it on.
#   trace_log.sh <plvhost> <machine root to make afresh>
# 1. Without the log enabler nothing is traced and no log folder is made.
# 2. With the enabler in the user's temporary folder (its name: the MD5 of the driver name turned
#    by Rot47), --features writes its entry and exit lines and the DEVMODE dumps below the fixed
#    log folder PLV_ROOT/log, whatever folder the enabler names; no secret appears in the trace.
# 3. An enabler past its expiry traces nothing; a link planted in the log folder is not followed.
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root PLV_USERNAME=tracer
log="$root/log/DEBUG_LOG"

fail() {
  echo "FAILED: $*"
  find "$root/log" -type f -exec sh -c 'echo "--- $1"; cat "$1"' _ {} \; 2>/dev/null || true
  exit 1
}

"$host" --set UserCodePassword=s3cret-Pw --set SecurePrintPIN=4711 >/dev/null || fail "the secrets could not be set"
"$host" --features >/dev/null || fail "--features failed"
[ ! -e "$root/log" ] || fail "a log folder was made without the enabler"

name=$(printf '%s' 'PLV Aurora C4530 MFP' | tr '!-~' 'P-~!-O' | md5sum | cut -c1-32)
temp="$root/c/Users/tracer/AppData/Local/Temp"
mkdir -p "$temp"
expiry=$(( $(date +%s) + 3600 ))
printf '[LOG_ENABLER]\r\nDEST_DIR=C:\\Elsewhere\r\nFLAG=0x10000007\r\nEXPIRE_DATE=%s\r\n' "$expiry" >"$temp/$name.cfg"
"$host" --features >/dev/null || fail "--features with the trace failed"
grep -q '^IN <<plvhost --features$' "$log/WIN2000/DDI_UM_TRACE_LOG.txt" || fail "no entry line"
grep -Eq '^OUT>>plvhost --features [0-9]+\.[0-9]{6}$' "$log/WIN2000/DDI_UM_TRACE_LOG.txt" || fail "no exit line"
for line in '<PublicDevmode>' 'dmDeviceName             =  PLV Aurora C4530 MFP' '<dmFields>' \
            '<PrivateDevmode>' 'OutputBin                =  ' 'OutputMethod             =  None'; do
  grep -qF "$line" "$log/DEBUG_LOG.txt" || fail "the dump lacks \"$line\""
done
if grep -rq -e 's3cret' -e '4711' "$root/log"; then fail "a secret reached the trace"; fi
[ ! -e "$root/c/Elsewhere" ] || fail "the trace followed the enabler's folder"
echo "the enabler in place: entry and exit lines and the DEVMODE dumps below PLV_ROOT/log"

before=$(cat "$log/DEBUG_LOG.txt" "$log/WIN2000/DDI_UM_TRACE_LOG.txt" | wc -c)
printf '[LOG_ENABLER]\r\nDEST_DIR=C:\\Elsewhere\r\nFLAG=0x10000007\r\nEXPIRE_DATE=%s\r\n' 1000 >"$temp/$name.cfg"
"$host" --features >/dev/null || fail "--features with an expired enabler failed"
after=$(cat "$log/DEBUG_LOG.txt" "$log/WIN2000/DDI_UM_TRACE_LOG.txt" | wc -c)
[ "$before" = "$after" ] || fail "an expired enabler traced"

printf '[LOG_ENABLER]\r\nDEST_DIR=C:\\Elsewhere\r\nFLAG=0x10000007\r\nEXPIRE_DATE=%s\r\n' "$expiry" >"$temp/$name.cfg"
rm -rf "$root/log/DEBUG_LOG"
mkdir -p "$root/planted"
ln -s "$root/planted" "$root/log/DEBUG_LOG"
"$host" --features >/dev/null || fail "--features beside a planted link failed"
[ -z "$(ls -A "$root/planted")" ] || fail "the trace followed a planted link"
echo "expired: nothing traced; a planted link: not followed"
