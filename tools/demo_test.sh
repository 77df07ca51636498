#!/usr/bin/env bash
# Runs of tools/demo.sh with a stand-in for cmake that takes a second to "build" and notes any
# build that overlaps another, and a stand-in for dpkg-query that notes each package check:
# - two runs at once on a fresh build folder take turns at the build, both run the host with
#   their arguments, the line that announces the first build comes before the build starts,
#   and the packages are checked once;
# - later runs, three at once from a folder of the user's, find the build up to date with a
#   dry run: they build nothing, check no package, take no lock and say nothing, and the host
#   runs in the user's folder (where relative paths are the user's);
# - a run after an input of the build files changed builds;
# - the build takes the cap of PLV_JOBS on its compile jobs, and a cap that is no number is
#   refused before anything is built.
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
echo "$$" >>"$b/build-calls"
echo "$*" >>"$b/build-args"
[ -x "$b/host/plvhost" ] && exit 0 # up to date
# The announcement comes before the build; a loaded machine may take long to write it.
for _ in $(seq 1200); do grep -q "first run: building" "$b/announced" 2>/dev/null && break; sleep 0.05; done
grep -q "first run: building" "$b/announced" 2>/dev/null || echo "a build started before it was announced" >>"$b/faults"
mkdir "$b/building" 2>/dev/null || echo "two builds at once" >>"$b/faults"
sleep 1
mkdir -p "$b/host"
printf '#!/bin/sh\necho "host: $* (in $PWD)"\n' >"$b/host/plvhost"
chmod +x "$b/host/plvhost"
rmdir "$b/building"
echo built >>"$b/builds"
STUB
chmod +x "$work/bin/cmake"
# The build tool's answers: the build files' one input, and a dry run of the host's build in the
# build folder.
cat >"$work/bin/ninja" <<STUB
#!/usr/bin/env bash
if [ "\$1" = -t ]; then
  printf 'build.ninja:\\n  input: RERUN_CMAKE\\n    | $work/input.cmake\\n  outputs:\\n'
  exit 0
fi
if [ -x host/plvhost ]; then echo "ninja: no work to do."; else echo "[1/1] Linking plvhost"; fi
STUB
chmod +x "$work/bin/ninja"
touch "$work/input.cmake"
real_query=$(command -v dpkg-query)
cat >"$work/bin/dpkg-query" <<STUB
#!/usr/bin/env bash
echo "\$*" >>"$work/package-checks"
exec "$real_query" "\$@"
STUB
chmod +x "$work/bin/dpkg-query"
build="$work/build"
mkdir -p "$build"
run() { PATH="$work/bin:$PATH" PLV_DEMO_BUILD_DIR="$build" bash "$src/tools/demo.sh" "$@"; }
# The stub sees the announcement through this file, to which both runs append their stderr.
PLV_JOBS=2 run --get A >"$work/out1" 2>>"$build/announced" &
one=$!
PLV_JOBS=2 run --get B >"$work/out2" 2>>"$build/announced" &
two=$!
status=0
wait $one || status=1
wait $two || status=1
fail() {
  echo "FAILED: $*"
  for f in "$work"/out* "$work"/err* "$build"/announced "$build"/faults; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}
[ $status -eq 0 ] || fail "a run failed"
[ ! -f "$build/faults" ] || fail "$(cat "$build/faults")"
[ "$(cat "$work/out1")" = "host: --get A (in $PWD)" ] || fail "the first run did not run the host"
[ "$(cat "$work/out2")" = "host: --get B (in $PWD)" ] || fail "the second run did not run the host"
[ "$(wc -l <"$build/builds")" -eq 1 ] || fail "the project was built more than once"
[ -s "$work/package-checks" ] || fail "the packages were not checked before the first build"
grep -q -- "-j 2 " "$build/build-args" || fail "the build did not take PLV_JOBS=2: $(cat "$build/build-args")"
checks=$(wc -l <"$work/package-checks")
calls=$(wc -l <"$build/build-calls")
mkdir -p "$work/user"
pids=()
for i in 3 4 5; do
  (cd "$work/user" && run --get "C$i" >"$work/out$i" 2>"$work/err$i") &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p" || fail "a later run failed"; done
for i in 3 4 5; do
  [ "$(cat "$work/out$i")" = "host: --get C$i (in $work/user)" ] ||
    fail "a later run did not run the host in the user's folder"
  [ ! -s "$work/err$i" ] || fail "a later run said something: $(cat "$work/err$i")"
done
[ "$(wc -l <"$build/builds")" -eq 1 ] || fail "a later run built again"
[ "$(wc -l <"$build/build-calls")" -eq "$calls" ] || fail "a later run ran a build for an up-to-date host"
[ "$(wc -l <"$work/package-checks")" -eq "$checks" ] || fail "a later run checked the packages again"
# A changed input of the build files brings the build up to date again.
touch -d "@$(($(stat -c %Y "$build/build.ninja") + 2))" "$work/input.cmake"
run --get D >"$work/out6" 2>"$work/err6" || fail "a run after a changed build input failed"
[ "$(wc -l <"$build/build-calls")" -eq $((calls + 1)) ] || fail "a changed build input did not bring a build"
# A cap that is no number is refused before anything is built.
if PLV_JOBS=many run --get E >"$work/out7" 2>"$work/err7"; then fail "PLV_JOBS=many was taken"; fi
grep -q "PLV_JOBS is the number of compile jobs" "$work/err7" || fail "PLV_JOBS=many was not named"
[ "$(wc -l <"$build/build-calls")" -eq $((calls + 1)) ] || fail "a refused cap ran a build"
echo "two runs at once took turns at one build; later runs built and checked nothing, in the user's folder;"
echo "a changed build input brought a build"
