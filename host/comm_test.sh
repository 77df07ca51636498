#!/usr/bin/env bash
# The main job's device communication against the sample printer's agent (Net-SNMP's snmpd with
# the tests' pass program and table) on 127.0.0.2:161, in a network namespace of its own so
# that port 161 is free and nothing leaves the machine's loopback.
#   comm_test.sh <plvhost> <pass program> <sample table> <work folder>
# Without root, unshare or snmpd the test is skipped (exit 77).
set -euo pipefail
host=$1
pass=$2
sample=$3
work=$4
if [ "${PLV_COMM_TEST_INSIDE:-}" != 1 ]; then
  command -v snmpd >/dev/null || { echo "snmpd (Debian package snmpd) is not installed"; exit 77; }
  unshare -n true 2>/dev/null || { echo "cannot make a network namespace (needs root)"; exit 77; }
  PLV_COMM_TEST_INSIDE=1 exec unshare -n bash "$0" "$@"
fi
ip link set lo up
rm -rf "$work"
mkdir -p "$work/persist"
cp "$sample" "$work/table"
{
  echo "[snmp] persistentDir $work/persist"
  echo "rocommunity public 127.0.0.0/8"
  echo "rwcommunity private 127.0.0.0/8"
  echo "sysobjectid .1.3.6.1.4.1.53303.5.0.1.2"
  echo "engineID plvcommtest"
  echo 'createUser plvmd5des MD5 "md5-auth-phrase-3" DES "des-priv-phrase-3"'
  echo "rwuser plvmd5des priv"
  for s in .1.3.6.1.2.1.25 .1.3.6.1.2.1.43 .1.3.6.1.4.1.253 .1.3.6.1.4.1.297; do
    echo "pass_persist $s $pass $s $work/table $work/log"
  done
} >"$work/snmpd.conf"
SNMP_PERSISTENT_DIR=$work/persist timeout 120 env MIBS= snmpd -f -C -c "$work/snmpd.conf" -Lf "$work/snmpd.log" \
  -I -hr_system,hrh_storage,hr_device,hr_other,hr_proc,hr_network,hr_print,hr_disk,hr_partition,hrh_filesys \
  udp:127.0.0.2:161 &
agent=$!
trap 'kill $agent 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  env MIBS= snmpget -v2c -c public -t 0.2 -r 0 127.0.0.2 1.3.6.1.2.1.1.2.0 >/dev/null 2>&1 && break
  sleep 0.1
done

source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
expect() { # expect <output> <line>
  grep -qxF -- "$2" <<<"$1" || fail "no line \"$2\" in:
$1"
}

# The options and status tables of one device.
out=$("$host" --comm-device 127.0.0.2 --comm-community public --comm-timeout 3000)
expect "$out" 'option PrinterRomVersionMajor = 2'
expect "$out" 'option InputTrayName[2] = "Bypass"'
expect "$out" '  storage 1: type 0 units 512 size 8192 "Font flash"'
expect "$out" 'printer: status 5 (warmup) error state 04 00 00 00 (jammed)'
expect "$out" '  device 1: type 0 status 5 (down) "Service unit"'
expect "$out" '  output tray 1: type 4 status 8 (available and idle, non-critical alerts) name "Side tray" "Face-up output"'
grep -q '^  input tray 1: .* level -3 (some remaining) status 0 (available and idle) ' <<<"$out" || fail "tray 1: $out"
expect "$out" '  alert 1: severity 3 (critical) group 11 (marker supplies) index 1 location -1 code 1104 (markerTonerAlmostEmpty) "Toner low"'
expect "$out" 'toners: 1'
expect "$out" 'character set vendor: 17'

# The completed jobs only, and the one printer answering at its own address.
out=$("$host" --comm-jobs 127.0.0.2 2 --comm-community public)
expect "$out" 'jobs: 1'
grep -q 'id "J1" type 3 state 17' <<<"$out" || fail "job J1 missing: $out"
out=$("$host" --comm-find 127.0.0.2)
[ "$out" = "127.0.0.2 RX7300LV 1.3.6.1.4.1.53303.5.0.1.2" ] || fail "find gave: $out"

# Where nothing answers, each command says so in words and exits non-zero.
for command in "--comm-jobs 127.0.0.3" "--comm-device 127.0.0.3"; do
  if $host $command --comm-timeout 200 >"$work/out" 2>&1; then fail "$command succeeded: $(cat "$work/out")"; fi
  grep -q "answered -203 (no answer from the device)\|status -203 (no answer from the device)" "$work/out" ||
    fail "$command: $(cat "$work/out")"
done
out=$("$host" --comm-find 127.0.0.3 --comm-timeout 200 2>&1)
[ "$out" = "plvhost: no supported printer answered at 127.0.0.3 within 400 ms" ] || fail "find gave: $out"

# A cancel needs a write community; SNMPv3 needs none.
if "$host" --comm-cancel 127.0.0.2 AB >"$work/out" 2>&1; then fail "a cancel without write community succeeded"; fi
grep -qF "PSWCancelJob answered -8 (no write community is set: give one with --comm-write-community)" "$work/out" ||
  fail "$(cat "$work/out")"
! grep -q "^set " "$work/log" || fail "a SET went out: $(cat "$work/log")"
out=$("$host" --comm-cancel 127.0.0.2 AB --comm-write-community private)
expect "$out" 'job "AB" cancelled'

# The SNMPv3 user from a file only its owner may read.
printf 'user=plvmd5des\nlevel=2\nauth=1\npriv=1\nauth-phrase=md5-auth-phrase-3\npriv-phrase=des-priv-phrase-3\n' \
  >"$work/v3"
chmod 644 "$work/v3"
if "$host" --comm-jobs 127.0.0.2 --comm-v3 "$work/v3" >"$work/out" 2>&1; then fail "a readable settings file was used"; fi
grep -q "only its owner may read it" "$work/out" || fail "$(cat "$work/out")"
chmod 600 "$work/v3"
out=$("$host" --comm-cancel 127.0.0.2 J1 --comm-v3 "$work/v3")
expect "$out" 'job "J1" cancelled'
# A job whose identifier does not fit a record: the jobs are not read, and the command says so
# and fails (the agent reads its table afresh for every request).
sed -i 's/^\(\.1\.3\.6\.1\.4\.1\.253\.8\.59\.10\.1\.1\.7\.3\.2\.65\.66\) /\1.67.68.69.70.71.72.73 /' "$work/table"
if "$host" --comm-jobs 127.0.0.2 --comm-community public >"$work/out" 2>&1; then fail "jobs read: $(cat "$work/out")"; fi
expect "$(cat "$work/out")" "jobs: status -401 (a row of the printer's table has an index that does not fit its record)"
echo "the main job's device communication works"
