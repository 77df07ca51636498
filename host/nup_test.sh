#!/usr/bin/env bash
# Pages on sheets through the main job and the interpreter.
#   nup_test.sh <plvhost> <machine root to make afresh> <interpreter> placement|landscape|margins|duplex
# A document of numbered pages, each with a square marker of its own colour at its centre, is
# printed with each pages-per-sheet count and image order of the sample model; the interpreter
# renders the job and the test reads back the number of sheets and the cell in which each
# page's marker lies, which must be the cell the layout's walk order gives the page:
#   walk code 0: column i mod c, row i div c; 1: column i div r, row i mod r; 5: column i div r,
#   row r - 1 - i mod r (rows from the top of the sheet as it is fed).
# 6 pages at 4-up give 2 sheets, the second half empty, and the job says so.
# Two-sided jobs (duplex): every page on a side of its own, and the binding margin on the back.
# Landscape pages (landscape): which way a page lies on its sheet, every count and order, and
# two-sided landscape jobs with the binding margin on both sides.
# Frames and margins (margins): the cell borders, the binding margin on each edge, and a page
# turned a half and shifted on its sheet with an inserted sheet in front of the next.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
part=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/test_lib.sh"
fresh_user_root "$root"

# page N of a document: an A4 metafile with a 24 mm square of the page's colour at its centre.
export PYTHONPATH=$here/testdata
python3 -c 'import numbered_pages; numbered_pages.write()'

# check <pages> <columns> <rows> <walk code> <sheets> <png prefix> [landscape]: each page's
# marker lies in the cell of the walk, on the sheet its number gives. The walk runs on the sheet
# as it is fed, except for landscape pages in a square grid (4, 9, 16 a sheet), which are turned
# and read with the sheet turned: their walk runs on the landscape sheet, whose top is the fed
# sheet's left edge and whose left its bottom edge.
check() {
  python3 - "$@" <<'PY'
import sys, numbered_pages
pages, columns, rows, code, sheets, prefix = sys.argv[1:7]
pages, columns, rows, code, sheets = int(pages), int(columns), int(rows), int(code), int(sheets)
landscape = sys.argv[7:] == ['landscape']
per = columns * rows
def expected(i):
    i %= per
    if not landscape and per in (2, 8, 32):
        # Portrait pages turned into cells across the sheet are read with the sheet turned,
        # their tops up: the walk is the reading order on that sheet (its columns the fed
        # sheet's rows from the bottom, its rows the fed sheet's columns), left to right and
        # down; two pages of the converse order (walk code 5) read right to left.
        read_columns = rows
        rx, ry = i % read_columns, i // read_columns
        if per == 2 and code == 5: rx = read_columns - 1 - rx
        return ry, rows - 1 - rx
    x = i // rows if code & 1 else i % columns
    y = i % rows if code & 1 else i // columns
    if code & 2: x = columns - 1 - x
    if code & 4: y = rows - 1 - y
    if landscape and columns == rows and per > 1:
        x, y = y, columns - 1 - x
    return x, y
found = {}
names = ['%s%d.png' % (prefix, sheet + 1) for sheet in range(sheets)]
for sheet, seen in enumerate(numbered_pages.markers(names, pages)):
    for k, (x, y, n) in seen.items():
        if k in found:
            print('page %d shows twice (sheets %d and %d)' % (k, found[k][2] + 1, sheet + 1)); sys.exit(1)
        found[k] = (int(x * columns), int(y * rows), sheet)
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

# marker() prints the centre of page 0's marker on each rendered sheet.
marker() {
  python3 - "$@" <<'PY'
import struct, sys, numbered_pages
for name, seen in zip(sys.argv[1:], numbered_pages.markers(sys.argv[1:], 1)):
    w, h = struct.unpack('>II', open(name, 'rb').read()[16:24])
    x, y, n = seen.get(0, (0, 0, 0))
    print('%.1f %.1f' % (x * w, y * h))
PY
}
# moved PX PY DX DY X Y: the marker at (X, Y) lies away from (PX, PY) by the binding margin's
# shift in the direction (DX, DY): 30 mm less the printable area's own 4.2 mm, at 40 dpi.
moved() {
  python3 -c "
import sys
px, py, dx, dy, x, y = (float(v) for v in sys.argv[1:])
shift = (300 - 42) / 254 * 40
assert abs(x - px - dx * shift) < 2 and abs(y - py - dy * shift) < 2, \
    'the page moved by (%.1f, %.1f), not (%.1f, %.1f)' % (x - px, y - py, dx * shift, dy * shift)
" "$@"
}

# pages-per-sheet option, columns, rows, image order, walk code (rows from the top of the sheet
# as it is fed; the cells of 2, 8 and 32 pages a sheet lie across the sheet). The same table
# holds for portrait and landscape pages: a portrait page turns in cells across the sheet, a
# landscape page in the others, and either is read on the sheet turned as it is (check above). Two pages a sheet take the four orders of the settings (parameter
# 264 3 to 6), more pages the two orders they have (1 and 2, both walk code 0).
nup_table() {
  cat <<'TABLE'
2Up 1 2 Regular_Horz 1
2Up 1 2 Regular_Vert 1
2Up 1 2 Converse_Horz 5
2Up 1 2 Converse_Vert 5
4Up 2 2 Regular_Horz 0
4Up 2 2 Converse_Horz 0
8Up 2 4 Regular_Horz 0
8Up 2 4 Converse_Horz 0
9Up 3 3 Regular_Horz 0
9Up 3 3 Converse_Horz 0
16Up 4 4 Regular_Horz 0
16Up 4 4 Converse_Horz 0
32Up 4 8 Regular_Horz 0
32Up 4 8 Converse_Horz 0
TABLE
}

# place <page file prefix> <orientation> [--set ...]: every row of the table printed on one
# sheet, each page's marker in the cell of the walk.
place() {
  local prefix=$1 orientation=$2
  shift 2
  while read -r option columns rows order code; do
    pages=$((columns * rows))
    "$host" --set MultipleUp=$option --set ImageOrder=$order >out.txt 2>err.txt ||
      { cat out.txt err.txt; fail "$option $order not set"; }
    files=$(for ((i = 0; i < pages; ++i)); do printf '%s%02d.emf ' "$prefix" $i; done)
    # shellcheck disable=SC2086
    "$host" --print $files "$@" -o job.prn >out.txt 2>err.txt ||
      { cat out.txt err.txt; fail "$option $order $*: not printed"; }
    render sheet
    [ -f sheet1.png ] && [ ! -f sheet2.png ] || fail "$option $order $*: $pages pages are not one sheet"
    sheet_is_fed_portrait sheet1.png || fail "$option $order $*: the sheet is not A4 as it is fed"
    result=$(check $pages $columns $rows $code 1 sheet $orientation) || fail "$option $order $*: $result"
    echo "placed: $pages pages a sheet in order $order $*"
  done < <(nup_table)
}

# The sheet is printed as it is fed, A4 portrait at 40 dpi, whatever the page's orientation.
sheet_is_fed_portrait() {
  python3 -c "
import struct, sys
assert struct.unpack('>II', open(sys.argv[1], 'rb').read()[16:24]) == (331, 468)
" "$1"
}

if [ "$part" = placement ]; then
place p portrait

# 6 pages at 4-up: two sheets, the second with two pages; the job ends its half-filled sheet.
"$host" --set MultipleUp=4Up --set ImageOrder=Regular_Horz >out.txt 2>err.txt || fail "4Up not set"
"$host" --print p00.emf p01.emf p02.emf p03.emf p04.emf p05.emf -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "six pages not printed"; }
grep -q '^Printed 6 pages into job.prn: 2 sheet sides, 2 sheets$' out.txt || fail "no closing line: $(cat out.txt)"
grep -aq 'EndJob with left Nup' job.prn || fail "the job does not end its half-filled sheet"
render six
[ -f six2.png ] && [ ! -f six3.png ] || fail "6 pages at 4-up are not two sheets"
result=$(check 6 2 2 0 2 six) || fail "6 pages at 4-up: $result"
echo "placed: 6 pages at 4-up on two sheets"

# Six pages a sheet is no layout of the PCL XL page stream: the job's own --set is refused with
# the rule's message before a job is made.
rm -f job.prn
if "$host" --print p00.emf p01.emf p02.emf p03.emf p04.emf p05.emf --set MultipleUp=6Up -o job.prn \
  >out.txt 2>err.txt; then fail "six pages a sheet printed as it is set: $(cat out.txt)"; fi
grep -q "^plvhost: MultipleUp=6Up is refused by the printer's rules: 6 pages per sheet cannot be printed as PCL XL. Choose 4 or 8 pages per sheet.$" err.txt ||
  fail "six pages a sheet refused without the rule's message: $(cat err.txt)"
[ ! -e job.prn ] || fail "a refused job left a job file"
echo "placed: six pages a sheet refused for the job with the rule's message"

# Six pages a sheet kept in the user's settings earlier (a plain --set keeps what the store
# takes) reaches the printer as four a sheet, by the description's print-time rule, instead of
# stopping the job.
"$host" --set MultipleUp=6Up >out.txt 2>err.txt || { cat out.txt err.txt; fail "6Up not kept"; }
"$host" --print p00.emf p01.emf p02.emf p03.emf p04.emf p05.emf -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "six pages kept at six a sheet not printed"; }
grep -q '^Printed 6 pages into job.prn: 2 sheet sides, 2 sheets$' out.txt || fail "no closing line: $(cat out.txt)"
render kept
[ -f kept2.png ] && [ ! -f kept3.png ] || fail "6 pages kept at 6-up are not two sheets of four"
result=$(check 6 2 2 0 2 kept) || fail "6 pages kept at 6-up: $result"
echo "placed: six pages a sheet kept from before printed four a sheet"
exit 0
fi

if [ "$part" = landscape ]; then
# Landscape pages, 297 x 210 mm, each with its marker at its centre.
python3 -c 'import numbered_pages; numbered_pages.write(".", True); numbered_pages.write_corners()'

# One landscape page a sheet: the page lies on the A4 sheet a quarter turned, its top along the
# sheet's left edge, so its top left corner shows at the sheet's bottom left and its top right
# corner at the sheet's top left (the corners' markers 32 mm in from both edges of the page).
"$host" --set MultipleUp=None >out.txt 2>err.txt || fail "one page a sheet not set"
"$host" --print corners.emf --set Orientation=Landscape -v -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the landscape page not printed"; }
grep -q '^Printed 1 page into job.prn$' out.txt || fail "no closing line: $(cat out.txt)"
grep -q '^GDIINFO: .*, 6817 x 4762 pixels,' out.txt || fail "the drawing is not given a landscape page: $(grep GDIINFO out.txt)"
render corner
[ -f corner1.png ] && [ ! -f corner2.png ] || fail "one landscape page is not one sheet"
sheet_is_fed_portrait corner1.png || fail "the landscape page's sheet is not A4 as it is fed"
python3 - corner1.png <<'PY' || fail "the landscape page does not lie with its top along the sheet's left edge"
import sys, numbered_pages
seen = numbered_pages.markers(sys.argv[1:], 2)[0]
want = {0: (32 / 210, 1 - 32 / 297), 1: (32 / 210, 32 / 297)}
for page, (x, y) in want.items():
    assert page in seen, 'corner %d not printed' % page
    fx, fy, n = seen[page]
    assert abs(fx - x) < 0.02 and abs(fy - y) < 0.02, 'corner %d at (%.3f, %.3f), not (%.3f, %.3f)' % (page, fx, fy, x, y)
PY
echo "landscape: one page a sheet, its top along the sheet's left edge"

# Every pages-per-sheet count and order with landscape pages.
place l landscape --set Orientation=Landscape

# 6 landscape pages at 4-up: two sheets, the second half empty.
"$host" --set MultipleUp=4Up --set ImageOrder=Regular_Horz >out.txt 2>err.txt || fail "4Up not set"
"$host" --print l00.emf l01.emf l02.emf l03.emf l04.emf l05.emf --set Orientation=Landscape -o job.prn \
  >out.txt 2>err.txt || { cat out.txt err.txt; fail "six landscape pages not printed"; }
grep -aq 'EndJob with left Nup' job.prn || fail "the landscape job does not end its half-filled sheet"
render six
[ -f six2.png ] && [ ! -f six3.png ] || fail "6 landscape pages at 4-up are not two sheets"
result=$(check 6 2 2 0 2 six landscape) || fail "6 landscape pages at 4-up: $result"
echo "landscape: 6 pages at 4-up on two sheets"

# Two-sided landscape jobs in both directions: the header binds on the paper's edge, every page
# has its side, and the binding margin, whose code names the page's own edge (its left edge is
# the sheet's bottom one, its top the sheet's left one) and whose trailer line names the edge of
# the sheet as it is fed, is mirrored on the back across the axis the sheet turns about: the
# sheet's long edge (left and right) or its short edge (top and bottom).
"$host" --set MultipleUp=None --set BindingMarginEdge=0 --set BindingMarginFront=300 --set BindingMarginBack=300 \
  >out.txt 2>err.txt || fail "the margin not set"
"$host" --print l00.emf l00.emf --set Orientation=Landscape --set Duplex=DuplexLongEdge -o job.prn \
  >out.txt 2>err.txt || { cat out.txt err.txt; fail "the plain landscape pages not printed"; }
render plain
read -r px py < <(marker plain1.png)
while read -r code name duplex pjl fx fy bx by; do
  "$host" --set BindingMarginEdge=$code >out.txt 2>err.txt || fail "edge $code not set"
  "$host" --print l00.emf l00.emf --set Orientation=Landscape --set Duplex=$duplex -o job.prn >out.txt 2>err.txt ||
    { cat out.txt err.txt; fail "landscape edge $code $duplex not printed"; }
  grep -aq "^@PJL SET BINDING=$pjl" job.prn || fail "landscape $duplex: the header does not bind on $pjl"
  grep -aq "ZQJOBINFO BINDMARGIN=$name" job.prn || fail "landscape edge $code $duplex: the trailer does not say $name"
  render margin
  [ -f margin2.png ] && [ ! -f margin3.png ] || fail "landscape edge $code $duplex: two pages are not two sides"
  while read -r side dx dy; do
    sheet_is_fed_portrait "margin$side.png" || fail "landscape edge $code $duplex: side $side is not A4 as it is fed"
    read -r x y < <(marker "margin$side.png")
    moved "$px" "$py" "$dx" "$dy" "$x" "$y" || fail "landscape edge $code ($name) $duplex, side $side"
  done <<<"1 $fx $fy
2 $bx $by"
  echo "landscape, bound on both sides: edge $code ($name) $duplex"
done <<'TABLE'
1 BOTTOM DuplexLongEdge LONGEDGE 0 -1 0 -1
1 BOTTOM DuplexShortEdge SHORTEDGE 0 -1 0 1
4 LEFT DuplexLongEdge LONGEDGE 1 0 -1 0
4 LEFT DuplexShortEdge SHORTEDGE 1 0 1 0
2 TOP DuplexLongEdge LONGEDGE 0 1 0 1
5 RIGHT DuplexShortEdge SHORTEDGE -1 0 -1 0
TABLE
exit 0
fi

if [ "$part" = duplex ]; then
# Two-sided jobs for this job only: the header asks the device for both sides, each page entry
# of the trailer names the kind, and every page renders.
while read -r duplex pjl kind; do
  "$host" --print p00.emf p01.emf p02.emf --set Duplex=$duplex -o job.prn >out.txt 2>err.txt ||
    { cat out.txt err.txt; fail "$duplex not printed"; }
  grep -aq "^@PJL SET DUPLEX=ON" job.prn || fail "$duplex: the header does not ask for two sides"
  grep -aq "^@PJL SET BINDING=$pjl" job.prn || fail "$duplex: the header does not bind on $pjl"
  grep -aq "ZQJOBINFO DUPLEXTYPE=$kind" job.prn || fail "$duplex: the trailer does not say $kind"
  [ "$(grep -ac "ZQJOBINFO PAGEINFO=.*DUPLEX\[$kind\]" job.prn)" = 3 ] || fail "$duplex: not every page says $kind"
  render sides
  [ -f sides3.png ] && [ ! -f sides4.png ] || fail "$duplex: three pages are not three sides"
  result=$(check 3 1 1 4 3 sides) || fail "$duplex: $result"
  echo "two-sided: $duplex"
done <<'TABLE'
DuplexLongEdge LONGEDGE DUPLEX
DuplexShortEdge SHORTEDGE TUMBLE
TABLE
"$host" --print p00.emf --set Duplex=Sideways -o job.prn >out.txt 2>err.txt && fail "a value Duplex lacks was taken"
grep -q "Duplex does not take the value Sideways: it takes None, DuplexLongEdge, DuplexShortEdge" err.txt ||
  fail "the refusal does not say what Duplex takes: $(cat err.txt)"

# The binding margin on the back of a two-sided sheet: the front moves away from the edge the
# user chose; the back moves away from the same edge of the sheet as it lies when turned over,
# mirrored across the binding of a long-edge sheet for the side edges and of a short-edge one
# for the top and bottom. The trailer names the front's edge.
"$host" --set MultipleUp=None --set BindingMarginEdge=0 --set BindingMarginFront=300 --set BindingMarginBack=300 \
  >out.txt 2>err.txt || fail "the margin not set"
"$host" --print p00.emf p00.emf --set Duplex=DuplexLongEdge -o job.prn >out.txt 2>err.txt || fail "the plain pages not printed"
render plain
read -r px py < <(marker plain1.png)
while read -r code name duplex fx fy bx by; do
  "$host" --set BindingMarginEdge=$code >out.txt 2>err.txt || fail "edge $code not set"
  "$host" --print p00.emf p00.emf --set Duplex=$duplex -o job.prn >out.txt 2>err.txt ||
    { cat out.txt err.txt; fail "edge $code $duplex not printed"; }
  grep -aq "ZQJOBINFO BINDMARGIN=$name" job.prn || fail "edge $code $duplex: the trailer does not say $name"
  render margin
  [ -f margin2.png ] && [ ! -f margin3.png ] || fail "edge $code $duplex: two pages are not two sides"
  while read -r side dx dy; do
    read -r x y < <(marker "margin$side.png")
    moved "$px" "$py" "$dx" "$dy" "$x" "$y" || fail "edge $code ($name) $duplex, side $side"
  done <<<"1 $fx $fy
2 $bx $by"
  echo "bound on both sides: edge $code ($name) $duplex"
done <<'TABLE'
1 LEFT DuplexLongEdge 1 0 -1 0
1 LEFT DuplexShortEdge 1 0 1 0
4 TOP DuplexLongEdge 0 1 0 1
4 TOP DuplexShortEdge 0 1 0 -1
TABLE
exit 0
fi

# The margins and frames: the cells of 4 pages a sheet.
"$host" --set MultipleUp=4Up --set ImageOrder=Regular_Horz >out.txt 2>err.txt || fail "4Up not set"

# The frame pass draws the border of every cell, the empty ones too: 3 pages at 4-up show dark
# lines through the sheet's middle, down and across.
"$host" --set PageFrame=1 >out.txt 2>err.txt || fail "PageFrame not set"
"$host" --print p00.emf p01.emf p02.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "frames not printed"; }
"$host" --set PageFrame=0 >out.txt 2>err.txt || fail "PageFrame not cleared"
render frame
python3 - frame1.png <<'PY' || fail "the cell borders are not drawn"
import subprocess, sys
ppm = subprocess.run(['pngtopam', sys.argv[1]], capture_output=True, check=True).stdout
parts = ppm.split(maxsplit=4)
w, h, data = int(parts[1]), int(parts[2]), parts[4]
dark = lambda x, y: sum(data[(y * w + x) * 3:(y * w + x) * 3 + 3]) < 200
# Near the sheet's middle, the vertical border crosses the lower half (the empty cell's edge too)
# and the horizontal one the right half.
assert any(all(dark(x, y) for y in range(h * 5 // 8, h * 7 // 8)) for x in range(w // 2 - 3, w // 2 + 4)), 'no vertical border'
assert any(all(dark(x, y) for x in range(w * 5 // 8, w * 7 // 8)) for y in range(h // 2 - 3, h // 2 + 4)), 'no horizontal border'
PY
echo "framed: every cell of a sheet of 3 pages at 4-up"

# The binding margin on each edge the user can choose: the page moves away from the margin's
# edge by the width less the printable area's own margin (30 mm - 4.2 mm at 40 dpi, 40.6
# pixels), and the trailer names the edge the page shows.
"$host" --set MultipleUp=None --set BindingMarginEdge=0 --set BindingMarginFront=300 >out.txt 2>err.txt ||
  fail "the margin not set"
"$host" --print p00.emf -o job.prn >out.txt 2>err.txt || fail "the plain page not printed"
grep -aq "ZQJOBINFO BINDMARGIN=OFF" job.prn || fail "no margin: the trailer does not say OFF"
render plain
read -r px py < <(marker plain1.png)
# device code, trailer name, the direction the page moves
while read -r code name dx dy; do
  "$host" --set BindingMarginEdge=$code >out.txt 2>err.txt || fail "edge $code not set"
  "$host" --print p00.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "edge $code not printed"; }
  grep -aq "ZQJOBINFO BINDMARGIN=$name" job.prn || fail "edge $code: the trailer does not say $name"
  render margin
  read -r x y < <(marker margin1.png)
  moved "$px" "$py" "$dx" "$dy" "$x" "$y" || fail "edge $code ($name)"
  echo "bound: edge $code ($name)"
done <<'TABLE'
1 LEFT 1 0
2 RIGHT -1 0
4 TOP 0 1
5 BOTTOM 0 -1
8 TOP 0 1
TABLE

# A page turned a half on its sheet and shifted along its own axes, and an inserted sheet from
# the interposer in front of the second sheet: the page's top left corner marker (page 0's
# colour) shows at the bottom right, its top right one (page 1's) at the bottom left, both moved
# right by 10 mm and down by 6 mm; the inserted sheet is an empty side between the two pages.
python3 -c 'import numbered_pages as n; n.metafile("upright.emf", [(n.colour(0), 200, 200), (n.colour(1), 1660, 200)])'
"$host" --set MultipleUp=None --set BindingMarginEdge=0 >out.txt 2>err.txt || fail "one plain page a sheet not set"
"$host" --print upright.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the upright page not printed"; }
render upright
"$host" --set ImageRotation=Portrait --set PageShift=On --set PageShiftRight=100 --set PageShiftDown=60 \
  --set InterposerInsert=On --set InterposerInsertTray=Tray1 --set InterposerInsertSheet1=2 >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the turn, the shift and the inserted sheet not set"; }
"$host" --print upright.emf upright.emf -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the turned and shifted pages not printed"; }
[ "$(grep -ac 'ZQCC=00' job.prn)" = 1 ] || fail "the job does not send one blank inserted side"
render turned
[ -f turned3.png ] && [ ! -f turned4.png ] || fail "two pages and an inserted sheet are not three sides"
python3 - upright1.png turned1.png turned2.png turned3.png <<'PY' || fail "the page is not turned and shifted on its sheet"
import struct, sys, numbered_pages
upright, first, inserted, second = numbered_pages.markers(sys.argv[1:], 2)
w, h = struct.unpack('>II', open(sys.argv[1], 'rb').read()[16:24])
assert not inserted, 'the inserted sheet shows %s' % inserted
dx, dy = 100 / 254 * 40, 60 / 254 * 40
for side, seen in (('first', first), ('second', second)):
    for corner in (0, 1):
        assert corner in upright and corner in seen, 'corner %d missing on the %s side' % (corner, side)
        ux, uy, n = upright[corner]
        x, y, n = seen[corner]
        # turned a half about the sheet's middle, then shifted
        want = (w - ux * w + dx, h - uy * h + dy)
        assert abs(x * w - want[0]) < 2 and abs(y * h - want[1]) < 2, \
            'corner %d on the %s side at (%.1f, %.1f), not (%.1f, %.1f)' % (corner, side, x * w, y * h, *want)
PY
echo "turned, shifted and an inserted sheet in front of the second"
