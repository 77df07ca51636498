#!/usr/bin/env bash
# The main job's USB printer installation on a machine root of its own.
#   setup_usb_test.sh <plvhost> <machine root to make afresh>
# 1. Without the device: "result: 61166", exit 1, no printer.
# 2. Plugged: "plugged"; the installation answers "result: 0" and the printer stands on USB001;
#    a second run leaves it ("already installed").
# 3. Unplugged again, the removal takes the printer; a new installation answers 61166.
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
export PLV_ROOT=$root PLV_CLOCKSKIPSSLEEPS=1

source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

set +e
out=$("$host" --setup-usb 2>/dev/null)
rc=$?
set -e
[ "$rc" = 1 ] || fail "unplugged: exit $rc"
[ "$(tail -n 1 <<<"$out")" = "result: 61166" ] || fail "unplugged: $(tail -n 1 <<<"$out")"
grep -q '^status: 本地打印驱动安装失败!$' <<<"$out" || fail "no failure line"

[ "$("$host" --setup-plug-usb)" = plugged ] || fail "not plugged"
out=$("$host" --setup-usb 2>/dev/null) || fail "plugged: $(tail -n 1 <<<"$out")"
[ "$(tail -n 1 <<<"$out")" = "result: 0" ] || fail "plugged: $(tail -n 1 <<<"$out")"
[ -d "$root/c/Program Files/ZORV/K7WB" ] || fail "no program folder"
[ "$("$host" --setup-usb 2>/dev/null)" = "already installed" ] || fail "installed twice"

[ "$("$host" --setup-unplug-usb)" = unplugged ] || fail "not unplugged"
out=$("$host" --setup-remove usb 2>/dev/null) || fail "not removed: $(tail -n 1 <<<"$out")"
[ "$(tail -n 1 <<<"$out")" = "result: 0" ] || fail "removal: $(tail -n 1 <<<"$out")"
set +e
out=$("$host" --setup-usb 2>/dev/null)
set -e
[ "$(tail -n 1 <<<"$out")" = "result: 61166" ] || fail "after unplugging: $(tail -n 1 <<<"$out")"
echo "passed"
