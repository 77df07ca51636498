#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for the given number of seconds over a copy of its
# seed corpora, two at a time. Fails when any target finds a crash, a leak or a timeout.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
list="$build/fuzz_targets.txt"
[ -s "$list" ] || { echo "no fuzz targets"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_one() {
  local name=$1 corpora=$2
  local dir="$work/$name"
  mkdir -p "$dir/corpus" "$dir/root"
  local c
  for c in ${corpora//,/ }; do
    if [ -d "$c" ]; then cp -r "$c"/. "$dir/corpus/"; elif [ -f "$c" ]; then cp "$c" "$dir/corpus/"; fi
  done
  if PLV_ROOT="$dir/root" "$build/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$dir/" "$dir/corpus" >"$dir/log" 2>&1; then
    echo "fuzz $name: ok ($(grep -c . "$dir/log") log lines)"
  else
    echo "fuzz $name: FAILED"
    tail -n 80 "$dir/log"
    return 1
  fi
}

status=0
running=0
while IFS='|' read -r name corpora; do
  [ -n "$name" ] || continue
  run_one "$name" "$corpora" &
  running=$((running + 1))
  if [ "$running" -ge 2 ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done <"$list"
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
