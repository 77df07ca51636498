#!/usr/bin/env bash
# Two runs of tools/demo.sh at once, with a stand-in for cmake that takes a second to "build"
# and notes any build that overlaps another: the runs take turns at the build, both run the
# host with their arguments, the line that announces the first build comes before the build
# starts, and a later run builds nothing and says nothing.
#   demo_test.sh <source folder> <work folder to make afresh>
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/bin"
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
set -e
if [ "$1" = -S ]; then
  while [ $# -gt 0 ]; do [ "$1" = -B ] && b=$2; shift; done
  touch "$b/build.ninja"
  exit 0
fi
b=$2
[ -x "$b/host/plvhost" ] && exit 0 # up to date
for _ in $(seq 50); do grep -q "first run: building" "$b/announced" 2>/dev/null && break; sleep 0.1; done
grep -q "first run: building" "$b/announced" 2>/dev/null || echo "a build started before it was announced" >>"$b/faults"
mkdir "$b/building" 2>/dev/null || echo "two builds at once" >>"$b/faults"
sleep 1
mkdir -p "$b/host"
printf '#!/bin/sh\necho "host: $*"\n' >"$b/host/plvhost"
chmod +x "$b/host/plvhost"
rmdir "$b/building"
echo built >>"$b/builds"
STUB
chmod +x "$work/bin/cmake"
build="$work/build"
mkdir -p "$build"
run() { PATH="$work/bin:$PATH" PLV_DEMO_BUILD_DIR="$build" bash "$src/tools/demo.sh" "$@"; }
# The stub sees the announcement through this file, which both runs' stderr feeds.
run --get A >"$work/out1" 2> >(tee -a "$build/announced" >"$work/err1") &
one=$!
run --get B >"$work/out2" 2> >(tee -a "$build/announced" >"$work/err2") &
two=$!
status=0
wait $one || status=1
wait $two || status=1
sleep 0.2 # let the stderr copies finish
fail() {
  echo "FAILED: $*"
  for f in "$work"/out* "$work"/err* "$build"/faults; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
[ $status -eq 0 ] || fail "a run failed"
[ ! -f "$build/faults" ] || fail "$(cat "$build/faults")"
[ "$(cat "$work/out1")" = "host: --get A" ] || fail "the first run did not run the host"
[ "$(cat "$work/out2")" = "host: --get B" ] || fail "the second run did not run the host"
[ "$(wc -l <"$build/builds")" -eq 1 ] || fail "the project was built more than once"
run --get C >"$work/out3" 2>"$work/err3" || fail "a later run failed"
[ "$(cat "$work/out3")" = "host: --get C" ] || fail "the later run did not run the host"
[ ! -s "$work/err3" ] || fail "the later run said something: $(cat "$work/err3")"
[ "$(wc -l <"$build/builds")" -eq 1 ] || fail "the later run built again"
echo "two runs at once took turns at one build; a later run built nothing"
