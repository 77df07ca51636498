# The opening that the main job's shell tests share; sourced by them, never run on its own.

# fail MESSAGE...: says what went wrong and ends the test with status 1.
fail() {
  echo "FAILED: $*"
  exit 1
}

# fresh_user_root ROOT: makes the machine root ROOT afresh with a folder of the user's own,
# "ROOT/user", and runs the rest of the test from there, so that the paths the test gives the
# main job are relative to the user's folder as a user's would be.
fresh_user_root() {
  rm -rf "$1"
  mkdir -p "$1/user"
  export PLV_ROOT=$1
  cd "$1/user"
}

# The tests start Python many times a run: they take the system's interpreter where it is there,
# as a version manager's shim that may stand before it on the PATH costs about half a second a
# start.
if [ -x /usr/bin/python3 ]; then
  python3() { /usr/bin/python3 "$@"; }
fi

# run ARGS...: the main job ($host) with ARGS, its output in out.txt; a failure ends the test.
# refused ARGS...: the same for a call that must be refused with its reason.
run() {
  "$host" "$@" >out.txt 2>&1 || { cat out.txt; fail "plvhost $* failed"; }
}
refused() {
  "$host" "$@" >out.txt 2>&1 && { cat out.txt; fail "plvhost $* was not refused"; }
  grep -q "^plvhost: " out.txt || { cat out.txt; fail "plvhost $* gave no reason"; }
}
