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
expect "$out" 'printer: status 5 error state 04 00 00 00'
expect "$out" 'toners: 1'
expect "$out" 'character set vendor: 17'

# The completed jobs only, and the one printer answering at its own address.
out=$("$host" --comm-jobs 127.0.0.2 2 --comm-community public)
expect "$out" 'jobs: 1'
grep -q 'id "J1" type 3 state 17' <<<"$out" || fail "job J1 missing: $out"
out=$("$host" --comm-find 127.0.0.2)
[ "$out" = "127.0.0.2 RX7300LV 1.3.6.1.4.1.53303.5.0.1.2" ] || fail "find gave: $out"

# A cancel needs a write community; SNMPv3 needs none.
if "$host" --comm-cancel 127.0.0.2 AB >"$work/out" 2>&1; then fail "a cancel without write community succeeded"; fi
grep -q "PSWCancelJob answered -8" "$work/out" || fail "$(cat "$work/out")"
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
echo "the main job's device communication works"
