#!/usr/bin/env bash
# Builds the Debug configuration with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# runs every test, then runs the fuzz targets of the same build over their seed corpora within
# one time budget for all of them together (PLV_FUZZ_SECONDS, default 180 seconds; see
# tools/run-fuzzers.sh). One build serves both: its libraries carry the fuzzer's coverage
# instrumentation, which the test programs link without using. Fails on the first failure.
# PLV_JOBS sets how many compilers and tests run at once (default: one per core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/install-deps.sh

jobs=${PLV_JOBS:-$(nproc)}
fuzz_seconds=${PLV_FUZZ_SECONDS:-180}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPLV_SANITIZE=ON -DPLV_FUZZ=ON \
  -DPLV_TEST_SHARDS=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

bash tools/run-fuzzers.sh build/asan "$fuzz_seconds"
echo "all tests passed"
