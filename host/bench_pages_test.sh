#!/usr/bin/env bash
# The benchmark's photographic and mixed pages printed by the main job with each image
# compression the printer's "ImageCompression" setting offers, run from a folder of the user's own.
#   bench_pages_test.sh <plvhost> <machine root to make afresh> <interpreter> <page check> <sample pages>
# - The photograph (720 x 480 pixels, 1,036,800 bytes of colour) goes whole without compression,
#   as JPEG far below its pixels with "JPEG", and unshrunk by run-length (a photograph's rows do
#   not repeat), so its image goes uncompressed there too.
# - The mixed page's chart (600 x 360 pixels of flat colours, 648,000 bytes) shrinks to a sixth
#   with run-length and delta row.
# Each job is rendered by the interpreter and each page passes the job-page check against the
# picture of its SVG (moved as the office suite moves a page: 60 pixels at 150 dpi); the mixed
# page with JPEG is not compared (JPEG smears the chart's flat colours, which the check's flat
# interiors must keep).
# - The letter (three faces with accents, Greek and Cyrillic, and a table) goes with font headers
#   without metrics and class-1 characters, as the sample printer takes them: no header carries
#   "hmtx" or "hhea", the interpreter prints its one page, and every glyph stands where the page
#   puts it (the renderer's tests check that such a page prints as the one with metrics does).
set -euo pipefail
host=$1
root=$2
gpcl6=$3
pagecheck=$4
samples=$5
here=$(cd "$(dirname "$0")" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$root"

cp "$samples"/bench_photo.emf "$samples"/bench_photo.svg "$samples"/bench_mixed.emf "$samples"/bench_mixed.svg .
for page in bench_photo bench_mixed; do
  rsvg-convert --dpi-x 150 --dpi-y 150 -b white "$page.svg" -o "$page.png"
done

# print MODE PAGE: the job's size in bytes; the job is left in PAGE-MODE.prn.
print() {
  "$host" --set "ImageCompression=$1" >out.txt 2>err.txt || { cat out.txt err.txt; fail "$1 not set"; }
  "$host" --print "$2.emf" -o "$2-$1.prn" >out.txt 2>err.txt || { cat out.txt err.txt; fail "$2 not printed"; }
  grep -q "^Printed 1 page into $2-$1.prn$" out.txt || fail "no closing line: $(cat out.txt)"
  stat -c %s "$2-$1.prn"
}

# check PAGE MODE: the job renders as the page's picture.
check() {
  rm -f page*.png
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png "$1-$2.prn" 2>/dev/null)
  if grep -qi 'error' <<<"$rendered"; then fail "$1 with $2: the interpreter reports: $rendered"; fi
  [ -f page1.png ] && [ ! -f page2.png ] || fail "$1 with $2: not one page"
  "$pagecheck" page1.png "$1.png" -60 -60 "$1-$2.diff.png" >check.txt ||
    fail "$1 with $2 does not show its picture: $(cat check.txt)"
}

photo_none=$(print None bench_photo)
photo_jpeg=$(print JPEG bench_photo)
photo_runs=$(print RunLength bench_photo)
mixed_none=$(print None bench_mixed)
mixed_runs=$(print RunLength bench_mixed)
echo "photo: $photo_none bytes uncompressed, $photo_jpeg as JPEG, $photo_runs by run-length"
echo "mixed: $mixed_none bytes uncompressed, $mixed_runs by run-length and delta row"
[ "$photo_none" -gt 1036800 ] || fail "the uncompressed photograph is not whole: $photo_none bytes"
[ "$photo_jpeg" -lt 150000 ] || fail "the photograph did not go as JPEG: $photo_jpeg bytes"
[ "$photo_runs" -ge 1036800 ] || fail "the photograph's run-length image was sent shrunk: $photo_runs bytes"
[ "$mixed_none" -gt 648000 ] || fail "the uncompressed chart is not whole: $mixed_none bytes"
[ "$mixed_runs" -lt 150000 ] || fail "the chart did not shrink by run-length and delta row: $mixed_runs bytes"
check bench_photo None
check bench_photo JPEG
check bench_mixed None
check bench_mixed RunLength
echo "benchmark pages: each compression prints the photograph and the mixed page as their pictures"

cp "$samples"/letter.emf "$samples"/letter.svg .
"$host" --print letter.emf -o letter.prn >out.txt 2>err.txt || { cat out.txt err.txt; fail "the letter was not printed"; }
rm -f page*.png
rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=png16m -r150 -o page%d.png letter.prn 2>&1)
if grep -qi 'error' <<<"$rendered"; then fail "the letter: the interpreter reports: $rendered"; fi
[ -f page1.png ] && [ ! -f page2.png ] || fail "the letter: not one page"
python3 "$here/testdata/letter_page.py" letter.svg letter.prn 10.18 >check.txt 2>&1 ||
  fail "the letter: $(cat check.txt)"
echo "benchmark pages: the letter prints with font headers without metrics, its glyphs where the page puts them"
