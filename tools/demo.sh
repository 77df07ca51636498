#!/usr/bin/env bash
# The main job on the embedded default: builds the release configuration and runs the host on
# the sample printer model. Extra arguments go to the host program.
#
# The first run builds the project, which takes some minutes; it says so on stderr before the
# build starts. Later runs only bring the build up to date (at once when nothing changed). Runs
# side by side take turns at the build (a lock on the build folder) and then run at once. The
# build folder is build/release, or PLV_DEMO_BUILD_DIR when that is set. A failed build shows
# the end of its log.
set -euo pipefail
# Paths on the command line are the user's: the host runs in the folder the user ran this from.
user_dir=$(pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build=${PLV_DEMO_BUILD_DIR:-build/release}
mkdir -p "$build"
build=$(cd "$build" && pwd)

exec 9>"$build/.demo.lock"
if ! flock -n 9; then
  echo "demo: another run is building in $build; waiting for it" >&2
  flock 9
fi
bash tools/install-deps.sh
log="$build/demo-build.log"
if [ ! -x "$build/host/plvhost" ]; then
  echo "demo: first run: building the main job in $build (this takes a few minutes; later runs start at once)" >&2
fi
# Configured once; later builds re-run the configuration themselves when a CMakeLists changes.
if ! { { [ -f "$build/build.ninja" ] ||
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLV_BENCH=OFF; } &&
  cmake --build "$build" -j "$(nproc)" --target plvhost; } >"$log" 2>&1; then
  echo "demo: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
fi
flock -u 9
exec 9>&-
cd "$user_dir"
exec "$build/host/plvhost" "$@"
