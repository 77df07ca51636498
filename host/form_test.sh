#!/usr/bin/env bash
# The main job's form registration.
#   form_test.sh <plvhost> <machine root to make afresh>
# 1. A form file is registered: the command names the job, and the job's spool file holds the
#    maker's PJL header (it begins with the universal exit language and ends with the ENTER
#    LANGUAGE line), the page data between the file's language line and its closing exit, and
#    the maker's trailer.
# 2. A file without a language line, a folder, a missing file and a file larger than the form
#    store are refused with their reason; no further job is queued.
set -euo pipefail
host=$1
root=$2
rm -rf "$root"
mkdir -p "$root/forms"
export PLV_ROOT=$root
spool="$root/c/Windows/System32/spool/PRINTERS"

source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"

printf '@PJL COMMENT a form\n@PL>PCLXL\nPAGE\001\000DATA\033%%-12345X@PJL EOJ\n' >"$root/forms/logo.prn"
out=$("$host" --register-form "$root/forms/logo.prn") || fail "the form was not registered"
echo "$out"
[[ $out =~ ^Registered\ the\ form\ \"logo.prn\"\ on\ the\ printer\ \"PLV\ Aurora\ C4530\ MFP\":\ job\ ([0-9]+)\ of\ ([0-9]+)\ bytes ]] ||
  fail "unexpected output: $out"
job=$(printf '%05u' "${BASH_REMATCH[1]}")
file="$spool/$job.SPL"
[ -f "$file" ] || fail "no spool file $file"
[ "$(stat -c %s "$file")" = "${BASH_REMATCH[2]}" ] || fail "the size printed is not the spool file's"
# The header: the exit, PJL lines, the language line last; then the data and the trailer.
head -c 9 "$file" | cmp -s - <(printf '\033%%-12345X') || fail "the job does not begin with the exit"
grep -a -q '^@PJL JOB' "$file" || fail "no JOB line"
tail_bytes=$(printf 'PAGE\001\000DATA\033%%-12345X@PJL EOJ\n' | od -An -tx1 | tr -d ' \n')
after=$(python3 - "$file" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
end = data.index(b'@PJL ENTER LANGUAGE=')
end = data.index(b'\n', end) + 1
header = data[:end]
assert header.startswith(b'\x1b%-12345X'), 'exit'
for line in header[9:].split(b'\n')[:-1]:
    assert line.startswith(b'@PJL'), line
    assert all(c >= 0x20 and c != 0x7f for c in line), line
    assert line.count(b'"') % 2 == 0, line
sys.stdout.write(data[end:].hex())
PY
) || fail "the header is no PJL text"
[ "$after" = "$tail_bytes" ] || fail "the data and trailer differ: $after"

jobs_before=$(ls "$spool" | wc -l)
printf 'PAGE without a language line\033%%-12345X' >"$root/forms/broken.prn"
{ head -c 3000 /dev/zero | tr '\0' x; printf '\n@PL>PCLXL\nDATA\033%%-12345X'; } >"$root/forms/long.prn"
printf '@PJL ENTER LANGUAGE=PCLXL\nDATA without its exit\n' >"$root/forms/open.prn"
truncate -s 16777217 "$root/forms/large.prn"
mkfifo "$root/forms/pipe.prn"
mkdir "$root/forms/folder.prn"
# Another user's link to a file that user may not read is not followed (a user's own link is).
printf 'secret\n' >"$root/forms/secret.txt"
ln -s "$root/forms/secret.txt" "$root/forms/link.prn"
cases=("broken.prn|holds no form: no language line" \
  "long.prn|holds no form: a line before its language line is longer than 2048 bytes" \
  "open.prn|holds no form: no closing universal exit language in its last 2048 bytes" \
  "|is a folder, not a form file" "folder.prn|is a folder, not a form file" "pipe.prn|is a FIFO, not a form file" \
  "missing.prn|cannot be opened as a file: The system cannot find the file specified. (error 2)" \
  "large.prn|is larger than the printer's form store takes")
if [ "$(id -u)" = 0 ]; then
  chown -h 65534:65534 "$root/forms/link.prn"
  cases+=("link.prn|is a symbolic link of another user; it is not followed")
fi
for case in "${cases[@]}"; do
  name=${case%%|*}
  message=${case#*|}
  if err=$("$host" --register-form "$root/forms/$name" 2>&1); then fail "$name was registered"; fi
  [[ $err == *"$message"* ]] || fail "$name: unexpected message: $err"
done
[ "$(ls "$spool" | wc -l)" = "$jobs_before" ] || fail "a refused form left a job"
echo "form registration: ok"
