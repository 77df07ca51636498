#!/usr/bin/env bash
# The metafile player's records that the office suite seldom writes, printed by the main job:
#   player_test.sh <plvhost> <machine root to make afresh> <interpreter> <page check> <page writer>
# The page writer (testdata/records_page.py) makes each page's metafile and the SVG of the
# picture it should show; the interpreter renders the job at 600 dpi, cut to the pictures' 4 x 3
# inches, and each page passes the job-page check against its SVG rendered by rsvg-convert:
# hatch brushes (opaque and transparent), a clip region of several rectangles and a clip path of
# curves, arcs (ARC, ARCTO, ANGLEARC, clockwise) and chords, pies and rounded rectangles, and
# regions of strips whose 10,000 crossings make the clip. A picture with one fault (hatches
# filled solid, fills without their clips, an arc the other way round, the box that bounds the
# crossings) does not pass for its page, and no record of the pages is reported as not played.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
pagecheck=$4
writer=$5
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$root"

# The printable area's corner, from the first job's answers: hatches are laid from it.
python3 "$writer" . 0 0
"$host" --print shapes.emf -v -o probe.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the probe was not printed"; }
read -r ox oy < <(sed -n 's/^GDIINFO: .*, offset \(-\?[0-9]*\), \(-\?[0-9]*\), paper .*/\1 \2/p' out.txt)
[ -n "${ox:-}" ] && [ -n "${oy:-}" ] || fail "no printable offset in: $(cat out.txt)"
python3 "$writer" . "$ox" "$oy"

pages=(hatches clips arcs shapes crossed)
"$host" --print "${pages[@]/%/.emf}" -o job.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the pages were not printed"; }
grep -q "^Printed ${#pages[@]} pages into job.prn$" out.txt || fail "no closing line: $(cat out.txt)"
if grep -q 'not played\|not drawn\|are filled with their colour\|control points' err.txt; then
  fail "records were left out: $(cat err.txt)"
fi
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=pnggray -r20 -o count%d.png job.prn 2>/dev/null)
if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports: $rendered"; fi
[ -f "count${#pages[@]}.png" ] && [ ! -f "count$((${#pages[@]} + 1)).png" ] || fail "not ${#pages[@]} pages: $(ls count*.png)"
n=0
for name in "${pages[@]}"; do
  n=$((n + 1))
  # Raw pixels of the whole page at the printer's resolution, cut to the picture.
  "$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r600 -dFirstPage=$n -dLastPage=$n -o page.ppm job.prn >/dev/null 2>&1
  pamcut -left 0 -top 0 -width 2400 -height 1800 page.ppm | pnmtopng >"page$n.png"
  rm -f page.ppm
  rsvg-convert --dpi-x 600 --dpi-y 600 -b white "$name.svg" -o "$name.png"
  "$pagecheck" "page$n.png" "$name.png" 0 0 "$name.diff.png" >check.txt ||
    fail "page $n ($name) does not show its picture: $(cat check.txt)"
  for fault in "$name"-*.svg; do
    [ -e "$fault" ] || continue
    rsvg-convert --dpi-x 600 --dpi-y 600 -b white "$fault" -o "${fault%.svg}.png"
    if "$pagecheck" "page$n.png" "${fault%.svg}.png" 0 0 >check.txt; then
      fail "page $n ($name) passes for ${fault%.svg}: $(cat check.txt)"
    fi
  done
  echo "page $n ($name): shows its picture"
done
