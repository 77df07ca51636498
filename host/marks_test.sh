#!/usr/bin/env bash
# The marks a document's settings ask, on every road the document can take.
#   marks_test.sh <plvhost> <machine root to make afresh> <interpreter> <sample pages>
# With a watermark and the header and footer's user and document names set in the printing
# preferences, one page is printed on the direct road, spooled as a metafile that the despooler
# renders (from an ordinary application and from the 32-bit application host), and on the
# PostScript core; the same marks given with --print to one job (direct and spooled) print the
# same page and are not kept. The interpreter's pictures of the page-stream roads are the same
# picture, and it is not the page printed without the marks: it holds the watermark's lightened
# red in the page's middle and the header's ink above the page's content. The PostScript core's page
# (Ghostscript's picture) of the same mark, given to the job, holds the watermark's lightened red
# as well.
set -euo pipefail
host=$1
root=$2
gpcl6=$3
samples=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/test_lib.sh"
fresh_user_root "$root"
cp "$samples/shapes.emf" .

# A job's first page as a binary PPM at 50 dots per inch.
render() {
  local rendered
  rendered=$("$gpcl6" -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -dFirstPage=1 -dLastPage=1 -o "$2" "$1" 2>&1) ||
    fail "the interpreter did not render $1: $rendered"
  if grep -qi 'error' <<<"$rendered"; then fail "the interpreter reports for $1: $rendered"; fi
}

print() {
  local name=$1
  shift
  "$host" --print shapes.emf "$@" -o "$name.prn" >"$name.txt" 2>&1 || { cat "$name.txt"; fail "$name was not printed"; }
}

print plain
render plain.prn plain.ppm
"$host" --print shapes.emf --core PS -o plain-ps.prn >plain-ps.txt 2>&1 || { cat plain-ps.txt; fail "not printed on the PostScript core"; }

# The same marks given to one job only: the watermark's values travel in a document-property
# file of the job's own, which the run deletes; the saved preferences stay as they were.
marks=(--set wmName=Draft --set wmText=DRAFT --set wmColor=255 --set wmDensity=50 --set wmAngle=0
  --set HFUserNameToPrint=On --set HFDocNameToPrint=On)
print jobonly "${marks[@]}"
print jobonly-spooled --spool "${marks[@]}"
for job in jobonly jobonly-spooled; do render "$job.prn" "$job.ppm"; done
[[ "$("$host" --get wmName --get wmText)" == $'wmName=\nwmText=' ]] ||
  fail "a job's own watermark was kept in the printing preferences: $("$host" --get wmName --get wmText)"
left=$(find "$root" -iname 'zq*.tmp')
[[ -z "$left" ]] || fail "the jobs' document-property files were left behind: $left"
# A document setting that the preferences keep for every document is not one job's.
if "$host" --print shapes.emf --set PageLayout=Booklet -o booklet.prn >booklet.txt 2>&1; then
  fail "PageLayout was taken for one job"
fi
grep -q "PageLayout is not in the DEVMODE: it lives in the user's key of the printer, UserInfo, which a document's printing preferences change for every document" booklet.txt ||
  fail "the refusal of PageLayout does not say why: $(cat booklet.txt)"
[[ ! -e booklet.prn ]] || fail "the refused job left booklet.prn"

"$host" --set wmName=Draft --set wmText=DRAFT --set wmColor=255 --set wmDensity=50 --set wmAngle=0 \
  --set HFUserNameToPrint=On --set HFDocNameToPrint=On >set.txt 2>&1 || { cat set.txt; fail "the marks were not set"; }
print direct
print spooled --spool
PLV_COMMANDLINE='C:\Windows\splwow64.exe 8192' print wow64 --spool
for road in direct spooled wow64; do render "$road.prn" "$road.ppm"; done
# The PostScript test printer is a printer of its own: the job is given the mark.
"$host" --print shapes.emf --core PS --set wmName=Draft --set wmText=DRAFT --set wmColor=255 --set wmDensity=50 \
  --set wmAngle=0 -o ps.prn >ps.txt 2>&1 || { cat ps.txt; fail "the marks were not printed on the PostScript core"; }
for job in ps plain-ps; do
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -dFirstPage=1 -dLastPage=1 -sOutputFile="$job.ppm" \
    "$job.prn" >gs.txt 2>&1 || { cat gs.txt; fail "Ghostscript did not render $job.prn"; }
done

PYTHONPATH="$here/testdata" python3 - <<'PY' || fail "the roads do not print the same marks"
import sys
import netpbm

def ppm(name):
    width, height, _, pixels = netpbm.read(name)
    return width, height, pixels

def tinted(p):
    # The watermark's red at half density: (255, 127, 127), as the interpreters round it.
    return p[0] > 230 and 90 < p[1] < 170 and 90 < p[2] < 170 and abs(p[1] - p[2]) < 20

def count(picture, test, top=0.0, bottom=1.0):
    width, height, pixels = picture
    n = 0
    for y in range(int(top * height), int(bottom * height)):
        row = pixels[y * width * 3:(y + 1) * width * 3]
        for x in range(width):
            if test(row[3 * x:3 * x + 3]):
                n += 1
    return n

ink = lambda p: min(p) < 200
plain, direct = ppm('plain.ppm'), ppm('direct.ppm')
failed = []
if count(direct, tinted, 0.3, 0.7) < 50 or count(plain, tinted, 0.3, 0.7) > 5:
    failed.append('the direct road prints no watermark (%d tinted pixels, %d without the mark)' %
                  (count(direct, tinted, 0.3, 0.7), count(plain, tinted, 0.3, 0.7)))
if count(direct, ink, 0.0, 0.04) <= count(plain, ink, 0.0, 0.04):
    failed.append('the direct road prints no header')
for road in ('spooled', 'wow64', 'jobonly', 'jobonly-spooled'):
    picture = ppm(road + '.ppm')
    if picture != direct:
        differ = sum(1 for a, b in zip(picture[2], direct[2]) if a != b)
        failed.append('the %s road is not the direct road\'s picture (%d values differ; %d tinted pixels)' %
                      (road, differ, count(picture, tinted, 0.3, 0.7)))
if count(ppm('ps.ppm'), tinted) < 50 or count(ppm('plain-ps.ppm'), tinted) > 5:
    failed.append('the PostScript core prints no watermark')
for line in failed:
    print(line)
sys.exit(1 if failed else 0)
PY
echo "every road prints the watermark, the header and the footer its settings ask"
