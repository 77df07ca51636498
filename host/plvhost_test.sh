#!/usr/bin/env bash
# Runs of the main job side by side on one machine root, and what a later run reads.
#   plvhost_test.sh <plvhost> <machine root to make afresh>
# 1. Several runs at once on a fresh root (listings and a --get) all succeed, round after round:
#    the sample printer is installed once, under the machine-wide lock, and never copied over
#    a run that reads it.
# 2. A further run, by a user who may not install drivers, lists the printer from the cache: it
#    installs nothing (the driver's files keep their inode and times) and parses no description
#    text (a parse would write the cache file again, which changes its status time; it stays as
#    the first run left it, bytes included).
# 3. The user's watermarks: kept by one run and read by the next, listed after the predefined
#    ones, loaded, refused under a predefined name, deleted one by one and all at once. Loading
#    a mark chooses it: --get wmName names it and the next run reads its text; --set wmName of a
#    stored mark alone brings the mark's text. A name longer than a mark's record holds is
#    refused when it is given.
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root
drivers="$root/c/Windows/System32/spool/drivers/x64/3"
cache="$drivers/PLV Aurora C4530 MFP.dxdc"

fail() {
  echo "FAILED: $*"
  for f in "$root"/out.*; do echo "--- $f"; cat "$f"; done
  exit 1
}

for round in 1 2 3 4 5; do
  pids=()
  for i in 1 2 3; do
    "$host" >"$root/out.list$i" 2>&1 &
    pids+=($!)
  done
  "$host" --get Copies >"$root/out.get" 2>&1 &
  pids+=($!)
  for p in "${pids[@]}"; do wait "$p" || fail "round $round: a run failed"; done
  for i in 1 2 3; do
    grep -q '^Feature PaperSize: Paper Size$' "$root/out.list$i" || fail "round $round: a listing is incomplete"
  done
  grep -q '^Copies=' "$root/out.get" || fail "round $round: --get printed no value"
done
echo "side by side: 5 rounds of 3 listings and a --get at once, all succeeded"

[ -f "$cache" ] || fail "no cache file after the first runs"
state() { stat -c '%n %i %s %y %z' "$cache" "$drivers"/*.dxd "$drivers"/*.dxh "$drivers"/*.DLL; sha256sum "$cache"; }
before=$(state)
sleep 1.1 # so that any write would show in the times
PLV_USERISADMIN=0 "$host" >"$root/out.again" 2>&1 || fail "the run without the right to install failed"
grep -q '^Feature PaperSize: Paper Size$' "$root/out.again" || fail "the run from the cache listed too little"
after=$(state)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  fail "a later run changed the cache or the driver's files"
fi
echo "a later run read the cache: cache file and driver files unchanged"

# The user's watermarks, kept by one run and read by the next.
"$host" --watermark save "Mine" >"$root/out.wm" 2>&1 || fail "--watermark save failed"
"$host" --watermark save "DRAFT" >>"$root/out.wm" 2>&1 && fail "a user mark took a predefined mark's name"
"$host" --watermarks >"$root/out.wms" 2>&1 || fail "--watermarks failed"
grep -A2 '^Predefined watermarks (2):$' "$root/out.wms" | grep -q '^  DRAFT$' || fail "the predefined marks are not listed"
grep -A1 '^User watermarks (1 of at most 8):$' "$root/out.wms" | grep -q '^  Mine$' || fail "the user's mark is not listed"
"$host" --watermark load DRAFT >"$root/out.wml" 2>&1 || fail "--watermark load failed"
grep -q '^  wmVertical = 150$' "$root/out.wml" || fail "the predefined mark's values did not load"
grep -q '^Chose the watermark "DRAFT": the next job prints it$' "$root/out.wml" || fail "the load does not say it chose"
"$host" --get wmName --get wmText >"$root/out.wmg" 2>&1 || fail "--get after the load failed"
grep -q '^wmName=DRAFT$' "$root/out.wmg" && grep -q '^wmText=DRAFT$' "$root/out.wmg" ||
  fail "the loaded mark is not the chosen one"
"$host" --set wmName=CONFIDENTIAL >"$root/out.wmc" 2>&1 || fail "--set wmName of a predefined mark failed"
"$host" --get wmText >"$root/out.wmg" 2>&1 || fail "--get wmText failed"
grep -q '^wmText=CONFIDENTIAL$' "$root/out.wmg" || fail "--set wmName did not bring the mark's text"
# A name of 64 characters does not fit a mark's record: refused, and nothing is kept.
long=$(printf 'L%.0s' $(seq 64))
"$host" --watermark save "$long" >"$root/out.wml" 2>&1 && fail "a name of 64 characters was kept"
grep -q 'at most 63 characters, not 64' "$root/out.wml" || fail "the long name's refusal gives no reason"
"$host" --watermark save "$(printf 'M%.0s' $(seq 63))" >/dev/null 2>&1 || fail "a name of 63 characters was refused"
"$host" --watermarks >"$root/out.wms" 2>&1 || fail "--watermarks failed"
grep -A2 '^User watermarks (2 of at most 8):$' "$root/out.wms" | grep -q '^  Mine$' || fail "the user's marks are not listed"
"$host" --watermark delete Mine >/dev/null 2>&1 || fail "--watermark delete failed"
"$host" --watermark delete Mine >/dev/null 2>&1 && fail "a deleted mark was deleted again"
"$host" --watermark save "One" >/dev/null 2>&1 && "$host" --watermark save "Two" >/dev/null 2>&1 || fail "saving failed"
"$host" --watermark delete-all >/dev/null 2>&1 || fail "--watermark delete-all failed"
"$host" --watermarks 2>&1 | grep -q '^User watermarks (0 of at most 8):$' || fail "marks were left"
echo "the user's watermarks: kept, listed, loaded, refused under a predefined name and deleted"
