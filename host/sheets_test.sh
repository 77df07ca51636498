#!/usr/bin/env bash
# Sheets made from stored pages, through the main job and the interpreter.
#   sheets_test.sh <plvhost> <machine root to make afresh> <interpreter> booklet|poster|copies
# A document of numbered pages, each with a square marker of its own colour at its centre
# (testdata/numbered_pages.py), is printed as a booklet, a poster or collated copies; the
# interpreter renders the job at 40 dots an inch and the test reads back which page's marker lies
# on which sheet, and where.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
part=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/test_lib.sh"
fresh_user_root "$root"
export PYTHONPATH=$here/testdata
python3 -c 'import numbered_pages; numbered_pages.write()'

set_options() {
  local args=() option
  for option; do args+=(--set "$option"); done
  "$host" "${args[@]}" >out.txt 2>err.txt || { cat out.txt err.txt; fail "not set: $*"; }
}

# print <pages> [Feature=Value ...]: pages 0 to pages - 1 with the job's own settings into
# job.prn, rendered as sheet1.png, sheet2.png, ...
print() {
  local pages=$1 args=() option i
  shift
  for ((i = 0; i < pages; ++i)); do args+=("$(printf '%s%02d.emf' "${prefix:-p}" $i)"); done
  for option; do args+=(--set "$option"); done
  "$host" --print "${args[@]}" -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "$pages pages not printed"; }
  local plural=s
  [ "$pages" = 1 ] && plural=
  grep -q "^Printed $pages page$plural into job.prn$" out.txt || fail "no closing line: $(cat out.txt)"
  rm -f sheet*.png
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r40 -o "sheet%d.png" job.prn 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
  python3 "$here/testdata/pclxl_stream.py" job.prn || fail "$pages pages: the stream's pages are not whole"
}

# check <pages>: the sheets of the last print against expected.txt, one line a sheet.
check() {
  python3 - "$@" <<'PY'
import glob, sys, numbered_pages
expected = [line.split() for line in open('expected.txt').read().strip().splitlines()]
pages = int(sys.argv[1])
names = sorted(glob.glob('sheet*.png'), key=lambda n: int(n[5:-4]))
if len(names) != len(expected):
    print('%d sheets, expected %d' % (len(names), len(expected))); sys.exit(1)
bad = []
for n, (found, want) in enumerate(zip(numbered_pages.markers(names, pages), expected)):
    # Each word: "page:place", the place where the page's marker lies on the sheet (see below).
    wanted = dict(w.split(':') for w in want if w != '-')
    if set(found) != set(int(k) for k in wanted):
        bad.append('sheet %d holds pages %s, expected %s' % (n + 1, sorted(found), sorted(int(k) for k in wanted)))
        continue
    for page, place in wanted.items():
        x, y, _ = found[int(page)]
        ok = {'top': y < 0.5, 'bottom': y > 0.5, 'any': True}.get(place)
        if ok is None:
            # Poster tiles: "xy" of signs, + the far side of the sheet, - the near one, 0 its middle.
            side = lambda v, s: v > 0.6 if s == '+' else v < 0.4 if s == '-' else 0.4 < v < 0.6
            ok = side(x, place[0]) and side(y, place[1])
        if not ok:
            bad.append('sheet %d: page %s at (%.2f, %.2f), expected %s' % (n + 1, page, x, y, place))
if bad:
    print('; '.join(bad)); sys.exit(1)
PY
}

if [ "$part" = booklet ]; then
# The sides of a booklet of pages f to l, in the order they are written: "page:half" for each
# page (the left half lies at the bottom of the sheet as it is fed, the page's top along the
# sheet's left edge; the right half at the top), "-" for a side left blank.
#   imposition <pages> <kind> <sheets a subset> <cover> <binding 1|2> <reverse>
imposition() {
  python3 - "$@" <<'PY'
import sys
pages, kind, subset, cover, binding, reverse = (int(v) for v in sys.argv[1:])
swap = reverse  # the sample device stacks booklets face up
def sides(f, l):
    return ((l - f + 4) // 4) * 2 if not cover or f != 0 else ((l + 6) // 4) * 2 - 1
def halves(f, l, i):
    g = sides(f, l)
    x = 1 if f == 0 and cover and i != 0 else 0
    t = ((i + x) % 2 == 1) != (binding == 1)
    right = f + 2 * g - i - 1 if t != (swap == 1) else f + i
    left = 2 * f + 2 * g - 1 - right
    return [p if f <= p <= l else None for p in (left, right)]
ranges = [(0, pages - 1)]
if kind == 2:
    g = 4 * subset
    ranges, start = [], 0
    while start < pages:
        end = min(start + (g - 2 if cover and start == 0 else g) - 1, pages - 1)
        ranges.append((start, end))
        start = end + 1
    if reverse:
        ranges.reverse()
for f, l in ranges:
    for i in range(sides(f, l)):
        left, right = halves(f, l, i)
        words = (['%d:bottom' % left] if left is not None else []) + (['%d:top' % right] if right is not None else [])
        if words or not swap:
            print(' '.join(words) or '-')
PY
}
# pages, kind, sheets a subset, cover, binding, reverse order
while read -r pages kind subset cover binding reverse; do
  divide=$(printf 'NoSubsets AutoSubsets CustomSubsets' | cut -d' ' -f$((kind + 1)))
  edge=LeftTop
  [ "$binding" = 2 ] && edge=RightBottom
  order=Normal
  [ "$reverse" = 1 ] && order=Reverse
  set_options PageLayout=Booklet Divide=$divide SheetsPerSubsets=$subset BindEdge=$edge PageOrder=$order
  print "$pages"
  what="$pages pages, kind $kind, $subset sheets a subset, cover $cover, binding $binding, reverse $reverse"
  imposition "$pages" "$kind" "$subset" "$cover" "$binding" "$reverse" >expected.txt
  result=$(check "$pages") || fail "$what: $result"
  echo "booklet: $what"
done <<'TABLE'
8 0 1 0 1 0
7 0 1 0 2 1
1 0 1 0 1 0
6 1 1 0 2 0
10 2 2 0 1 0
10 2 2 0 1 1
13 2 2 0 2 0
TABLE
# A booklet as a reader holds it, folded with page 1 in front: bound on the left edge, page 1
# lies on the right half of the outer sheet's front and page 2 on the left half of its back;
# bound on the right, the other way round. Pages t00 to t03 carry a second marker near their top
# edge (the colour of page N + 16) that shows which way each page stands on the sheet.
python3 -c '
import numbered_pages as n
for i in range(4):
    n.metafile("t%02d.emf" % i, [(n.colour(i), 930, 1365), (n.colour(i + 16), 930, 200)])'
# reader: for each side, its pages from the reader's left to right, the sheet turned so that
# they stand upright.
reader() {
  python3 - sheet*.png <<'PY'
import sys, numbered_pages
for sheet in numbered_pages.markers(sorted(sys.argv[1:]), 20):
    placed = []
    for page in range(4):
        if page not in sheet or page + 16 not in sheet:
            continue
        (x, y, _), (tx, ty, _) = sheet[page], sheet[page + 16]
        up = (tx - x, ty - y)
        placed.append((x * -up[1] + y * up[0], page))
    print(' '.join(str(page) for _, page in sorted(placed)) or '-')
PY
}
while read -r edge front back; do
  set_options PageLayout=Booklet Divide=NoSubsets BindEdge=$edge PageOrder=Normal
  prefix=t print 4
  [ "$(reader | paste -sd/)" = "${front//,/ }/${back//,/ }" ] ||
    fail "a booklet bound $edge: the reader sees $(reader | paste -sd/), not ${front//,/ }/${back//,/ }"
  echo "booklet: bound $edge, page 1 in front"
done <<'TABLE'
LeftTop 3,0 1,2
RightBottom 0,3 2,1
TABLE
exit 0
fi

if [ "$part" = poster ]; then
# tiles <pages> <n> <reverse> [landscape]: each sheet a tile, its page's marker where the tile
# cuts it: the centre of the page lies n / 2 tiles across and down. Landscape pages are tiled on
# their own axes, each tile turned onto its sheet with its top along the sheet's left edge.
tiles() {
  python3 - "$@" <<'PY'
import sys
pages, n, reverse = (int(v) for v in sys.argv[1:4])
landscape = sys.argv[4:] == ['landscape']
order = [(p, t) for p in range(pages) for t in range(n * n)]
if reverse:
    order.reverse()
sign = lambda d: '0' if d == 0 else '+' if d > 0 else '-'
for page, tile in order:
    c, r = tile % n, tile // n
    # Twice the distance of the tile's middle from the page's centre, in tiles.
    dx, dy = n - (2 * c + 1), n - (2 * r + 1)
    if landscape:
        # The tile's right is the sheet's top, its bottom the sheet's right.
        dx, dy = dy, -dx
    print('%d:%s%s' % (page, sign(dx), sign(dy)) if abs(dx) <= 1 and abs(dy) <= 1 else '-')
PY
}
while read -r pages n reverse; do
  order=Normal
  [ "$reverse" = 1 ] && order=Reverse
  set_options PageLayout=Poster PosterMode=${n}x$n PageOrder=$order
  print "$pages"
  tiles "$pages" "$n" "$reverse" >expected.txt
  result=$(check "$pages") || fail "poster $n x $n of $pages pages, reverse $reverse: $result"
  echo "poster: $n x $n tiles of $pages pages, reverse $reverse"
done <<'TABLE'
3 2 0
3 2 1
2 3 0
1 4 0
TABLE
# Posters of landscape pages.
python3 -c 'import numbered_pages; numbered_pages.write(".", True)'
while read -r pages n reverse; do
  order=Normal
  [ "$reverse" = 1 ] && order=Reverse
  set_options PageLayout=Poster PosterMode=${n}x$n PageOrder=$order
  prefix=l print "$pages" Orientation=Landscape
  tiles "$pages" "$n" "$reverse" landscape >expected.txt
  result=$(check "$pages") || fail "landscape poster $n x $n of $pages pages, reverse $reverse: $result"
  echo "poster: $n x $n tiles of $pages landscape pages, reverse $reverse"
done <<'TABLE'
2 2 0
1 3 0
TABLE
exit 0
fi

# Collated copies the driver makes itself: the device is told not to collate.
# sequence: the order of the blank-sheet and new-section comments in the job.
sequence() {
  python3 -c "
import re
print(' '.join(m.decode() for m in re.findall(rb'ZQCC=00|ZQSN=00', open('job.prn', 'rb').read())))"
}
# The media source of a sheet from tray 2 (ubyte 5, MediaSource): how many sheets the job takes from it.
from_tray2() {
  python3 -c "print(open('job.prn', 'rb').read().count(b'\xc0\x05\xf8\x26'))"
}
set_options DeviceCollate=False Copies=3 Collate=On InterposerSeparator=On InterposerSeparatorPlace=EachCopy \
  InterposerSeparatorTray=Tray2
print 2
printf -- '-\n0:any\n1:any\n-\n0:any\n1:any\n-\n0:any\n1:any\n' >expected.txt; check 2 >result.txt ||
  fail "3 copies with separators: $(cat result.txt)"
[ "$(sequence)" = "ZQCC=00 ZQSN=00 ZQSN=00 ZQCC=00 ZQSN=00 ZQSN=00 ZQCC=00 ZQSN=00" ] ||
  fail "3 copies with separators: the comments run $(sequence)"
[ "$(from_tray2)" = 3 ] || fail "3 copies with separators: $(from_tray2) sheets from tray 2, not 3"
echo "copies: 3 collated copies, each behind a separator sheet from tray 2"

# The interposer's end sheet: behind each copy, or in front of it in reverse order.
set_options Copies=2 InterposerSeparator=Off InterposerEndSheet=On InterposerEndSheetTray=Tray2
print 2
printf -- '0:any\n1:any\n-\n0:any\n1:any\n-\n' >expected.txt; check 2 >result.txt || fail "end sheets: $(cat result.txt)"
[ "$(from_tray2)" = 2 ] || fail "end sheets: $(from_tray2) sheets from tray 2, not 2"
set_options PageOrder=Reverse
print 2
printf -- '-\n1:any\n0:any\n-\n1:any\n0:any\n' >expected.txt; check 2 >result.txt || fail "end sheets, reverse: $(cat result.txt)"
[ "$(sequence)" = "ZQCC=00 ZQSN=00 ZQSN=00 ZQCC=00 ZQSN=00" ] || fail "end sheets, reverse: the comments run $(sequence)"
echo "copies: the end sheet behind each copy, in front of it in reverse order"

# Two-sided collated copies of an odd number of sides: every copy starts on a sheet of its own,
# the back of each copy's last sheet left blank, and the trailer counts the sheets the stream has.
set_options Copies=3 InterposerEndSheet=Off PageOrder=Normal
print 3 Duplex=DuplexLongEdge
printf -- '0:any\n1:any\n2:any\n-\n0:any\n1:any\n2:any\n-\n0:any\n1:any\n2:any\n-\n' >expected.txt
check 3 >result.txt || fail "3 two-sided copies of 3 pages: $(cat result.txt)"
grep -aq "ZQJOBINFO ESTIMATEDSHEETS=6$" job.prn || fail "3 two-sided copies of 3 pages: $(grep -a ESTIMATEDSHEETS job.prn)"
echo "copies: 3 two-sided copies of 3 pages, each on 2 sheets of its own"
