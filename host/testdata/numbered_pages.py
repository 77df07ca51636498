"""Numbered test pages for the print road and where their markers land on the rendered sheets.

Page N is an A4 metafile pNN.emf (landscape: lNN.emf) with a 24 mm square of the page's own
colour at its centre (pNN.rgb holds the colour). `write(folder, landscape)` makes the 32 pages,
`write_corners(folder)` a landscape page whose corner markers show its orientation; `markers(pngs, pages)` reads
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


def metafile(path, marks, landscape=False):
    """An A4 metafile (landscape: 297 x 210 mm) with a square of each (colour, left, top) mark,
    24 mm wide, its corner at (left, top) tenths of a millimetre."""
    width, height = (2970, 2100) if landscape else (2100, 2970)
    records = [struct.pack('<III', 37, 12, 0x80000008)]                      # the null pen
    for k, ((r, g, b), left, top) in enumerate(marks):
        records += [
            struct.pack('<IIIIII', 39, 24, 1 + k, 0, r | g << 8 | b << 16, 0),  # a solid brush
            struct.pack('<III', 37, 12, 1 + k),
            struct.pack('<II4i', 43, 24, left, top, left + 240, top + 240),    # the marker
        ]
    body = b''.join(records)
    eof = struct.pack('<IIIII', 14, 20, 0, 0, 20)
    size = 88 + len(body) + len(eof)
    header = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, width - 1, height - 1, 0, 0, width * 10,
                         height * 10, 0x464D4520, 0x10000, size, 2 + len(records), 1 + len(marks), 0, 0, 0, 0,
                         width, height, width // 10, height // 10)
    with open(path, 'wb') as f:
        f.write(header + body + eof)


def write(folder='.', landscape=False):
    """Pages pNN.emf (landscape: lNN.emf, 297 x 210 mm), each with its marker at its centre."""
    for i in range(32):
        r, g, b = colour(i)
        if landscape:
            metafile('%s/l%02d.emf' % (folder, i), [((r, g, b), 1365, 930)], True)
        else:
            metafile('%s/p%02d.emf' % (folder, i), [((r, g, b), 930, 1365)])
        with open('%s/p%02d.rgb' % (folder, i), 'w') as f:
            f.write('%d %d %d\n' % (r, g, b))


def write_corners(folder='.'):
    """corners.emf: a landscape page whose top left corner holds page 0's colour and whose top
    right corner page 1's, each 24 mm square 20 mm in from the two edges: where they land shows
    which way the page lies on the sheet."""
    metafile('%s/corners.emf' % folder, [(colour(0), 200, 200), (colour(1), 2970 - 200 - 240, 200)], True)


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
