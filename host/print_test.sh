#!/usr/bin/env bash
# The main job's --print, run from a folder of the user's own with relative paths.
#   print_test.sh <plvhost> <machine root to make afresh> <interpreter> <page check> <sample pages>
# 1. Two metafiles (one empty, one that only moves the current point) print as a job of two empty
#    A4 pages: the answers and paper records are printed, and the interpreter renders the job
#    without an error as two white 1240 x 1753 pages.
# 2. A file that is not a metafile (a record whose size runs past the file) is refused with its
#    reason and no job file is written.
# 3. The sample pages that the office suite made from SVG files print as one job; each rendered
#    page passes the job-page check against the SVG's own picture (rsvg-convert), moved as the
#    office suite moves a page: it lays the SVG on its drawing page inside margins of 10.18 mm
#    and writes the metafile from the margins' corner (60 pixels at 150 dpi). The pages of text
#    print their lines in the faces and at the sizes, angles and colours the SVG asks, and one
#    without its text does not pass for them.
#    Spooled (--spool), the same pages rendered by the despooler show the same pictures.
# 4. Two copies that the printer does not collate itself: the driver writes the two pages twice,
#    in page order, and the interpreter renders four pages.
#    With --set for that job only, the stored settings are unchanged afterwards; features, values
#    and values kept outside the DEVMODE that the job cannot take are refused. The paper of one job
#    (A3) reaches the page header and the interpreter renders an A3 page. A job that the account
#    pop-up refuses shows its message box and fails its StartDoc with ERROR_PRINT_CANCELLED.
#    A secure print on a printer without the disk to keep it prints normally and says so, and
#    --pjl shows the header that job gets.
# 6. Escapes sent around the document (--escape): each answer is printed, the overrides show in
#    the parameters after the job, the paper offset moves the page's drawing by its pixels, and a
#    name the option does not know is refused (status 2) without a job.
# 5. A photo page the office suite made from an SVG (its picture in blocks of one colour, so that
#    the office suite's and the SVG renderer's smoothing leave the colours inside the blocks as
#    they are) shows its picture; a PNG and a JPEG file print as one fitted page each.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
pagecheck=$4
samples=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$root"

# A metafile: its header (88 bytes), the given records, the end record.
emf() {
  python3 - "$@" <<'PY'
import struct, sys
out, extra = sys.argv[1], sys.argv[2:]
body = b''.join(struct.pack('<II', 27, 16) + b'\0' * 8 for _ in extra)
eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
size = 88 + len(body) + len(eof)
header = struct.pack('<II4i4iIIIIHH', 1, 88, 0, 0, 100, 100, 0, 0, 21000, 29700, 0x464D4520, 0x10000,
                     size, 2 + len(extra), 1, 0)
open(out, 'wb').write(header + b'\0' * (88 - len(header)) + body + eof)
PY
}
emf first.emf
emf second.emf draw

"$host" --print first.emf second.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the job was not printed"; }
# The renderer's answers and paper records are shown with -v only.
if grep -q '^GDIINFO:\|^DEVINFO:\|^Input paper:\|^Output paper:' out.txt; then fail "records without -v: $(cat out.txt)"; fi
"$host" --print first.emf -v second.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the job was not printed with -v"; }
grep -q '^GDIINFO: .*paper 4961 x 7016 pixels' out.txt || fail "no GDIINFO answer: $(cat out.txt)"
grep -q '^Input paper: "A4"' out.txt || fail "no input paper record"
grep -q '^Output paper: "A4"' out.txt || fail "no output paper record"
grep -q '^Printed 2 pages into job.prn$' out.txt || fail "no closing line"
[ -s job.prn ] || fail "no job file"
# The job line: the spooler's job id, the pages and the bytes the job file holds.
grep -qx "Job [0-9]*: 2 pages, $(stat -c %s job.prn) bytes" out.txt || fail "no job line: $(cat out.txt)"
# Without -o the same document goes to the printer's port, where the sample printer keeps it queued.
"$host" --print first.emf second.emf >port.txt 2>err.txt || { cat port.txt err.txt; fail "not printed to the port"; }
grep -qx "Job [0-9]*: 2 pages, [1-9][0-9]* bytes" port.txt || fail "no job line: $(cat port.txt)"
# It says the job waits there, under the id the queue lists it by, not that it was delivered.
queued=$(sed -n 's/^Job \([0-9]*\): 2 pages, .*/\1/p' port.txt)
grep -qx "Printed 2 pages for the printer's port FILE:; the job waits in the queue as job $queued: no device takes the port's jobs" port.txt ||
  fail "no closing line: $(cat port.txt)"
if "$host" --print first.emf -o >out.txt 2>err.txt; then fail "an -o without its file was taken"; fi
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn 2>/dev/null)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f page1.png ] && [ -f page2.png ] && [ ! -f page3.png ] || fail "not two pages"
for p in page1.png page2.png; do
  python3 - "$p" <<'PY' || fail "$p is not a white A4 page at 150 dpi"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
width, height = struct.unpack('>II', data[16:24])
assert (width, height) == (1240, 1753), (width, height)
assert data[24:26] == bytes([8, 2]), 'not 8-bit RGB'
idat, at = b'', 8
while at < len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind == b'IDAT':
        idat += data[at + 8:at + 8 + length]
    at += 12 + length
raw, stride, prev = zlib.decompress(idat), width * 3, bytearray(width * 3)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    # A white row under a white row, filtered by its neighbour above, is all zeros.
    if f == 2 and y and not any(line):
        continue
    for i in range(stride if f else 0):
        a = line[i - 3] if i >= 3 else 0
        b, c = prev[i], prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    assert line == bytearray(b'\xff' * stride), 'row %d is not white' % y
    prev = line
PY
done
echo "printed: two white A4 pages rendered by the interpreter"

rm -f job.prn
emf broken.emf draw
python3 -c "
b = bytearray(open('broken.emf','rb').read()); b[88+4] = 0xF0; open('broken.emf','wb').write(b)"
if "$host" --print broken.emf -o job.prn >out.txt 2>err.txt; then fail "a broken metafile was printed"; fi
grep -q 'broken.emf is not an enhanced metafile: the record at byte 88 has a bad size' err.txt ||
  fail "unexpected refusal: $(cat err.txt)"
[ ! -e job.prn ] || fail "a job file was left"
echo "refused: a metafile whose record runs past its end"

rm -f job.prn page*.png
# Renders the five sample pages of JOB and checks each against its SVG: text smoothed, as the
# SVG renderer draws it, so that the edges of small glyphs agree with the reference's; shapes
# unsmoothed, so that their flat interiors must agree exactly. The differences go to
# NAME<SUFFIX>.diff.png; WHAT names a page in a failure.
check_sample_pages() {
  local job=$1 suffix=$2 what=$3 rendered n=0 svg picture
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png "$job" 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
  [ -f page5.png ] && [ ! -f page6.png ] || fail "not five pages in $job"
  "$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -o smooth%d.png "$job" \
    >/dev/null 2>&1
  for svg in shapes rotated clipped text paragraphs; do
    n=$((n + 1))
    picture=page$n.png
    case $svg in text | paragraphs) picture=smooth$n.png ;; esac
    [ -f "$svg.png" ] || rsvg-convert --dpi-x 150 --dpi-y 150 -b white "$svg.svg" -o "$svg.png"
    "$pagecheck" "$picture" "$svg.png" -60 -60 "$svg$suffix.diff.png" >check.txt ||
      fail "$what $n ($svg) does not show its picture: $(cat check.txt)"
  done
}

cp "$samples"/*.emf "$samples"/*.svg .
"$host" --print shapes.emf rotated.emf clipped.emf text.emf paragraphs.emf -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the sample pages were not printed"; }
grep -q '^Printed 5 pages into job.prn$' out.txt || fail "no closing line: $(cat out.txt)"
if grep -q 'record kind 84' err.txt; then fail "the text records were not played: $(cat err.txt)"; fi
check_sample_pages job.prn "" "page"
# A page whose text is left out does not pass for the page with its text.
sed '/<text/d' paragraphs.svg >no-text.svg
rsvg-convert --dpi-x 150 --dpi-y 150 -b white no-text.svg -o no-text.png
if "$pagecheck" smooth5.png no-text.png -60 -60 >check.txt; then fail "the text of page 5 went unseen: $(cat check.txt)"; fi
echo "printed: the sample pages show their pictures"

# 3b. The same pages spooled as a metafile job: the despooler renders the kept pages, and each
#     page of its job shows its picture as well.
rm -f page*.png smooth*.png
"$host" --print shapes.emf rotated.emf clipped.emf text.emf paragraphs.emf --spool -o spooled.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the sample pages were not spooled"; }
grep -q '^Despooled job [0-9]* "shapes.emf": 5 pages$' out.txt || fail "no despooled job: $(cat out.txt)"
grep -q '^Printed 5 pages into spooled.prn$' out.txt || fail "no closing line: $(cat out.txt)"
check_sample_pages spooled.prn .spooled "spooled page"
echo "spooled: the despooled sample pages show their pictures"
# Two commands that spool side by side: each job is despooled once, into its own file.
"$host" --print shapes.emf rotated.emf --spool -o both1.prn >both1.txt 2>&1 &
"$host" --print clipped.emf --spool -o both2.prn >both2.txt 2>&1 || fail "the second spooled job: $(cat both2.txt)"
wait $! || fail "the first spooled job: $(cat both1.txt); beside it: $(cat both2.txt)"
despooled=$(cat both1.txt both2.txt | grep '^Despooled job ' | sort)
[ "$(wc -l <<<"$despooled")" = 2 ] && [ "$(uniq <<<"$despooled" | wc -l)" = 2 ] ||
  fail "the jobs spooled side by side were not each despooled once: $despooled"
for n in 1 2; do
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -o both$n-%d.png both$n.prn 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
done
[ -f both1-2.png ] && [ ! -f both1-3.png ] && [ -f both2-1.png ] && [ ! -f both2-2.png ] ||
  fail "the jobs spooled side by side lost or gained pages: $(ls both*.png)"
echo "spooled side by side: each job once, whole"

rm -f job.prn page*.png
"$host" --set Copies=2 --set DeviceCollate=False >out.txt 2>err.txt || { cat out.txt err.txt; fail "not set"; }
"$host" --print first.emf second.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "no copies printed"; }
grep -q '^Printed 2 pages into job.prn: 2 copies' out.txt || fail "no closing line: $(cat out.txt)"
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn 2>/dev/null)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f page4.png ] && [ ! -f page5.png ] || fail "not four pages: $(ls page*.png)"
echo "copies: two copies of two pages made by the driver, four pages rendered"

# 4b. Settings for one job (--set with --print): three copies of one page for this job, and the
#     printer's stored settings unchanged afterwards. A feature the DEVMODE does not hold is
#     refused with the list of those it holds, a value the feature does not take with what it
#     takes, a value kept outside the DEVMODE with where it lives; each exits 1 without a job.
rm -f job.prn page*.png
"$host" --print first.emf --set Copies=3 -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "no job copies"; }
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -o page%d.png job.prn >/dev/null 2>&1
[ -f page3.png ] && [ ! -f page4.png ] || fail "not three pages for --set Copies=3: $(ls page*.png)"
"$host" --get Copies >out.txt 2>err.txt && grep -qx 'Copies=2' out.txt || fail "the stored copies changed: $(cat out.txt)"
rm -f job.prn
while IFS='|' read -r setting message; do
  if "$host" --print first.emf --set "$setting" -o job.prn >out.txt 2>err.txt; then fail "$setting was taken"; fi
  grep -qF "plvhost: $message" err.txt || fail "$setting: $(cat err.txt)"
  [ ! -e job.prn ] || fail "$setting left a job"
done <<'CASES'
Nope=1|Nope is no feature of the sample printer's DEVMODE; it has ApplicationSpecifyDmColor, CHHYName, Copies, 
Copies=0|Copies does not take the value 0: it takes a whole number from 1 to 9999
DeviceCollate=True|DeviceCollate is not in the DEVMODE: it lives in the printer's data, printer-wide package
CASES
# 4c. A job that the account pop-up must ask about, which nobody can answer here: the message box
#     is printed with its answer, StartDoc fails with ERROR_PRINT_CANCELLED and no job is left.
"$host" --set AccountingSystem=Standard --set AccountPopup_User=On --set SelectAccountingID=AccountID \
  >out.txt 2>err.txt || { cat out.txt err.txt; fail "the account pop-up not set"; }
if "$host" --print first.emf -o job.prn >out.txt 2>err.txt; then fail "a job the pop-up refuses printed"; fi
grep -A2 -x 'Message box "User Details":' out.txt | grep -qx 'Answer: OK' || fail "no message box: $(cat out.txt)"
grep -q 'the job could not be started: error 63' err.txt || fail "not cancelled: $(cat err.txt)"
[ ! -e job.prn ] || fail "the refused job left a job file"
"$host" --set AccountingSystem=None --set AccountPopup_User=Off --set SelectAccountingID=None >/dev/null 2>&1 ||
  fail "the account pop-up not reset"
echo "a job the account pop-up refuses: its message box shown, StartDoc cancelled"
# 4d. A secure print on a printer with neither hard disk nor RAM disk (the sample's) prints at
#     once as a normal print, and a message box says so; the job holds no HOLD line and renders.
#     With the hard disk installed the same job is held, and nothing is said.
rm -f job.prn page*.png
"$host" --set JobType=SecurePrint --set SecurePrintUserID=me --set SecurePrintPasscode=271828 >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the secure print not set"; }
"$host" --print first.emf --set Copies=1 -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the secure print not printed"; }
grep -A1 -x 'Message box "Job Type":' out.txt | grep -q 'the job is printed as a normal print\.$' ||
  fail "nothing says the secure print is printed as a normal print: $(cat out.txt)"
if grep -aq '^@PJL SET HOLD' job.prn; then fail "the job printed normally is held: $(grep -a HOLD job.prn)"; fi
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -o page%d.png job.prn >/dev/null 2>&1
[ -f page1.png ] && [ ! -f page2.png ] || fail "the secure print printed normally is not one page: $(ls page*.png)"
# The header --pjl shows is the one the job gets: no HOLD line, and a word why.
"$host" --pjl >out.txt 2>err.txt || { cat out.txt err.txt; fail "no PJL header of the secure print"; }
if grep -q '^@PJL SET HOLD' out.txt; then fail "--pjl shows a hold the job does not get: $(grep HOLD out.txt)"; fi
grep -qx 'The job type SecurePrint is printed as a normal print: the printer has no hard disk (or RAM disk) installed' \
  out.txt || fail "--pjl does not say the secure print is printed normally: $(head -3 out.txt)"
"$host" --set HardDisk=True >out.txt 2>err.txt || { cat out.txt err.txt; fail "the hard disk not set"; }
"$host" --pjl >out.txt 2>err.txt || { cat out.txt err.txt; fail "no PJL header of the held secure print"; }
grep -qx '@PJL SET HOLD=STORE' out.txt || fail "--pjl does not show the hold of the secure print: $(cat out.txt)"
if grep -q 'printed as a normal print' out.txt; then fail "--pjl says a held secure print is printed normally"; fi
"$host" --print first.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the held secure print"; }
if grep -q '^Message box "Job Type":' out.txt; then fail "a held secure print was said to print normally"; fi
grep -aqx '@PJL SET HOLD=STORE' job.prn || fail "the secure print with a hard disk is not held"
"$host" --set JobType=NormalPrint --set HardDisk=False >/dev/null 2>&1 || fail "the job type not reset"
echo "a secure print without a hard disk: printed as a normal print, and said so"
# On a machine where the user has kept no settings of the printer yet, the job's values still
# reach the renderer: from a root of its own, two copies (made by the printer, as a new root's
# settings ask) and two pages a sheet.
rm -f job.prn page*.png
PLV_ROOT="$root/unset" "$host" --print first.emf first.emf --set Copies=2 --set MultipleUp=2Up -o job.prn \
  >out.txt 2>err.txt || { cat out.txt err.txt; fail "no job on a new machine root"; }
grep -aqx '@PJL COMMENT ZQJOBINFO JOBCOPIES=2' job.prn ||
  fail "the job's copies did not reach the renderer on a new root"
grep -aq '@PJL COMMENT ZQJOBINFO NUP=2' job.prn || fail "the job's pages a sheet did not reach the renderer on a new root"
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r20 -o page%d.png job.prn >/dev/null 2>&1
[ -f page1.png ] && [ ! -f page2.png ] || fail "not one sheet for two pages at 2-up on a new root: $(ls page*.png)"
rm -rf "$root/unset"
# The paper of one job reaches the page header (MediaSize A3: ubyte 5, attribute 0x25) and the
# interpreter renders an A3 page; the tray of one job reaches it too (tray 2: MediaSource ubyte 5,
# attribute 0x26; the printer's default is 1).
rm -f job.prn page*.png
"$host" --print first.emf --set PaperSize=A3 -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "no A3 job"; }
python3 - <<'PY' || fail "no MediaSize A3 before BeginPage"
d = open('job.prn', 'rb').read()
assert bytes([0xC0, 0x05, 0xF8, 0x25, 0x43]) in d
PY
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn >/dev/null 2>&1
python3 - <<'PY' || fail "not an A3 page"
import struct
assert struct.unpack('>II', open('page1.png', 'rb').read()[16:24]) == (1753, 2480)
PY
"$host" --print first.emf --set InputBin=Tray2 -o job2.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "no job from tray 2"; }
python3 - <<'PY' || fail "no MediaSource of tray 2 before BeginPage"
d = open('job2.prn', 'rb').read()
assert bytes([0xC0, 0x05, 0xF8, 0x26]) in d and bytes([0xC0, 0x01, 0xF8, 0x26]) not in d
PY
# A landscape job prints, on the sheet as it is fed (where its pages lie: nup_test.sh).
"$host" --print first.emf --set Orientation=Landscape --set Copies=1 -o job3.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "no landscape job"; }
rm -f page*.png
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job3.prn >/dev/null 2>&1
python3 - <<'PY' || fail "the landscape job is not one A4 sheet, its header naming A4"
import os, struct
assert bytes([0xC0, 0x02, 0xF8, 0x25]) in open('job3.prn', 'rb').read()
assert struct.unpack('>II', open('page1.png', 'rb').read()[16:24]) == (1240, 1753) and not os.path.exists('page2.png')
PY
echo "job settings: three copies for one job, the stored settings kept, wrong settings refused, a new root's job set"

# 5. Pictures: the photo page (its picture a device-independent bitmap of the metafile), then a
#    PNG and a JPEG file, each fitted into the printable area with its proportions and centred.
rm -f job.prn page*.png
"$host" --set Copies=1 >out.txt 2>err.txt || { cat out.txt err.txt; fail "not set"; }
cp "$samples"/photo.emf "$samples"/photo.svg .
python3 - <<'PY'
w, h = 90, 60
rows = bytearray()
for y in range(h):
    for x in range(w):
        rows += bytes([x * 255 // (w - 1), y * 255 // (h - 1), 200 if (x // 15 + y // 15) % 2 else 40])
open('picture.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + rows)
PY
pnmtopng picture.ppm >picture.png 2>/dev/null
cjpeg -quality 95 picture.ppm >picture.jpg
"$host" --print photo.emf picture.png picture.jpg -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "the pictures were not printed"; }
grep -q '^Printed 3 pages into job.prn$' out.txt || fail "no closing line: $(cat out.txt)"
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn 2>/dev/null)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f page3.png ] && [ ! -f page4.png ] || fail "not three pages"
rsvg-convert --dpi-x 150 --dpi-y 150 -b white photo.svg -o photo.png
"$pagecheck" page1.png photo.png -60 -60 photo.diff.png >check.txt ||
  fail "the photo page does not show its picture: $(cat check.txt)"
for n in 2 3; do
  pngtopam "page$n.png" >"page$n.ppm"
  python3 - "page$n.ppm" <<'PY' || fail "page $n does not show the picture fitted to the page"
import sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\n', 3)
w, h = map(int, parts[1].split())
pixels = parts[3]
def at(x, y):
    i = (y * w + x) * 3
    return pixels[i:i + 3]
# The printable area of A4 at 150 dpi lies 25 pixels in from each edge; 90 x 60 pixels fill its
# width (1190 pixels), 793 pixels high, centred.
inked = [(x, y) for y in range(0, h, 3) for x in range(0, w, 3) if at(x, y) != b'\xff\xff\xff']
xs = [p[0] for p in inked]; ys = [p[1] for p in inked]
left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
assert abs(left - 25) <= 4 and abs(right - 1214) <= 4, (left, right)
mid = (h - 793) // 2
assert abs(top - mid) <= 6 and abs(bottom - (mid + 793)) <= 6, (top, bottom, mid)
# A cell of the picture at its place: column 7 of 90, row 7 of 60 is (20, 30, 40).
c = at(25 + 7 * 1190 // 90 + 6, mid + 7 * 793 // 60 + 6)
assert all(abs(a - b) <= 12 for a, b in zip(c, (20, 30, 40))), tuple(c)
PY
done
echo "pictures: the photo page, a PNG and a JPEG file print as their pictures"

# A bitmap record whose bitmap header lies past the record, and one whose rows the record does not
# hold, are refused before a byte of them is read; no job file is left.
for case in header rows; do
  rm -f job.prn
  python3 - "$case" <<'PY'
import struct, sys
case = sys.argv[1]
info = struct.pack('<IiiHHIIiiII', 40, 4, 4, 1, 24, 0, 0, 0, 0, 0, 0)
bits = b'\x80' * (12 if case == 'rows' else 48)
off_info = 80 + (4000 if case == 'header' else 0)
body = struct.pack('<4i', 0, 0, 100, 100) + struct.pack('<8i', 10, 10, 0, 0, 4, 4, off_info, 40)
body += struct.pack('<iiIIii', 120, len(bits), 0, 0x00CC0020, 40, 40)
record = struct.pack('<II', 81, 8 + len(body) + len(info) + len(bits)) + body + info + bits
record = record[:4] + struct.pack('<I', len(record)) + record[8:]
eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
size = 88 + len(record) + len(eof)
header = struct.pack('<II4i4iIIIIHH', 1, 88, 0, 0, 100, 100, 0, 0, 21000, 29700, 0x464D4520, 0x10000, size, 3, 1, 0)
open('bitmap.emf', 'wb').write(header + b'\0' * (88 - len(header)) + record + eof)
PY
  if "$host" --print bitmap.emf -o job.prn >out.txt 2>err.txt; then fail "a bitmap record with its $case outside it was printed"; fi
  grep -q 'bitmap.emf cannot be played: the record at byte 88 (kind 81) is malformed' err.txt ||
    fail "unexpected refusal: $(cat err.txt)"
  [ ! -e job.prn ] || fail "a job file was left"
done
echo "refused: bitmap records whose bitmap lies outside the record"

# 6. Device fonts. A page whose faces name the printer's device fonts is set in them: the job
#    selects "Helvetica", "Courier" and "Times" by name and downloads no font, the interpreter prints
#    it without an error, and every glyph lies where the model's widths put it. TrueType faces print as downloaded fonts unless --truetype substitute asks
#    for the printer's fonts: then DejaVu Sans (which the substitution table maps to Helvetica)
#    and DejaVu Serif (which the scoring gives a device font) are selected by name as well.
rm -f job.prn page*.png
cp "$samples"/device_fonts.emf "$samples"/substituted.emf .
"$host" --print device_fonts.emf -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the device-font page was not printed"; }
grep -aq 'Helvetica       ' job.prn && grep -aq 'Courier         ' job.prn && grep -aq 'Times        Rmn' job.prn ||
  fail "the device fonts were not selected"
if grep -aq ':OL' job.prn; then fail "a device font was downloaded"; fi
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn 2>&1)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f page1.png ] && [ ! -f page2.png ] || fail "not one page"
# Each glyph stands where the device widths put it: the job's origins against the model's widths,
# and the page against the free fonts drawn glyph by glyph at those positions. The interpreter
# draws its resident fonts unsmoothed, so both pictures are drawn at 600 dpi and averaged down to
# 150; a page whose glyphs lie a pixel (600 dpi) further apart each does not pass for it.
widths=$here/../models/aurora_c4530/AURC4530.dds
python3 "$here/testdata/device_font_page.py" origins device_fonts.svg "$widths" job.prn 10.18 >check.txt ||
  fail "the glyphs are not where the widths put them: $(cat check.txt)"
averaged() { pngtopam "$1" | pamscale -reduce 4 2>/dev/null | pnmtopng >"$2"; }
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r600 -o fonts600.png job.prn >/dev/null 2>&1
averaged fonts600.png fonts.png
for wider in 0 1; do
  python3 "$here/testdata/device_font_page.py" reference device_fonts.svg "$widths" "placed$wider.svg" $wider
  rsvg-convert --dpi-x 600 --dpi-y 600 -b white "placed$wider.svg" -o "placed${wider}_600.png"
  averaged "placed${wider}_600.png" "placed$wider.png"
done
"$pagecheck" fonts.png placed0.png -60 -60 fonts.diff.png >check.txt ||
  fail "the device-font page does not show its glyphs where the widths put them: $(cat check.txt)"
if "$pagecheck" fonts.png placed1.png -60 -60 >check.txt; then fail "a wider page passed: $(cat check.txt)"; fi
"$host" --print substituted.emf -o downloaded.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "not printed"; }
grep -aq 'DejaVu Sans:OL' downloaded.prn && grep -aq 'DejaVu Serif:OL' downloaded.prn ||
  fail "the TrueType faces were not downloaded"
if "$host" --print substituted.emf --truetype sometimes -o bad.prn >out.txt 2>err.txt; then fail "a bad --truetype was taken"; fi
grep -q 'takes substitute, download or bitmap' err.txt || fail "unexpected refusal: $(cat err.txt)"
"$host" --print substituted.emf --truetype substitute -o job.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "not printed"; }
if grep -aq ':OL' job.prn; then fail "a substituted face was downloaded"; fi
grep -aq 'Helvetica       ' job.prn || fail "DejaVu Sans was not printed in Helvetica"
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png job.prn 2>&1)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ "$(stat -c %s job.prn)" -lt "$(stat -c %s downloaded.prn)" ] || fail "the substituted job is not the smaller one"
# --truetype bitmap sends the same faces as fonts of glyph bitmaps, for this job only: the page
# shows the same text (the pixels that differ, under a quarter of the ink, are the glyphs' edges),
# and the setting is kept as it was.
"$host" --print substituted.emf --truetype bitmap -o bitmaps.prn >out.txt 2>err.txt ||
  { cat out.txt err.txt; fail "not printed with bitmap fonts"; }
if grep -aq ':OL' bitmaps.prn || ! grep -aq 'DejaVu Sans:.*:BM' bitmaps.prn; then
  fail "--truetype bitmap did not send the faces as bitmap fonts"
fi
for job in downloaded bitmaps; do
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r100 -o "$job.pgm" "$job.prn" 2>&1)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports for $job.prn: $rendered"; fi
done
PYTHONPATH="$here/testdata" python3 - <<'PY' || fail "the bitmap fonts do not print the outlines' text"
import sys
import netpbm
def pgm(name):
    return netpbm.read(name)[3]
outlines, bitmaps = pgm('downloaded.pgm'), pgm('bitmaps.pgm')
ink = sum(1 for v in outlines if v < 128)
differ = sum(1 for a, b in zip(outlines, bitmaps) if (a < 128) != (b < 128))
print('%d ink pixels, %d differ' % (ink, differ))
sys.exit(0 if ink > 1000 and differ * 4 < ink else 1)
PY
"$host" --get TrueTypeDownloadFormat >out.txt && grep -qx 'TrueTypeDownloadFormat=Outline' out.txt ||
  fail "one job's bitmap fonts were kept: $(cat out.txt)"
echo "device fonts: set by name, TrueType faces substituted only when asked"

# Escapes around a document: the answers, the overrides, a paper offset that moves the drawing.
cp "$samples/shapes.emf" escapes.emf
# The reference job lays its page out as the escapes' job does (two pages a sheet), without the offset.
"$host" --print --escape gate=identify --escape gate=open --escape nup=2 escapes.emf -o plain.prn >/dev/null 2>err.txt ||
  fail "the plain job failed: $(cat err.txt)"
"$host" --print --escape query=17 --escape technology --escape copies=500 --escape gate=identify \
  --escape gate=open --escape nup=2 --escape paper-offset=240,120 escapes.emf -o moved.prn >out.txt 2>err.txt ||
  fail "the job with escapes failed: $(cat err.txt)"
for line in 'Escape query=17: answered 999' 'Escape technology: answered 1, "PCL6"' \
  'Escape copies=500: answered 1, output F4010000' 'Escape gate=identify: answered 1, "ZQXL"' \
  'Escape nup=2: answered 1' 'Escape paper-offset=240,120: answered 1' 'Parameter 295 (N-up count): 2, was 1' \
  'Parameter 12 (copies): 500, was 1'; do
  grep -qxF "$line" out.txt || fail "missing \"$line\" in: $(cat out.txt)"
done
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r50 -o plain.png plain.prn >/dev/null
"$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r50 -o moved.png moved.prn >/dev/null
# The offset lies on the page's own axes: at two pages a sheet the page is turned a quarter (its
# top along the sheet's left edge) and scaled by 0.6985 into its cell, so 240, 120 page pixels at
# 600 dpi move the drawing 84 pixels right and 168 up on the sheet (7 and 14 at 50 dpi).
python3 - <<'PY' || fail "the paper offset did not move the drawing by 240, 120 pixels at 600 dpi on the page's axes"
import struct, zlib
def box(path):
    data = open(path, 'rb').read()
    w, h = struct.unpack('>II', data[16:24])
    chunks, at = b'', 8
    while at < len(data):
        n, = struct.unpack('>I', data[at:at + 4]); kind = data[at + 4:at + 8]
        if kind == b'IDAT': chunks += data[at + 8:at + 8 + n]
        at += 12 + n
    raw, rows, prev = zlib.decompress(chunks), [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * (w * 3 + 1)], bytearray(raw[y * (w * 3 + 1) + 1:(y + 1) * (w * 3 + 1)])
        for i in range(len(line)):
            a = line[i - 3] if i >= 3 else 0; b = prev[i]; c = prev[i - 3] if i >= 3 else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    xs = [x for y in range(h) for x in range(w) if min(rows[y][3 * x:3 * x + 3]) < 200]
    ys = [y for y in range(h) for x in range(w) if min(rows[y][3 * x:3 * x + 3]) < 200]
    return min(xs), min(ys)
(x0, y0), (x1, y1) = box('plain.png'), box('moved.png')
assert abs(x1 - x0 - 7) <= 1 and abs(y1 - y0 + 14) <= 1, (x0, y0, x1, y1)
PY
rm -f job.prn
if "$host" --print escapes.emf --escape bogus -o job.prn >out.txt 2>err.txt; then fail "an unknown escape was sent"; fi
grep -q 'is no escape --escape knows' err.txt || fail "unexpected refusal: $(cat err.txt)"
[ ! -e job.prn ] || fail "a job file was left"
# The job-owner passwords are sent but never printed.
"$host" --print escapes.emf --escape gate=open --escape owner-password=Sesame-4711 \
  --escape billing-password=Sesame-4712 -o secret.prn >out.txt 2>err.txt ||
  fail "the job with passwords failed: $(cat err.txt)"
if grep -q 'Sesame' out.txt err.txt; then fail "a password was printed: $(cat out.txt err.txt)"; fi
grep -q '^Escape owner-password=(hidden): answered' out.txt || fail "no password answer: $(cat out.txt)"
grep -q '^Escape billing-password=(hidden): answered' out.txt || fail "no password answer: $(cat out.txt)"
echo "escapes: answers, overrides and a paper offset that moves the drawing; passwords never shown"

# Two jobs printed into one file at once: each run writes its own partial file, the file is one
# whole job, and nothing is left beside it. A folder is no job file.
"$host" --print escapes.emf -o same.prn >out1.txt 2>err1.txt &
first=$!
"$host" --print escapes.emf -o same.prn >out2.txt 2>err2.txt || fail "the second job failed: $(cat err2.txt)"
wait "$first" || fail "the first job failed: $(cat err1.txt)"
[ "$(grep -c -a '@PJL EOJ' same.prn)" = 1 ] || fail "the file of two jobs at once is not one job"
[ "$(tail -c 9 same.prn)" = "@PJL EOJ" ] || fail "the job in the file is cut"
rm -f same*.png
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r40 -o same%d.png same.prn 2>&1)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f same1.png ] && [ ! -f same2.png ] || fail "the file of two jobs at once is not one page"
if ls same.prn.* >/dev/null 2>&1; then fail "partial files were left: $(ls same.prn.*)"; fi
# A run that died left its partial file beside the target: the next run of that output removes
# it, and leaves the one of a run that is alive.
printf 'half a job' >same.prn.999999999-0badf00d.partial
printf 'a job on its way' >"same.prn.$$-0000cafe.partial"
"$host" --print escapes.emf -o same.prn >out.txt 2>err.txt || fail "the job after a dead run failed: $(cat err.txt)"
[ ! -e same.prn.999999999-0badf00d.partial ] || fail "the partial file of a dead run was left"
[ -e "same.prn.$$-0000cafe.partial" ] || fail "the partial file of a live run was removed"
rm -f "same.prn.$$-0000cafe.partial"
mkdir -p folder.prn
if "$host" --print escapes.emf -o folder.prn >out.txt 2>err.txt; then fail "a folder was taken as the job file"; fi
grep -q 'folder.prn is a folder' err.txt || fail "unexpected refusal: $(cat err.txt)"
echo "two jobs into one file at once; a dead run's partial file removed; a folder refused"
