#!/usr/bin/env bash
# The main job on the embedded default: builds the release configuration and runs the host on
# the sample printer model. Extra arguments go to the host program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLV_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target plvhost >/dev/null
exec build/release/host/plvhost "$@"
