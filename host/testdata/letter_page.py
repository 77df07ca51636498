#!/usr/bin/env python3
# Checks a job of the letter page.
#   letter_page.py PAGE.svg JOB.prn MARGIN_MM
# - Its fonts go without metrics: no ReadFontHeader data holds an "hmtx" or "hhea" table, and
#   every ReadChar of a TrueType glyph is class 1 (with the glyph's bearing and advance).
# - Every glyph stands where the page puts it: the page gives each glyph its own x
#   (make_letter_page.py); the job's Text operators, in their order, set the page's glyphs in
#   theirs, each at its line's origin plus the advances before it. A glyph must stand within 4
#   pixels (600 dpi, a sixth of a millimetre) of where the page puts it, moved by MARGIN_MM up
#   and left as the office suite writes the page (whose page lies up to 3 pixels off the SVG's
#   towards its foot); a glyph whose advance were wrong lands a letter's width away.
import struct
import sys
import xml.etree.ElementTree as ET

from device_font_page import DPI, texts


def data_blocks(job):
    """(operator, data) of each operator that an embedded data block follows."""
    d = open(job, 'rb').read()
    at = d.index(b'\n', d.index(b') HP-PCL XL')) + 1
    sizes = {0xC0: 1, 0xC1: 2, 0xC2: 4, 0xC3: 2, 0xC4: 4, 0xC5: 4}
    while at < len(d):
        t = d[at]
        at += 1
        if t in sizes:
            at += sizes[t]
        elif 0xD0 <= t <= 0xD5:
            at += 2 * sizes[0xC0 + (t & 0x0F)]
        elif 0xE0 <= t <= 0xE5:
            at += 4 * sizes[0xC0 + (t & 0x0F)]
        elif 0xC8 <= t <= 0xCD:
            length = d[at + 1] if d[at] == 0xC0 else struct.unpack_from('<H', d, at + 1)[0]
            at += 1 + sizes[d[at]] + length * sizes[0xC0 + (t - 0xC8)]
        elif t == 0xF8:
            at += 1
        elif t == 0xF9:
            at += 2
        elif t in (0xFA, 0xFB):
            at += (4 + struct.unpack_from('<I', d, at)[0]) if t == 0xFA else 1 + d[at]
        elif t == 0x1B:
            break
        elif t not in (0x00, 0x09, 0x0A, 0x0D, 0x20) and at < len(d) and d[at] in (0xFA, 0xFB):
            size, head = (struct.unpack_from('<I', d, at + 1)[0], 5) if d[at] == 0xFA else (d[at + 1], 2)
            yield t, d[at + head:at + head + size]
            at += head + size


def without_metrics(job):
    headers = chars = 0
    for op, data in data_blocks(job):
        if op == 0x50:
            headers += 1
            assert b'hmtx' not in data and b'hhea' not in data, 'a font header carries metrics'
        elif op == 0x53 and data[:1] == b'\x01':
            chars += 1
            assert data[1] == 1, 'a class-%d character' % data[1]
    assert headers and chars, 'the job downloads no TrueType font'
    return headers, chars


def page_glyphs(svg, margin):
    for t in ET.parse(svg).getroot().iter('{http://www.w3.org/2000/svg}text'):
        y = (float(t.get('y')) - margin) * DPI / 25.4
        for x, c in zip(t.get('x').split(), t.text):
            yield c, ((float(x) - margin) * DPI / 25.4, y)


def job_glyphs(job):
    for font, em, start, codes, spacing in texts(job):
        pen = start[0]
        for i in range(len(codes)):
            yield font, (pen, start[1])
            pen += spacing[i] if spacing else 0


def main(svg, job, margin):
    headers, chars = without_metrics(job)
    want = list(page_glyphs(svg, float(margin)))
    got = list(job_glyphs(job))
    assert len(got) == len(want), 'the job sets %d glyphs, the page has %d' % (len(got), len(want))
    for i, ((char, (x, y)), (font, (gx, gy))) in enumerate(zip(want, got)):
        assert abs(gx - x) <= 4 and abs(gy - y) <= 4, \
            'glyph %d (%r, %s) at (%d, %d), the page puts it at (%.1f, %.1f)' % (i, char, font, gx, gy, x, y)
    print('letter: %d font headers without metrics, %d class-1 characters, %d glyphs in place'
          % (headers, chars, len(got)))


if __name__ == '__main__':
    main(*sys.argv[1:4])
