#!/usr/bin/env bash
# The watermark tab as a user runs it.
#   watermark_tab_test.sh <plvhost> <machine root to make afresh>
# 1. The tab lists the model's watermarks in its list box and its preview; without a current
#    watermark the preview holds no red pixel.
# 2. A red text mark of the user's own, not yet in the list, is added to the list when the tab
#    opens, and the preview shows it in red about the middle of the small paper, right of the
#    list.
set -euo pipefail
host=$1
source "$(dirname "${BASH_SOURCE[0]}")/test_lib.sh"
fresh_user_root "$2"

# red <picture>: "count left top right bottom width" of the clearly red pixels.
red() {
  python3 - "$1" <<'PY'
import subprocess, sys
ppm = subprocess.run(['pngtopam', sys.argv[1]], capture_output=True, check=True).stdout
parts = ppm.split(maxsplit=4)
w, h, data = int(parts[1]), int(parts[2]), parts[4]
xs, ys = [], []
for y in range(h):
    for x in range(w):
        r, g, b = data[(y * w + x) * 3:(y * w + x) * 3 + 3]
        if r > 180 and g < 110 and b < 110:
            xs.append(x); ys.append(y)
if xs:
    print(len(xs), min(xs), min(ys), max(xs), max(ys), w)
else:
    print(0, 0, 0, 0, 0, w)
PY
}

listing=$("$host" --show-dialog TAB_T014_WatermarkForm -o empty.png) || fail "the watermark tab did not show"
echo "$listing"
pngcheck -q empty.png >/dev/null || fail "the watermark tab's picture is no valid PNG"
grep -q '^  LST_T014_Watermark CListBox_WaterMark -> Watermark' <<<"$listing" || fail "no watermark list"
grep -q 'options: .*"CONFIDENTIAL",  "DRAFT"' <<<"$listing" || fail "the list lacks the model's watermarks"
grep -q '^  BMP_T014_wmPreviewBitmap CBitmapCtrl_WatermarkPreview ' <<<"$listing" || fail "no watermark preview"
read -r count _ <<<"$(red empty.png)"
[ "$count" -eq 0 ] || fail "$count red pixels without a watermark"

# Arial Bold of 72 points, as the 92 bytes of the stored font.
font=48000000000000000000000000000000bc020000000000000000000041007200690061006c00
font=$font$(printf '0%.0s' $(seq 1 $((184 - ${#font}))))
"$host" --set wmLogfont="$font" --set wmColor=255 --set wmDensity=100 --set wmAngle=0 \
  --set wmText=Hello --set wmName=Mine >/dev/null || fail "the watermark cannot be set"
"$host" --show-dialog TAB_T014_WatermarkForm -o mark.png >out.txt || { cat out.txt; fail "the tab did not show the mark"; }
grep -q '^Message box "Watermark Added"' out.txt || fail "the unknown mark was not added: $(cat out.txt)"
"$host" --watermarks | grep -q '^  Mine$' || fail "the added mark is not listed: $("$host" --watermarks)"
read -r count left top right bottom width <<<"$(red mark.png)"
[ "$count" -ge 30 ] || fail "only $count red pixels of the mark"
# The preview fills the right half of the tab; the mark lies in it, left and right of its middle.
[ "$left" -gt $((width / 2)) ] || fail "the mark starts at x $left, left of the preview"
middle=$(((left + right) / 2))
[ "$middle" -gt $((width * 6 / 10)) ] && [ "$middle" -lt $((width * 9 / 10)) ] || fail "the mark's middle at x $middle of $width"
echo "the preview shows $count red pixels from ($left, $top) to ($right, $bottom)"
