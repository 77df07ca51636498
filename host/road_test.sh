#!/usr/bin/env bash
# What the page stream of a printed job carries, through the main job and the interpreter.
#   road_test.sh <plvhost> <machine root to make afresh> <interpreter> colour|marks
# A document of numbered pages (testdata/numbered_pages.py) is printed with the settings under
# test; the stream is read back operator by operator (testdata/pclxl_stream.py), and the
# interpreter renders the job at 40 dots an inch.
# colour: every page of a job in the default colour mode pairs its graphics states; a
# two-colour job tells the device its second ink on every page.
# marks: the sheet marks at the corners and edges of every sheet, when the job asks for them.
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

# print <pages> [Feature=Value ...]: pages 0 to pages - 1 with the job's own settings into
# job.prn, its pages whole, rendered as sheet1.png, sheet2.png, ...
print() {
  local pages=$1 args=() option i
  shift
  for ((i = 0; i < pages; ++i)); do args+=("$(printf 'p%02d.emf' $i)"); done
  for option; do args+=(--set "$option"); done
  "$host" --print "${args[@]}" -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "$pages pages not printed"; }
  python3 "$here/testdata/pclxl_stream.py" job.prn || fail "$*: the stream's pages are not whole"
  rm -f sheet*.png
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r40 -o "sheet%d.png" job.prn 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
}

# keep Feature=Value ...: the user's settings of the printer, which --print reads from there.
keep() {
  local option
  for option; do "$host" --set "$option" >out.txt 2>&1 || { cat out.txt; fail "$option not set"; }; done
}

# sheets: how many sheets the last job rendered to.
sheets() {
  ls sheet*.png 2>/dev/null | wc -l
}

if [ "$part" = colour ]; then
# The default colour mode decides each page's colour when it has been drawn: its pages are
# kept and written again, their graphics states paired all the same.
print 2
[ "$(sheets)" = 2 ] || fail "the default colour mode: $(sheets) sheets"
echo "colour: the pages of the default colour mode are whole"

# ink <file>: the second-ink byte of each page's two-colour comment, in hexadecimal.
ink() {
  python3 - "$1" <<'PY'
import sys, pclxl_stream
print(' '.join(' '.join('%02x' % c[3] for c in page['comments'] if len(c) == 4 and c[:3] == b'EJ\x02') or '-'
               for page in pclxl_stream.pages(sys.argv[1])))
PY
}
# Two-colour printing is the user's setting of the printer, kept outside the job's DEVMODE.
keep DualColorPrint=On
while read -r color mode bits; do
  keep DualColorMode=$mode
  print 2 OutputColor=$color
  [ "$(ink job.prn)" = "$bits $bits" ] || fail "two colours, $color $mode: the pages' inks are $(ink job.prn), not $bits"
  grep -aq "ZQJOBINFO COLORMODE=BICOLOR" job.prn || fail "two colours, $color: the trailer does not say BICOLOR"
  echo "colour: two colours, $color $mode, ink $bits on every page"
done <<'TABLE'
DualColorRed Normal 01
DualColorGreen Normal 02
DualColorBlue Normal 04
DualColorCyan Normal 08
DualColorMagenta Normal 10
DualColorYellow Saturation 60
TABLE
keep DualColorPrint=Off
print 1 OutputColor=Color
[ "$(ink job.prn)" = "-" ] || fail "one colour: a page carries a two-colour comment"
exit 0
fi

if [ "$part" = marks ]; then
# marks <png>: where the sheet carries ink outside the page's own marker: "corners edges" with
# the number of the four corner boxes and of the four edge-centre boxes (each a tenth of the
# sheet's width and height) that hold ink.
marks() {
  python3 - "$1" <<'PY'
import subprocess, sys
ppm = subprocess.run(['pngtopam', sys.argv[1]], capture_output=True, check=True).stdout
parts = ppm.split(maxsplit=4)
w, h, data = int(parts[1]), int(parts[2]), parts[4]
bw, bh = w // 10, h // 10
def inked(x0, y0):
    for y in range(y0, y0 + bh):
        row = data[(y * w + x0) * 3:(y * w + x0 + bw) * 3]
        if any(row[i] < 128 and row[i + 1] < 128 and row[i + 2] < 128 for i in range(0, len(row), 3)):
            return 1
    return 0
corners = sum(inked(x, y) for x in (0, w - bw) for y in (0, h - bh))
edges = inked((w - bw) // 2, 0) + inked((w - bw) // 2, h - bh) + inked(0, (h - bh) // 2) + inked(w - bw, (h - bh) // 2)
print(corners, edges)
PY
}
print 1
[ "$(marks sheet1.png)" = "0 0" ] || fail "no sheet marks: ink at $(marks sheet1.png)"
keep SheetMarks=On
# Two sheets each time: pages written as they come, pages kept for their colour and written
# again, the two sides of a sheet, and four pages on two sheets of two.
while read -r pages options; do
  print $pages $options
  [ "$(sheets)" = 2 ] || fail "sheet marks, $options: $(sheets) sheets"
  for sheet in sheet1.png sheet2.png; do
    [ "$(marks $sheet)" = "4 4" ] || fail "sheet marks, $options: $sheet has marks in $(marks $sheet) of 4 corners and 4 edges"
  done
  echo "marks: every corner and edge of each sheet marked, $options"
done <<'TABLE'
2 OutputColor=Color
2 OutputColor=Auto
2 Duplex=DuplexLongEdge
4 MultipleUp=2Up
TABLE
exit 0
fi

fail "unknown part $part"
