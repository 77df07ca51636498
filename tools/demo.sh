#!/usr/bin/env bash
# The main job on the embedded default: builds the release configuration and runs the host on
# the sample printer model. Extra arguments go to the host program, which runs in the folder
# the user ran this script from, so that relative paths name the user's files.
#
# The first run builds the project, which takes some minutes; it says so on stderr before the
# build starts. Later runs only bring the build up to date (at once when nothing changed). Runs
# side by side take turns at a build (a lock on the build folder), and only when there is
# something to build: a run that finds the build up to date takes no lock and starts at once.
# The packages are checked once per build folder (a stamp file that names the package list it
# checked), before the first build and again when the list changes or a build fails. The build
# folder is build/release of the repository, or PLV_DEMO_BUILD_DIR (a relative one from the
# user's folder) when that is set. A failed build shows the end of its log. PLV_JOBS caps the
# build's compile jobs (default: one per core), as it caps the test command's.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${PLV_DEMO_BUILD_DIR:-$repo/build/release}
mkdir -p "$build"
build=$(cd "$build" && pwd)
host="$build/host/plvhost"
stamp="$build/.demo-packages"
log="$build/demo-build.log"
jobs=${PLV_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "demo: PLV_JOBS is the number of compile jobs, a whole number from 1, not \"$jobs\"" >&2
  exit 2
fi

# What the stamp holds: the package list it was checked against.
packages_id() { sha256sum "$repo/tools/install-deps.sh" | cut -d' ' -f1; }
packages_checked() { [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(packages_id)" ]; }

# Whether the build files are current: the folder checks the configuration makes of its file
# lists (they mark the build files stale only when a folder's files changed), then no input of
# the build files newer than they are.
build_files_current() {
  if [ -f "$build/CMakeFiles/VerifyGlobs.cmake" ]; then
    cmake -P "$build/CMakeFiles/VerifyGlobs.cmake" >/dev/null 2>&1 || return 1
  fi
  local inputs
  inputs=$(cd "$build" && ninja -t query build.ninja 2>/dev/null) || return 1
  printf '%s\n' "$inputs" | awk '/^  input:/ { on = 1; next } /^  [a-z]/ { on = 0 }
    on { sub(/^ +(\|\|? )?/, ""); print }' | (
    cd "$build" || exit 1
    while IFS= read -r input; do [ "$input" -nt build.ninja ] && exit 1; done
    exit 0
  )
}

# Whether the build has nothing to do: a dry run of the host's build, which changes nothing,
# through a manifest that only includes the build's own. A dry run of the build's manifest
# itself always "re-runs the configuration", since it cannot run the folder checks; they are
# made above.
up_to_date() {
  [ -x "$host" ] && [ -f "$build/build.ninja" ] && build_files_current || return 1
  local check="$build/.demo-check.ninja"
  if [ ! -f "$check" ]; then
    echo "include build.ninja" >"$check.$$" && mv -f "$check.$$" "$check"
  fi
  [ "$(cd "$build" && ninja -f .demo-check.ninja plvhost -n 2>/dev/null)" = "ninja: no work to do." ]
}

if ! packages_checked || ! up_to_date; then
  exec 9>"$build/.demo.lock"
  if ! flock -n 9; then
    echo "demo: another run is building in $build; waiting for it" >&2
    flock 9
  fi
  if ! packages_checked; then
    bash "$repo/tools/install-deps.sh"
    packages_id >"$stamp"
  fi
  if [ ! -x "$host" ]; then
    echo "demo: first run: building the main job in $build (this takes a few minutes; later runs start at once)" >&2
  fi
  # Configured once; later builds re-run the configuration themselves when a CMakeLists changes.
  if ! { { [ -f "$build/build.ninja" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLV_BENCH=OFF; } &&
    cmake --build "$build" -j "$jobs" --target plvhost; } >"$log" 2>&1; then
    # The packages are checked again before the next try.
    rm -f "$stamp"
    echo "demo: the build failed; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  fi
  flock -u 9
  exec 9>&-
fi
exec "$host" "$@"
