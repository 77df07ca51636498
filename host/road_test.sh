#!/usr/bin/env bash
# What the page stream of a printed job carries, through the main job and the interpreter.
#   road_test.sh <plvhost> <machine root to make afresh> <interpreter> colour
# A document of numbered pages (testdata/numbered_pages.py) is printed with the settings under
# test; the stream is read back operator by operator (testdata/pclxl_stream.py), and the
# interpreter renders the job at 40 dots an inch.
# colour: every page of a job in the default colour mode pairs its graphics states; a
# two-colour job tells the device its second ink on every page.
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

fail "unknown part $part"
