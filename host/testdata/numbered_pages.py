"""Numbered test pages for the print road and where their markers land on the rendered sheets.

Page N is an A4 metafile pNN.emf with a 24 mm square of the page's own colour at its centre
(pNN.rgb holds the colour). `write(folder)` makes the 32 pages; `markers(pngs, pages)` reads
rendered sheets back: for each sheet, each page whose colour shows on it with the centre of its
pixels as fractions of the sheet's width and height and the pixel count.
"""
import struct
import subprocess


def colour(i):
    # 32 colours far enough apart to tell after rendering.
    levels = (0, 96, 176, 255)
    r, g, b = levels[i % 4], levels[(i // 4) % 4], 0 if i < 16 else 176
    return r, g, b


def write(folder='.'):
    for i in range(32):
        r, g, b = colour(i)
        records = [
            struct.pack('<III', 37, 12, 0x80000008),                        # the null pen
            struct.pack('<IIIIII', 39, 24, 1, 0, r | g << 8 | b << 16, 0),  # a solid brush
            struct.pack('<III', 37, 12, 1),
            struct.pack('<II4i', 43, 24, 930, 1365, 1170, 1605),            # the marker
        ]
        body = b''.join(records)
        eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
        size = 88 + len(body) + len(eof)
        header = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 2099, 2969, 0, 0, 21000, 29700, 0x464D4520,
                             0x10000, size, 2 + len(records), 2, 0, 0, 0, 0, 2100, 2970, 210, 297)
        with open('%s/p%02d.emf' % (folder, i), 'wb') as f:
            f.write(header + body + eof)
        with open('%s/p%02d.rgb' % (folder, i), 'w') as f:
            f.write('%d %d %d\n' % (r, g, b))


def markers(pngs, pages):
    """[{page: (x, y, pixels)}] for each sheet: x and y from 0 to 1, from the top left."""
    wanted = {bytes(colour(i)): i for i in range(pages)}
    sheets = []
    for name in pngs:
        ppm = subprocess.run(['pngtopam', name], capture_output=True, check=True).stdout
        parts = ppm.split(maxsplit=4)
        w, h, data = int(parts[1]), int(parts[2]), parts[4]
        white = b'\xff' * (w * 3)
        sums = {}
        for y in range(h):
            row = data[y * w * 3:(y + 1) * w * 3]
            if row == white:
                continue
            for x in range(w):
                page = wanted.get(row[x * 3:x * 3 + 3])
                if page is None:
                    continue
                s = sums.setdefault(page, [0, 0, 0])
                s[0] += x
                s[1] += y
                s[2] += 1
        sheets.append({k: (sx / n / w, sy / n / h, n) for k, (sx, sy, n) in sums.items() if n >= 4})
    return sheets
