#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build over a copy of its seed corpora within one time budget
# for all of them: the targets run side by side, as many at a time as there are cores (or
# PLV_FUZZ_JOBS). Each target starts with an equal share of the seconds the budget has left for
# the targets still to run, less what a target has cost so far beyond its share (its start, its
# seed corpus, the leak check at its end), and at least one second: the stage ends within its
# budget unless that cost alone exceeds it. Fails when any target finds a crash, a leak or a
# timeout.
#   run-fuzzers.sh <fuzz build folder> [seconds for all targets together, default 180]
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
budget=${2:-180}
list="$build/fuzz_targets.txt"
[ -s "$list" ] || { echo "no fuzz targets"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

count=$(grep -c . "$list")
jobs=${PLV_FUZZ_JOBS:-$(nproc)}
[ "$jobs" -ge 1 ] || jobs=1
[ "$jobs" -le "$count" ] || jobs=$count
deadline=$((SECONDS + budget))
echo "fuzz: $count targets, $jobs at a time, sharing $budget seconds"

run_one() {
  local name=$1 corpora=$2 seconds=$3 start=$SECONDS
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/root"
  local c
  for c in ${corpora//,/ }; do
    if [ -d "$c" ]; then cp -r "$c"/. "$dir/corpus/"; elif [ -f "$c" ]; then cp "$c" "$dir/corpus/"; fi
  done
  if PLV_ROOT="$dir/root" "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo "fuzz $name: ok ($seconds seconds, $(grep -c . "$dir/log") log lines)"
    echo $((SECONDS - start - seconds)) >"$dir/beyond"
  else
    echo "fuzz $name: FAILED"
    tail -n 80 "$dir/log"
    return 1
  fi
}

# share <targets not started yet>: the seconds of the next target, the budget left divided by
# the rounds of targets still to run on the slots, of which this one starts now, less the
# seconds a finished target took on average beyond its share.
share() {
  local rounds=$(( ($1 + jobs - 1) / jobs )) left=$((deadline - SECONDS)) beyond=0 finished=0 b
  for b in "$work"/*/beyond; do
    [ -f "$b" ] || continue
    beyond=$((beyond + $(cat "$b")))
    finished=$((finished + 1))
  done
  [ "$finished" = 0 ] || beyond=$(( (beyond + finished - 1) / finished ))
  local seconds=$((left / rounds - beyond))
  [ "$seconds" -ge 1 ] || seconds=1
  echo "$seconds"
}

status=0
running=0
waiting=$count
while IFS='|' read -r name corpora; do
  [ -n "$name" ] || continue
  run_one "$name" "$corpora" "$(share "$waiting")" &
  waiting=$((waiting - 1))
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done <"$list"
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
