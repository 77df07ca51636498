#!/usr/bin/env python3
"""Writes the SVG sources of two benchmark pages beside this script:

bench_photo.svg  a photograph (a landscape of soft gradients, texture and grain, 720 x 480
                 pixels, as JPEG) over most of an A4 page, with a caption;
bench_mixed.svg  a page of text, shapes and a chart (a 600 x 360 pixel picture of flat colours,
                 bars, grid lines and a smoothed curve, as PNG) as reports and slides have.

The pictures are computed here (deterministic, seeded) and encoded with cjpeg and pnmtopng
(Debian libjpeg-turbo-progs and netpbm); tools/make-page-fixtures.sh then makes each page's
metafile. Run: python3 host/testdata/pages/make_bench_pages.py
"""
import base64
import math
import os
import random
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def ppm(width, height, pixel):
    rows = bytearray()
    for y in range(height):
        for x in range(width):
            rows += bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y))
    return b"P6\n%d %d\n255\n" % (width, height) + bytes(rows)


def encode(data, command):
    with tempfile.NamedTemporaryFile(suffix=".ppm") as source:
        source.write(data)
        source.flush()
        return subprocess.run(command + [source.name], check=True, capture_output=True).stdout


def photo():
    width, height = 720, 480
    rng = random.Random(38)
    waves = [(rng.uniform(0.004, 0.03), rng.uniform(0.004, 0.03), rng.uniform(0, 6.3), rng.uniform(4, 14))
             for _ in range(6)]
    grain = [rng.uniform(-6, 6) for _ in range(width * height)]

    def ridge(x, base, amplitude, phase):
        return base + amplitude * math.sin(x * 0.011 + phase) + amplitude * 0.4 * math.sin(x * 0.037 + 2 * phase)

    def pixel(x, y):
        texture = sum(a * math.sin(fx * x + fy * y + p) for fx, fy, p, a in waves) / 3
        g = grain[y * width + x]
        sun = math.hypot(x - 540, y - 110)
        if y < ridge(x, 250, 30, 0.5):
            # Sky: deep blue at the top to haze at the horizon, a bright sun with its glow.
            t = y / 260
            glow = max(0.0, 1 - sun / 160) ** 2
            r, gr, b = 60 + 140 * t + 180 * glow, 110 + 110 * t + 150 * glow, 200 + 40 * t + 50 * glow
            if sun < 28:
                r, gr, b = 255, 246, 220
        elif y < ridge(x, 330, 18, 2.0):
            # Far hills, bluish.
            t = (y - 230) / 100
            r, gr, b = 90 + 30 * t + texture, 120 + 20 * t + texture, 140 - 10 * t + texture
        else:
            # Meadow: greens and ochres in bands, darker towards the bottom.
            t = (y - 300) / 180
            band = math.sin(x * 0.02 + y * 0.05) * 12
            r, gr, b = 120 - 40 * t + band + 2 * texture, 150 - 50 * t + band + 2 * texture, 50 - 20 * t + texture
        return (r + g, gr + g, b + g)

    return ppm(width, height, pixel)


def chart():
    width, height = 600, 360
    bars = [(70, 120, (220, 30, 40)), (170, 200, (30, 160, 60)), (270, 90, (30, 60, 200)),
            (370, 240, (240, 170, 20)), (470, 160, (120, 50, 160))]

    def pixel(x, y):
        colour = (250, 250, 250)
        if y % 60 == 0 and 40 <= x < 580:
            colour = (200, 200, 200)  # grid lines
        for left, tall, c in bars:
            if left <= x < left + 60 and height - 40 - tall <= y < height - 40:
                colour = c
        # The trend line, smoothed over its edges as a drawing program does (so the picture has
        # more colours than a palette holds).
        curve = height - 60 - 100 * (1 + math.sin(x / 70)) - 40
        cover = max(0.0, min(1.0, 3.0 - abs(y - curve)))
        if cover > 0 and 40 <= x < 580:
            colour = tuple(c + (20 - c) * cover for c in colour)
        if x in (40, 41) and 20 <= y < height - 40 or y in (height - 40, height - 39) and 40 <= x < 580:
            colour = (0, 0, 0)  # axes
        return colour

    return ppm(width, height, pixel)


def data_uri(kind, data):
    return "data:image/%s;base64,%s" % (kind, base64.b64encode(data).decode("ascii"))


def main():
    jpeg = encode(photo(), ["cjpeg", "-quality", "90", "-optimize"])
    png = encode(chart(), ["pnmtopng", "-compression", "9"])
    with open(os.path.join(HERE, "bench_photo.svg"), "w") as out:
        out.write(f'''<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="210mm" height="297mm" viewBox="0 0 210 297">
  <image x="15" y="20" width="180" height="120" preserveAspectRatio="none" xlink:href="{data_uri("jpeg", jpeg)}"/>
  <text x="15" y="152" font-family="DejaVu Sans" font-size="6">Evening over the hills, from the ridge above the meadow</text>
</svg>
''')
    lines = [
        "The quarter closed with orders above the plan.",
        "The chart shows the sales of the five lines",
        "and the trend of the whole, which rose.",
    ]
    text = "\n".join(f'  <text x="20" y="{30 + 8 * i}" font-family="DejaVu Sans" font-size="5.5">{line}</text>'
                     for i, line in enumerate(lines))
    with open(os.path.join(HERE, "bench_mixed.svg"), "w") as out:
        out.write(f'''<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="210mm" height="297mm" viewBox="0 0 210 297">
  <image x="30" y="60" width="150" height="90" preserveAspectRatio="none" image-rendering="optimizeSpeed" xlink:href="{data_uri("png", png)}"/>
  <rect x="15" y="12" width="180" height="8" fill="#1e3cc8"/>
{text}
  <ellipse cx="50" cy="180" rx="25" ry="15" fill="#dc1e28"/>
  <rect x="90" y="165" width="50" height="30" fill="none" stroke="#000000" stroke-width="1.5"/>
  <path d="M 150 195 C 160 160 185 160 195 195 Z" fill="#1ea03c"/>
  <line x1="20" y1="205" x2="190" y2="205" stroke="#000000" stroke-width="0.5" stroke-dasharray="4,2"/>
  <text x="20" y="218" font-family="DejaVu Serif" font-size="6.5">Next quarter: the new line reaches the shops in April.</text>
  <text x="20" y="230" font-family="DejaVu Sans Mono" font-size="7" xml:space="preserve">Region  Q1   Q2   Q3   Q4</text>
  <text x="20" y="239" font-family="DejaVu Sans Mono" font-size="7" xml:space="preserve">North   112  130  151  170</text>
  <text x="20" y="248" font-family="DejaVu Sans Mono" font-size="7" xml:space="preserve">South    98  104  126  149</text>
</svg>
''')


if __name__ == "__main__":
    main()
