#!/usr/bin/env python3
# The device-font page where the device widths put its glyphs.
#   device_font_page.py reference PAGE.svg DATA.dds OUT.svg [WIDER]
#     writes the page with every glyph placed by itself: each line's glyphs follow each other by
#     the widths of the model's device data (1/1000 em), each rounded to a whole pixel at
#     600 dpi as a printer's driver hands them to the engine (and WIDER pixels more, for a
#     page that must not pass for it).
#   device_font_page.py origins PAGE.svg DATA.dds JOB.prn MARGIN_MM
#     checks that every text of the job sets its glyphs at those positions: the first glyph of
#     each line within 2 pixels (600 dpi) of where the page puts it (the page moved by MARGIN_MM
#     up and left, as the office suite writes it), every later glyph within 2 pixels of the
#     line's first glyph plus the rounded widths before it (at the size the job selected).
import re
import struct
import sys
import xml.etree.ElementTree as ET

DPI = 600
ET.register_namespace('', 'http://www.w3.org/2000/svg')


def device_widths(path):
    """The widths of each device font of the data, by the font's page-stream name and by its
    face (the family the page names)."""
    text = open(path).read()
    fonts = {}
    for block in re.finditer(r'^font \d+ \{(.*?)^\}', text, re.S | re.M):
        body = block.group(1)
        second = re.search(r'second-name "([^"]*)"', body)
        face = re.search(r'face "[^"]*" "([^"]*)"', body)
        chars = re.search(r'chars (\d+) (\d+)', body)
        widths = re.search(r'widths ([\d ]+)', body)
        pitch = re.search(r'average (\d+)', body)
        first = int(chars.group(1))
        if widths:
            table = {first + i: int(w) for i, w in enumerate(widths.group(1).split())}
        else:
            table = {c: int(pitch.group(1)) for c in range(first, int(chars.group(2)) + 1)}
        fonts.setdefault(face.group(1), table)
        fonts[second.group(1)] = table
    return fonts


def lines(tree):
    for t in tree.getroot().iter('{http://www.w3.org/2000/svg}text'):
        yield t, float(t.get('x')), float(t.get('y')), t.get('font-family'), float(t.get('font-size')), t.text


def advances(widths, size_mm, text):
    em = size_mm * DPI / 25.4
    return [int(widths[ord(c)] * em / 1000 + 0.5) for c in text]


def reference(svg, dds, out, wider=0):
    fonts = device_widths(dds)
    tree = ET.parse(svg)
    root = tree.getroot()
    for t, x, y, family, size, text in list(lines(tree)):
        # One text a glyph (the SVG renderer places a text by its first position only), and no
        # kerning between them.
        pen = 0
        for c, a in zip(text, advances(fonts[family], size, text)):
            glyph = ET.SubElement(root, t.tag, dict(t.attrib))
            glyph.set('x', '%.4f' % (x + pen * 25.4 / DPI))
            glyph.set('style', 'font-kerning:none')
            glyph.text = c
            pen += a + wider
        root.remove(t)
    tree.write(out)


def texts(job):
    """The Text operators of a PCL XL job: (font name, em in pixels, origin, text, x spacing)."""
    d = open(job, 'rb').read()
    at = d.index(b'\n', d.index(b') HP-PCL XL')) + 1
    scalar = {0xC0: ('B', 1), 0xC1: ('H', 2), 0xC2: ('I', 4), 0xC3: ('h', 2), 0xC4: ('i', 4), 0xC5: ('f', 4)}
    stack, attrs, font, cursor, found = [], {}, None, None, []
    while at < len(d):
        t = d[at]
        at += 1
        if t in scalar:
            f, n = scalar[t]
            stack.append(struct.unpack_from('<' + f, d, at)[0])
            at += n
        elif 0xD0 <= t <= 0xD5 or 0xE0 <= t <= 0xE5:
            f, n = scalar[0xC0 + (t & 0x0F)]
            k = 2 if t < 0xE0 else 4
            stack.append(struct.unpack_from('<' + f * k, d, at))
            at += k * n
        elif 0xC8 <= t <= 0xCD:
            f, n = scalar[0xC0 + (t - 0xC8)]
            lf, ln = scalar[d[at]]
            count = struct.unpack_from('<' + lf, d, at + 1)[0]
            at += 1 + ln
            stack.append(list(struct.unpack_from('<' + f * count, d, at)))
            at += n * count
        elif t == 0xF8:
            attrs[d[at]] = stack.pop() if stack else None
            at += 1
        elif t == 0xFA:
            at += 4 + struct.unpack_from('<I', d, at)[0]
        elif t == 0xFB:
            at += 1 + d[at]
        elif t == 0x1B:
            break
        elif t not in (0x00, 0x09, 0x0A, 0x0D, 0x20):
            if t == 0x6F:
                font, em = bytes(attrs[168]).decode('latin-1'), attrs[166]
            elif t == 0x6B:
                cursor = attrs[76]
            elif t == 0x75:
                origin = attrs[42]
            elif t == 0xA8:
                found.append((font, em, (cursor[0] + origin[0], cursor[1] + origin[1]),
                              ''.join(map(chr, attrs[171])), attrs.get(175, [])))
            stack, attrs = [], {}
    return found


def origins(svg, dds, job, margin):
    fonts = device_widths(dds)
    got = texts(job)
    want = list(lines(ET.parse(svg)))
    assert len(got) == len(want), 'the job sets %d texts, the page has %d' % (len(got), len(want))
    for (font, em, start, text, spacing), (_, x, y, family, size, wanted) in zip(got, want):
        assert text == wanted, (text, wanted)
        # The job's size is the page's (within the metafile's rounding of logical units).
        assert abs(em - size * DPI / 25.4) <= 0.001 * em, (text, em, size)
        assert fonts[font] is fonts[family], 'the line %r is set in %r' % (text, font)
        first = ((x - margin) * DPI / 25.4, (y - margin) * DPI / 25.4)
        assert abs(start[0] - first[0]) <= 2 and abs(start[1] - first[1]) <= 2, (text, start, first)
        pen, at = 0, 0
        for i, a in enumerate(advances(fonts[family], em * 25.4 / DPI, text)):
            assert abs(at - pen) <= 2, 'glyph %d of %r at %d, its widths put it at %d' % (i, text, at, pen)
            pen += a
            at += spacing[i] if spacing else 0
    print('origins: %d lines' % len(got))


if __name__ == '__main__':
    if sys.argv[1] == 'reference':
        reference(*sys.argv[2:5], *map(int, sys.argv[5:6]))
    else:
        origins(*sys.argv[2:5], float(sys.argv[5]))
