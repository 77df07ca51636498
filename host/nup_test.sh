#!/usr/bin/env bash
# Pages on sheets through the main job and the interpreter.
#   nup_test.sh <plvhost> <machine root to make afresh> <interpreter>
# A document of numbered pages, each with a square marker of its own colour at its centre, is
# printed with each pages-per-sheet count and image order of the sample model; the interpreter
# renders the job and the test reads back the number of sheets and the cell in which each
# page's marker lies, which must be the cell the layout's walk order gives the page:
#   walk code 0: column i mod c, row i div c; 1: column i div r, row i mod r; 5: column i div r,
#   row r - 1 - i mod r (rows from the top of the sheet as it is fed).
# 6 pages at 4-up give 2 sheets, the second half empty, and the job says so.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
rm -rf "$root"
mkdir -p "$root/user"
export PLV_ROOT=$root
cd "$root/user"

fail() {
  echo "FAILED: $*"
  exit 1
}

# page N of a document: an A4 metafile with a 24 mm square of the page's colour at its centre.
python3 - <<'PY'
import struct
def colour(i):
    # 32 colours far enough apart to tell after rendering.
    levels = (0, 96, 176, 255)
    r, g, b = levels[i % 4], levels[(i // 4) % 4], 0 if i < 16 else 176
    return r, g, b
for i in range(32):
    r, g, b = colour(i)
    records = [
        struct.pack('<III', 37, 12, 0x80000008),                        # the null pen
        struct.pack('<IIIIII', 39, 24, 1, 0, r | g << 8 | b << 16, 0),  # a solid brush
        struct.pack('<III', 37, 12, 1),
        struct.pack('<II4i', 43, 24, 930, 1365, 1170, 1605),            # the marker
    ]
    body = b''.join(records)
    eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
    size = 88 + len(body) + len(eof)
    header = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 2099, 2969, 0, 0, 21000, 29700, 0x464D4520,
                         0x10000, size, 2 + len(records), 2, 0, 0, 0, 0, 2100, 2970, 210, 297)
    open('p%02d.emf' % i, 'wb').write(header + body + eof)
    open('p%02d.rgb' % i, 'w').write('%d %d %d\n' % (r, g, b))
PY

# check <pages> <columns> <rows> <walk code> <sheets> <png prefix>: each page's marker lies in
# the cell of the walk, on the sheet its number gives.
check() {
  python3 - "$@" <<'PY'
import subprocess, sys
pages, columns, rows, code, sheets, prefix = sys.argv[1:7]
pages, columns, rows, code, sheets = int(pages), int(columns), int(rows), int(code), int(sheets)
colours = [tuple(int(v) for v in open('p%02d.rgb' % i).read().split()) for i in range(pages)]
per = columns * rows
def expected(i):
    i %= per
    x = i // rows if code & 1 else i % columns
    y = i % rows if code & 1 else i // columns
    if code & 2: x = columns - 1 - x
    if code & 4: y = rows - 1 - y
    return x, y
found = {}
for sheet in range(sheets):
    ppm = subprocess.run(['pngtopam', '%s%d.png' % (prefix, sheet + 1)], capture_output=True, check=True).stdout
    parts = ppm.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    data = parts[4]
    sums = {}
    white = b'\xff' * (w * 3)
    for y in range(h):
        row = data[y * w * 3:(y + 1) * w * 3]
        if row == white:
            continue
        for x in range(w):
            p = row[x * 3:x * 3 + 3]
            if p == b'\xff\xff\xff':
                continue
            best = min(range(pages), key=lambda k: sum((a - b) ** 2 for a, b in zip(p, colours[k])))
            if sum((a - b) ** 2 for a, b in zip(p, colours[best])) > 900:
                continue
            s = sums.setdefault(best, [0, 0, 0, sheet])
            s[0] += x; s[1] += y; s[2] += 1
    for k, (sx, sy, n, sh) in sums.items():
        if n < 4:
            continue
        if k in found:
            print('page %d shows twice (sheets %d and %d)' % (k, found[k][2] + 1, sh + 1)); sys.exit(1)
        found[k] = (int(sx / n / (w / columns)), int(sy / n / (h / rows)), sh)
bad = []
for i in range(pages):
    want = expected(i) + (i // per,)
    if found.get(i) != want:
        bad.append('page %d: cell %s, expected %s' % (i, found.get(i), want))
if bad:
    print('; '.join(bad)); sys.exit(1)
PY
}

render() {
  rm -f "$1"*.png
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r40 -o "$1%d.png" job.prn 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
}

# pages-per-sheet option, columns, rows, image order, walk code (rows from the top; the cells of
# 2, 8 and 32 pages a sheet lie across the sheet and hold their pages turned).
while read -r option columns rows order code; do
  pages=$((columns * rows))
  "$host" --set MultipleUp=$option --set ImageOrder=$order >out.txt 2>err.txt ||
    { cat out.txt err.txt; fail "$option $order not set"; }
  files=$(for ((i = 0; i < pages; ++i)); do printf 'p%02d.emf ' $i; done)
  # shellcheck disable=SC2086
  "$host" --print $files -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "$option $order not printed"; }
  render sheet
  [ -f sheet1.png ] && [ ! -f sheet2.png ] || fail "$option $order: $pages pages are not one sheet"
  result=$(check $pages $columns $rows $code 1 sheet) || fail "$option $order: $result"
  echo "placed: $pages pages a sheet in order $order"
done <<'TABLE'
2Up 1 2 Regular_Horz 1
2Up 1 2 Converse_Horz 5
4Up 2 2 Regular_Horz 0
4Up 2 2 Converse_Horz 0
8Up 2 4 Regular_Horz 0
9Up 3 3 Regular_Horz 0
16Up 4 4 Converse_Horz 0
32Up 4 8 Regular_Horz 0
TABLE

# 6 pages at 4-up: two sheets, the second with two pages; the job ends its half-filled sheet.
"$host" --set MultipleUp=4Up --set ImageOrder=Regular_Horz >out.txt 2>err.txt || fail "4Up not set"
"$host" --print p00.emf p01.emf p02.emf p03.emf p04.emf p05.emf -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "six pages not printed"; }
grep -q '^Printed 6 pages into job.prn$' out.txt || fail "no closing line: $(cat out.txt)"
grep -aq 'EndJob with left Nup' job.prn || fail "the job does not end its half-filled sheet"
render six
[ -f six2.png ] && [ ! -f six3.png ] || fail "6 pages at 4-up are not two sheets"
result=$(check 6 2 2 0 2 six) || fail "6 pages at 4-up: $result"
echo "placed: 6 pages at 4-up on two sheets"
