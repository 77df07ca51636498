#!/usr/bin/env bash
# The main job's network printer installation on a machine root of its own.
#   setup_network_test.sh <plvhost> <machine root to make afresh>
# 1. An address no single printer has (unspecified or "this network", broadcast, multicast,
#    reserved, the broadcast address of one of the computer's networks) is refused with exit 2
#    before anything is installed. As root the test runs in a network namespace of its own with
#    a network 10.77.0.1/24, whose broadcast address 10.77.0.255 is then refused too.
# 2. A printer's address installs "RX7300LV LAN" on its port: "result: 0", the progress only
#    moving forward; a second run leaves it ("already installed").
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root PLV_CLOCKSKIPSSLEEPS=1

source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

refused="255.255.255.255 0.0.0.0 0.1.2.3 224.0.0.1 239.255.255.250 240.0.0.1 127.255.255.255"
if [ -z "${PLV_SETUP_TEST_INSIDE:-}" ] && unshare -n true 2>/dev/null; then
  PLV_SETUP_TEST_INSIDE=1 exec unshare -n bash "$0" "$@"
fi
if [ -n "${PLV_SETUP_TEST_INSIDE:-}" ]; then
  ip link set lo up
  ip link add plvnet0 type bridge
  ip addr add 10.77.0.1/24 dev plvnet0
  ip link set plvnet0 up
  refused="$refused 10.77.0.255"
fi

for address in $refused; do
  set +e
  out=$("$host" --setup-network "$address" 2>&1)
  rc=$?
  set -e
  [ "$rc" = 2 ] || fail "$address: exit $rc: $out"
  grep -q "no printer's own address" <<<"$out" || fail "$address: $out"
  [ ! -d "$root/c/Program Files/ZORV/K7WB" ] || fail "$address: the program folder was made"
done

out=$("$host" --setup-network 10.0.0.5 2>/dev/null) || fail "installation: $(tail -n 1 <<<"$out")"
[ "$(tail -n 1 <<<"$out")" = "result: 0" ] || fail "installation: $(tail -n 1 <<<"$out")"
positions=$(sed -n 's/^progress: //p' <<<"$out" | tr '\n' ' ')
[ -n "$positions" ] || fail "no progress shown"
previous=0
for p in $positions; do
  [ "$p" -ge "$previous" ] || fail "the progress went back: $positions"
  previous=$p
done
[ "$("$host" --setup-network 10.0.0.5 2>/dev/null)" = "already installed" ] || fail "installed twice"
echo "passed"
