#!/usr/bin/env bash
# The main job's network printer installation on a machine root of its own.
#   setup_network_test.sh <plvhost> <machine root to make afresh>
# 1. An address no single printer has (unspecified, broadcast, multicast) is refused with exit 2
#    before anything is installed.
# 2. A printer's address installs "RX7300LV LAN" on its port: "result: 0", the progress only
#    moving forward; a second run leaves it ("already installed").
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root PLV_CLOCKSKIPSSLEEPS=1

source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

for address in 255.255.255.255 0.0.0.0 224.0.0.1 239.255.255.250; do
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
