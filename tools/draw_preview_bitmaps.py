#!/usr/bin/env python3
"""Draws the finishing preview's bitmaps of the sample printer's layout library.

The quick setup tab's picture of the sheet is put together from layers of the layout library,
each drawn at an offset of the picture that the preview's tables give: the background pattern,
the sheet, the pages laid on it (N-up, their order, turned or rotated), their colour marks, the
two-sided edge, the binding side, staples and punch holes, the poster and booklet layouts, and
the column of icons at the left. Magenta (255, 0, 255) is transparent in every layer.

Every bitmap is drawn here for the whole of its table, so that each setting of the sample has
its picture: a table row's id, the offset it is drawn at and what it shows all follow from the
row's index, as the preview computes it. The pictures share one geometry: the portrait sheet
lies at (95, 15) and is 80 x 103 pixels, the landscape sheet at (87, 27), 104 x 80; pages are
laid in the sheet's page area, 9 pixels inside it. The bitmaps are 4-bit BMP files written to
models/aurora_c4530/preview/ with the resource script preview.rc that names them, which
AURLAY.rc includes. Run it again after changing a drawing here:

    python3 tools/draw_preview_bitmaps.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "models", "aurora_c4530", "preview")

# The 16 colours of every bitmap, by index.
PALETTE = [
    (255, 0, 255),    # 0 transparent
    (255, 255, 255),  # 1 white
    (0, 0, 0),        # 2 black
    (64, 64, 64),     # 3 dark
    (128, 128, 128),  # 4 grey
    (224, 224, 224),  # 5 light
    (236, 236, 236),  # 6 pattern
    (0, 90, 200),     # 7 blue
    (0, 140, 60),     # 8 green
    (230, 140, 0),    # 9 orange
    (200, 40, 40),    # 10 red
    (192, 192, 192),  # 11 silver
    (170, 200, 240),  # 12 pale blue
    (96, 96, 96),     # 13 staple
    (160, 160, 160),  # 14 shadow
    (250, 250, 250),  # 15 paper
]
CLEAR, WHITE, BLACK, DARK, GREY, LIGHT, PATTERN, BLUE, GREEN, ORANGE, RED, SILVER, PALE, STEEL, SHADOW, PAPER = range(16)

# The sheets and their page areas: (x, y, width, height) in the picture, portrait (0) and
# landscape (1).
SHEET = {0: (95, 15, 80, 103), 1: (87, 27, 104, 80)}
AREA = {0: (104, 24, 62, 85), 1: (96, 36, 86, 62)}


class Image:
    def __init__(self, width, height, colour=CLEAR):
        self.w, self.h = width, height
        self.px = [[colour] * width for _ in range(height)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill(self, x0, y0, x1, y1, c):
        for y in range(max(y0, 0), min(y1, self.h)):
            row = self.px[y]
            for x in range(max(x0, 0), min(x1, self.w)):
                row[x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.fill(x0, y0, x1, y0 + 1, c)
        self.fill(x0, y1 - 1, x1, y1, c)
        self.fill(x0, y0, x0 + 1, y1, c)
        self.fill(x1 - 1, y0, x1, y1, c)

    def disc(self, cx, cy, r, c):
        for y in range(-r, r + 1):
            for x in range(-r, r + 1):
                if x * x + y * y <= r * r + r // 2:
                    self.put(cx + x, cy + y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(steps + 1):
            self.put(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, c)

    def cut(self, x0, y0, x1=None, y1=None):
        """The part from (x0, y0) to (x1, y1) (the far edges by default), transparent outside."""
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        out = Image(max(x1 - x0, 1), max(y1 - y0, 1))
        for y in range(out.h):
            for x in range(out.w):
                if 0 <= x0 + x < self.w and 0 <= y0 + y < self.h:
                    out.px[y][x] = self.px[y0 + y][x0 + x]
        return out


DIGITS = ["111101101101111", "010110010010111", "111001111100111", "111001111001111", "101101111001001",
          "111100111001111", "111100111101111", "111001001010010", "111101111101111", "111101111001111"]


def number(img, cx, cy, n, c):
    """A number in 3 x 5 digits centred at (cx, cy)."""
    text = str(n)
    left = cx - (len(text) * 4 - 1) // 2
    for i, ch in enumerate(text):
        glyph = DIGITS[int(ch)]
        for j, bit in enumerate(glyph):
            if bit == "1":
                img.put(left + i * 4 + j % 3, cy - 2 + j // 3, c)


def write_bmp(name, img):
    """A 4-bit BMP file of the palette above."""
    stride = ((img.w + 1) // 2 + 3) & ~3
    data = bytearray()
    for row in reversed(img.px):
        line = bytearray(stride)
        for x, c in enumerate(row):
            line[x // 2] |= c << (0 if x % 2 else 4)
        data += line
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 4, 0, len(data), 2835, 2835, 16, 0)
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(header + info + table + data)


BITMAPS = {}  # id -> (file name, image)


def keep(bitmap_id, img):
    if bitmap_id and bitmap_id not in BITMAPS:
        BITMAPS[bitmap_id] = ("%d.bmp" % bitmap_id, img)


# --- pages --------------------------------------------------------------------------------------

def grid(n, landscape):
    """Columns and rows of n pages on a sheet."""
    wide = {1: (1, 1), 2: (2, 1), 4: (2, 2), 8: (4, 2), 9: (3, 3), 16: (4, 4), 32: (8, 4)}[n]
    cols, rows = wide
    if not landscape and n in (2, 8, 32):
        cols, rows = rows, cols
    return cols, rows


def cells(n, landscape):
    """The cells of the pages in the page area (area coordinates), row by row."""
    _, _, w, h = AREA[landscape]
    cols, rows = grid(n, landscape)
    gap = 2 if n <= 4 else 1
    cw, ch = (w - gap * (cols - 1)) // cols, (h - gap * (rows - 1)) // rows
    return [[(c * (cw + gap), r * (ch + gap), c * (cw + gap) + cw, r * (ch + gap) + ch) for c in range(cols)]
            for r in range(rows)]


def order(n, landscape, kind):
    """The cells in reading order: kind 0 across then down, 1 down then across, 2 across from the
    right, 3 down from the right."""
    table = cells(n, landscape)
    rows, cols = len(table), len(table[0])
    if kind == 0:
        return [table[r][c] for r in range(rows) for c in range(cols)]
    if kind == 1:
        return [table[r][c] for c in range(cols) for r in range(rows)]
    if kind == 2:
        return [table[r][c] for r in range(rows) for c in reversed(range(cols))]
    return [table[r][c] for c in reversed(range(cols)) for r in range(rows)]


def heading(cell, turned, rotated):
    """The heading band of a page: at its top, turned a quarter to the right, a half at the
    bottom."""
    x0, y0, x1, y1 = cell
    t = max(2, min(x1 - x0, y1 - y0) // 8)
    side = (1 if turned else 0) + (2 if rotated else 0)  # top, right, bottom, left
    if side == 0:
        return (x0 + 1, y0 + 1, x1 - 1, y0 + 1 + t)
    if side == 1:
        return (x1 - 1 - t, y0 + 1, x1 - 1, y1 - 1)
    if side == 2:
        return (x0 + 1, y1 - 1 - t, x1 - 1, y1 - 1)
    return (x0 + 1, y0 + 1, x0 + 1 + t, y1 - 1)


def page_area(landscape):
    _, _, w, h = AREA[landscape]
    return Image(w, h)


def draw_pages(landscape, n, kind, turned, rotated, numbered=True):
    """The page image: n pages on the sheet in their order, each with its heading band in grey
    (the colour marks lay blue over it) and lines of text across or along it."""
    img = page_area(landscape)
    for k, cell in enumerate(order(n, landscape, kind)):
        x0, y0, x1, y1 = cell
        img.fill(x0, y0, x1, y1, PAPER)
        img.frame(x0, y0, x1, y1, DARK)
        hx0, hy0, hx1, hy1 = heading(cell, turned, rotated)
        img.fill(hx0, hy0, hx1, hy1, GREY)
        across = not turned
        if across:
            start = hy1 + 2 if not rotated else y0 + 3
            stop = y1 - 2 if not rotated else hy0 - 1
            for y in range(start, stop, 3):
                img.fill(x0 + 3, y, x1 - 3 - (y * 7) % 5, y + 1, GREY)
        else:
            start = x0 + 3 if not rotated else hx1 + 2
            stop = hx0 - 1 if not rotated else x1 - 2
            for x in range(start, stop, 3):
                img.fill(x, y0 + 3, x + 1, y1 - 3 - (x * 7) % 5, GREY)
        if numbered and n > 1 and x1 - x0 >= 4 * len(str(k + 1)) + 2 and y1 - y0 >= 8:
            cx, cy = (x0 + x1) // 2, (y0 + y1) // 2
            img.fill(cx - 2 * len(str(k + 1)) - 1, cy - 3, cx + 2 * len(str(k + 1)) + 1, cy + 4, PAPER)
            number(img, cx, cy, k + 1, BLACK)
    return img


def draw_marks(landscape, n, kind, turned, rotated):
    """The colour marks of the pages: their heading bands in blue."""
    img = page_area(landscape)
    for cell in order(n, landscape, kind):
        hx0, hy0, hx1, hy1 = heading(cell, turned, rotated)
        img.fill(hx0, hy0, hx1, hy1, BLUE)
    return img


def draw_numbers(landscape, n, kind):
    """The numbers of the pages alone, in their order."""
    img = page_area(landscape)
    for k, (x0, y0, x1, y1) in enumerate(order(n, landscape, kind)):
        number(img, (x0 + x1) // 2, (y0 + y1) // 2, k + 1, BLACK)
    return img


def at(img, landscape, x, y):
    """A page-area image cut to be drawn at (x, y) of the picture: what lies before the offset
    is left out, so that every part stays where the page area puts it."""
    ax, ay, _, _ = AREA[landscape]
    return img.cut(x - ax, y - ay)


def normal_group():
    # Step 1: the sheets, with a shadow at the right and the bottom.
    for landscape in (0, 1):
        _, _, w, h = SHEET[landscape]
        img = Image(w + 3, h + 3)
        img.fill(3, 3, w + 3, h + 3, SHADOW)
        img.fill(0, 0, w, h, WHITE)
        img.frame(0, 0, w, h, DARK)
        keep(23301 + landscape, img)

    # Step 2: the pages; step 3: their colour marks; step 4: the numbers of 32 pages.
    for o in (0, 1):
        for r in (0, 1):
            keep(23303 + o * 2 + r, draw_pages(o, 1, 0, False, r))
    frames = [(96, 36), (96, 90), (130, 36), (96, 36), (104, 24), (104, 58), (104, 24), (158, 24),
              (104, 24), (104, 60), (104, 24), (128, 24), (96, 36), (96, 60), (132, 36), (96, 36),
              (96, 36), (96, 60), (112, 36), (96, 36), (104, 24), (104, 40), (104, 24), (128, 24),
              (104, 24), (104, 40), (104, 24), (114, 24), (96, 36), (96, 46), (112, 36), (96, 36),
              (96, 36), (96, 41), (103, 36), (96, 36), (104, 24), (104, 31), (104, 24), (109, 24),
              (104, 24), (104, 47), (104, 24), (119, 24), (96, 36), (96, 51), (119, 36), (96, 36)]
    one_up_frames = [(104, 24), (104, 101), (96, 36), (96, 89)]
    for o in (0, 1):
        for r in (0, 1):
            x, y = one_up_frames[o * 2 + r]
            keep(23427 + o * 2 + r, at(draw_marks(o, 1, 0, False, r), o, x, y))
    turns = {2: True, 4: False, 8: True, 9: False, 16: False, 32: True}
    for o in (0, 1):
        for i in (0, 1):
            for n_ in (0, 1):
                for r in (0, 1):
                    keep(23307 + ((o * 2 + i) * 2 + n_) * 2 + r, draw_pages(1 - o, 2, 2 * i, n_, r))
    for g, n in enumerate((4, 8, 16)):
        for o in (0, 1):
            sheet = 1 - o if turns[n] else o
            for i in range(4):
                for n_ in (0, 1):
                    for r in (0, 1):
                        row = (((g * 2 + o) * 4 + i) * 2 + n_) * 2 + r
                        keep(23323 + row, draw_pages(sheet, n, i, n_, r))
    for o in (0, 1):
        for i in range(4):
            for n_ in (0, 1):
                for r in (0, 1):
                    keep(26181 + ((o * 4 + i) * 2 + n_) * 2 + r, draw_pages(o, 9, i, n_, r))
                    keep(23471 + ((o * 4 + i) * 2 + n_) * 2 + r, draw_numbers(1 - o, 32, i))
        for n_ in (0, 1):
            for r in (0, 1):
                keep(23419 + (o * 2 + n_) * 2 + r, draw_pages(1 - o, 32, 0, n_, r, numbered=False))
    for f, n in enumerate((2, 4, 8, 16, 32, 9)):
        for o in (0, 1):
            sheet = 1 - o if turns[n] else o
            for n_ in (0, 1):
                for r in (0, 1):
                    row = ((f * 2 + o) * 2 + n_) * 2 + r
                    bitmap = 23431 + row if f < 5 else 26213 + (row - 40)
                    x, y = frames[row]
                    keep(bitmap, at(draw_marks(sheet, n, 0, n_, r), sheet, x, y))

    duplex_group(turns)
    staples()
    punches()


# --- two-sided printing -------------------------------------------------------------------------

EDGE = {(0, 0, 0): (140, 7), (0, 0, 1): (107, 7), (0, 1, 0): (79, 72), (0, 1, 1): (79, 39),
        (1, 0, 0): (87, 88), (1, 0, 1): (87, 23), (1, 1, 0): (160, 19), (1, 1, 1): (95, 19)}


def flip_arrow(across, head):
    """The turn of a two-sided sheet: an arc with its arrow head, across the top of the sheet or
    down its side; the head alone (in blue) for the colour marks."""
    img = Image(28, 8) if across else Image(8, 28)
    for i in range(24):
        bend = 3 - abs(i - 12) * 3 // 12
        if not head:
            if across:
                img.put(i, 5 - bend, DARK)
                img.put(i, 6 - bend, DARK)
            else:
                img.put(5 - bend, i, DARK)
                img.put(6 - bend, i, DARK)
    for d in range(4):
        if across:
            img.fill(23 - d, 5 - 3 + d - 1, 24 - d, 5 + 3 - d, BLUE if head else DARK)
            img.fill(24 + d // 2, 3, 25 + d // 2, 7, BLUE if head else DARK)
        else:
            img.fill(5 - 3 + d - 1, 23 - d, 5 + 3 - d, 24 - d, BLUE if head else DARK)
            img.fill(3, 24 + d // 2, 7, 25 + d // 2, BLUE if head else DARK)
    return img


def sheet_of(multiple, o):
    return 1 - o if multiple in (2, 8, 32) else o


def duplex_group(turns):
    # Step 5: the edge the sheet turns on, for one page a sheet and for each number of pages.
    for x in (0, 1):
        for o in (0, 1):
            for d in (0, 1):
                for r in (0, 1):
                    row = ((x * 2 + o) * 2 + d) * 2 + r
                    across = (x == 0) == (o == 0)
                    keep(23591 + (row - 8) if x else 23503 + row, flip_arrow(across, False))
    pages_of = {0: 2, 1: 4, 2: 8, 3: 16, 4: 32}
    for x in (0, 1):
        for h5 in range(5):
            for o in (0, 1):
                sheet = sheet_of(pages_of[h5], o)
                across = (x == 0) == (sheet == 0)
                for d in (0, 1):
                    for n_ in (0, 1):
                        for r in (0, 1):
                            h = x * 5 + h5
                            row = (((h * 2 + o) * 2 + d) * 2 + n_) * 2 + r
                            keep(23599 + (row - 80) if x else 23511 + row, flip_arrow(across, False))
                            marked = (row // 4) * 2 + row % 2
                            if n_ == 0:
                                keep(23691 + marked, flip_arrow(across, True))
    # Nine pages keep the document's sheet: a row's O is its sheet.
    for x in (0, 1):
        for within in range(16):
            o = within // 8
            keep(26237 + within if x else 26221 + within, flip_arrow((x == 0) == (o == 0), False))
        for within in range(8):
            o = within // 4
            keep(26253 + x * 8 + within, flip_arrow((x == 0) == (o == 0), True))
    # Step 6 for one page a sheet: the back of the sheet, a turned-down corner in blue.
    one_up_marks = {23679: "tr", 23680: "br", 23681: "tl", 23682: "bl", 23683: "bl", 23684: "bl",
                    23685: "tl", 23686: "tl", 23687: "tr", 23688: "tr", 23689: "tl", 23690: "tl"}
    for bitmap, corner in one_up_marks.items():
        img = Image(10, 10)
        for y in range(10):
            for x in range(10):
                inside = x + y < 10 if corner == "tl" else (9 - x) + y < 10 if corner == "tr" else \
                    x + (9 - y) < 10 if corner == "bl" else (9 - x) + (9 - y) < 10
                if inside:
                    img.put(x, y, PALE if (x + y) % 3 else BLUE)
        keep(bitmap, img)
    # Step 7: the binding side, a bar of rings along the edge the pages are bound on.
    binding = [(156, 7), (95, 7), (79, 88), (79, 27), (87, 104), (87, 15), (176, 19), (87, 19)]
    for row in range(8):
        x, l, d = row // 4, (row // 2) % 2, row % 2
        across = (x == 0) == (l == 0)
        img = Image(12, 6) if across else Image(6, 12)
        for k in range(3):
            if across:
                img.disc(2 + 4 * k, 3, 1, STEEL)
            else:
                img.disc(3, 2 + 4 * k, 1, STEEL)
        keep(23796 + row, img)


# --- staples and punch holes --------------------------------------------------------------------

def staple_bar(img, x, y, along_x, length=10):
    if along_x:
        img.fill(x, y, x + length, y + 2, STEEL)
        img.fill(x, y + 2, x + length, y + 3, SILVER)
    else:
        img.fill(x, y, x + 2, y + length, STEEL)
        img.fill(x + 2, y, x + 3, y + length, SILVER)


def staple_corner(direction):
    """One staple across a corner: "/" for the top left and bottom right, "\\" for the others."""
    img = Image(10, 10)
    for i in range(8):
        y = 8 - i if direction == "/" else i + 1
        img.put(i + 1, y, STEEL)
        img.put(i + 1, y + 1 if direction == "/" else y - 1, STEEL)
    return img


def staple_edge(along_x, span, at=0, count=2):
    """Staples along an edge: `count` of them over `span` pixels, `at` pixels into the bitmap."""
    length = 10
    img = Image(span if along_x else 10, 10 if along_x else span)
    for k in range(count):
        pos = k * (span - length) // max(count - 1, 1)
        if along_x:
            staple_bar(img, pos, at, True)
        else:
            staple_bar(img, at, pos, False)
    return img


def staples():
    keep(23804, staple_edge(False, 60))               # left edge, portrait sheet
    keep(23805, staple_edge(False, 47))               # landscape
    keep(23806, staple_corner("/"))                   # top left corner
    keep(23807, staple_edge(True, 48))                # top edge, portrait
    keep(23808, staple_edge(True, 64))                # landscape
    keep(23809, staple_corner("\\"))                  # top right corner
    keep(23810, staple_edge(False, 60, at=7))         # right edge, portrait
    keep(23811, staple_edge(False, 47, at=7))         # landscape
    keep(23812, staple_corner("/"))                   # bottom right corner
    keep(23813, staple_edge(True, 48, at=6))          # bottom edge, portrait
    keep(23814, staple_edge(True, 64, at=7))          # landscape
    keep(23815, staple_corner("\\"))                  # bottom left corner
    keep(23816, staple_edge(True, 50, at=3))          # along the fold of a folded portrait sheet
    keep(23817, staple_edge(False, 50, at=5))         # of a landscape sheet
    keep(23818, staple_edge(False, 60, count=3))      # three along the left edge
    keep(23819, staple_edge(True, 64, count=3))       # the top of a landscape sheet
    keep(23820, staple_edge(False, 60, at=7, count=3))
    keep(23821, staple_edge(True, 64, at=7, count=3))


def holes(along_x, span, count):
    img = Image(span if along_x else 7, 7 if along_x else span)
    for k in range(count):
        pos = 3 + k * (span - 7) // max(count - 1, 1)
        if along_x:
            img.disc(pos, 3, 3, GREY)
            img.disc(pos, 3, 1, DARK)
        else:
            img.disc(3, pos, 3, GREY)
            img.disc(3, pos, 1, DARK)
    return img


def punches():
    # Rows [side (left, top), holes (2, 4, 3), sheet]; the right and bottom holes reuse them.
    spans = {(0, 0): 32, (0, 1): 26, (1, 0): 27, (1, 1): 34}
    long_spans = {(0, 0): 82, (0, 1): 60, (1, 0): 60, (1, 1): 84}
    row = 0
    for side in (0, 1):
        for kind, count in ((0, 2), (1, 4), (2, 3)):
            for l in (0, 1):
                span = spans[(side, l)] if count == 2 else long_spans[(side, l)]
                keep(23822 + row, holes(side == 1, span, count))
                row += 1


# --- posters ------------------------------------------------------------------------------------

def poster_sheet(o, tiles, colour, rotated, strip=None):
    """A poster: one large page across a sheet cut into tiles (rows, columns), the cuts dashed."""
    w, h = (84, 107) if o == 0 else (108, 84)
    img = Image(w, h)
    if strip is None:
        img.fill(0, 0, w - 3, h - 3, WHITE)
        img.fill(3, h - 3, w, h, SHADOW)
        img.fill(w - 3, 3, w, h, SHADOW)
        img.frame(0, 0, w - 3, h - 3, DARK)
        big = (8, 8, w - 11, h - 11)
        band = heading(big, False, rotated)
        img.fill(*band, BLUE if colour else GREY)
        x0, y0, x1, y1 = big
        for y in range(y0 + 10, y1 - 3, 6):
            if not (band[1] <= y < band[3]):
                img.fill(x0 + 3, y, x1 - 3, y + 2, GREY)
        rows, cols = tiles
    else:
        rows, cols = 1, strip
    for c in range(1, cols):
        x = c * (w - 3) // cols
        for y in range(0, h - 3, 4):
            img.fill(x, y, x + 1, y + 2, RED)
    for r in range(1, rows):
        y = r * (h - 3) // rows
        for x in range(0, w - 3, 4):
            img.fill(x, y, x + 2, y + 1, RED)
    return img


def poster_group():
    tiles = {0: (1, 2), 1: (2, 2), 2: (3, 3), 3: (4, 4)}
    for c in (0, 1):
        for o in (0, 1):
            for m in range(4):
                for r in (0, 1):
                    keep(23990 + ((c * 2 + o) * 4 + m) * 2 + r, poster_sheet(o, tiles[m], c, r))
    for o in (0, 1):
        for t in (0, 1):
            keep(24022 + o * 2 + t, poster_sheet(o, None, 0, 0, strip=3 + t))
        for m in range(4):
            w, h = (82, 105) if o == 0 else (106, 82)
            img = Image(w, h)
            rows, cols = tiles[m]
            for cx in range(cols + 1):
                x = min(cx * (w - 1) // cols, w - 1)
                for cy in range(rows + 1):
                    y = min(cy * (h - 1) // rows, h - 1)
                    img.fill(x - 3, y, x + 4, y + 1, BLACK)
                    img.fill(x, y - 3, x + 1, y + 4, BLACK)
            keep(24026 + o * 4 + m, img)


# --- booklets -----------------------------------------------------------------------------------

BOOK = {0: (70, 100), 1: (100, 70)}  # the folded booklet, upright (S 0) or lying (S 1)


def booklet_sheet(s, b, nup):
    """A folded booklet seen from the front: two leaves behind the cover, the spine at the
    binding edge (left or top; right or bottom with B 1)."""
    w, h = BOOK[s]
    img = Image(w + 4, h + 4)
    for k in (2, 1):
        img.fill(k * 2, k * 2, w + k * 2 - 4, h + k * 2 - 4, LIGHT)
        img.frame(k * 2, k * 2, w + k * 2 - 4, h + k * 2 - 4, GREY)
    img.fill(0, 0, w - 4, h - 4, WHITE)
    img.frame(0, 0, w - 4, h - 4, DARK)
    spine = {(0, 0): (0, 0, 3, h - 4), (0, 1): (w - 7, 0, w - 4, h - 4), (1, 0): (0, 0, w - 4, 3),
             (1, 1): (0, h - 7, w - 4, h - 4)}[(s, b)]
    img.fill(*spine, ORANGE if nup else STEEL)
    return img


def booklet_page(s, pages, kind, rotated, marks=False):
    """The cover's page image: one page, or the N pages laid on it, in their order."""
    w, h = BOOK[s]
    area = Image(w - 16, h - 16)
    landscape = 1 if w > h else 0
    cols, rows = grid(pages, landscape) if pages > 1 else (1, 1)
    cw, ch = (area.w - (cols - 1)) // cols, (area.h - (rows - 1)) // rows
    table = [[(c * (cw + 1), r * (ch + 1), c * (cw + 1) + cw, r * (ch + 1) + ch) for c in range(cols)]
             for r in range(rows)]
    seq = [table[r][cc] for r in range(rows) for cc in range(cols)]
    if kind == 1:
        seq = [table[r][cc] for cc in range(cols) for r in range(rows)]
    elif kind == 2:
        seq = [table[r][cc] for r in range(rows) for cc in reversed(range(cols))]
    elif kind == 3:
        seq = [table[r][cc] for cc in reversed(range(cols)) for r in range(rows)]
    for k, cell in enumerate(seq):
        band = heading(cell, False, rotated)
        if marks:
            area.fill(*band, BLUE)
            continue
        x0, y0, x1, y1 = cell
        area.fill(x0, y0, x1, y1, PAPER)
        area.frame(x0, y0, x1, y1, DARK)
        area.fill(*band, GREY)
        if pages > 1:
            number(area, (x0 + x1) // 2, (y0 + y1) // 2, k + 1, BLACK)
    return area


def booklet_group():
    for v in (0, 1):
        for s in (0, 1):
            for b in (0, 1):
                keep(23842 + v * 4 + s * 2 + b, booklet_sheet(s, b, v))
    # Pages and their colour marks, rows [W/4, K, B, R]: W the pages a side of a KVL booklet.
    pages_of_w = {0: 1, 1: 2, 2: 4, 3: 8}
    for w in range(4):
        for k in (0, 1):
            for b in (0, 1):
                for r in (0, 1):
                    row = ((w * 2 + k) * 2 + b) * 2 + r
                    if row < 8:
                        if row % 2:
                            keep(23850 + row // 2, booklet_page(k, 1, 0, r))
                    else:
                        keep(23854 + (row - 8), booklet_page(k, pages_of_w[w], 0, r))
                    keep(23958 + row, booklet_page(k, pages_of_w[w], 0, r, marks=True))
    # The N-up booklet pages of a KVL printer, [K, B, I, R].
    for k in (0, 1):
        for b in (0, 1):
            for i in (0, 1):
                for r in (0, 1):
                    keep(23878 + ((k * 2 + b) * 2 + i) * 2 + r, booklet_page(k, 2, 2 * i, r))
            for i in range(4):
                for r in (0, 1):
                    row = ((k * 2 + b) * 4 + i) * 2 + r
                    keep(23894 + row, booklet_page(k, 4, i, r))
                    keep(23926 + row, booklet_page(k, 8, i, r))
    # The subset marks and the fold staples.
    for bitmap in range(23834, 23838):
        img = Image(12, 12)
        img.fill(2, 2, 10, 10, GREEN)
        img.frame(2, 2, 10, 10, DARK)
        keep(bitmap, img)
    keep(23838, staple_edge(False, 40, at=2))
    keep(23839, staple_edge(False, 40, at=2))
    keep(23840, staple_edge(True, 40, at=2))
    keep(23841, staple_edge(True, 40, at=2))


def perfect_binding():
    for bitmap, lying in ((28415, 0), (28700, 0), (28416, 0), (28701, 0), (28417, 1), (28702, 1)):
        w, h = (80, 103) if not lying else (104, 80)
        img = Image(w, h)
        img.fill(0, 0, w, h, WHITE)
        img.frame(0, 0, w, h, DARK)
        cover = bitmap >= 28700
        spine = (0, 0, 6, h) if not lying else (0, 0, w, 6)
        img.fill(*spine, ORANGE if cover else STEEL)
        keep(bitmap, img)


# --- the icons at the left ----------------------------------------------------------------------

def tile():
    img = Image(32, 32)
    img.fill(2, 2, 30, 30, LIGHT)
    img.frame(2, 2, 30, 30, GREY)
    return img


def small_page(img, x, y, w, h, band=BLUE):
    img.fill(x, y, x + w, y + h, WHITE)
    img.frame(x, y, x + w, y + h, DARK)
    img.fill(x + 1, y + 1, x + w - 1, y + 3, band)


def icons():
    # Rotation: the document's page, and a turn arrow when pages are rotated (landscape pages,
    # portrait pages, every page).
    for o in (0, 1):
        for rotation in range(4):
            img = tile()
            if o == 0:
                small_page(img, 9, 6, 14, 20)
            else:
                small_page(img, 6, 9, 20, 14)
            if rotation:
                c = (ORANGE, GREEN, RED)[rotation - 1]
                for i in range(8):
                    img.put(20 + i, 26 - (i * i) // 8, c)
                img.fill(26, 18, 29, 21, c)
            keep(24157 + o * 4 + rotation, img)
    # Collation: copies as sets (1 2, 1 2) or page by page (1 1, 2 2).
    for collated in (0, 1):
        img = tile()
        for k in range(2):
            for j in range(2):
                x, y = 5 + j * 12, 6 + k * 11
                small_page(img, x, y, 10, 9, GREY)
                number(img, x + 5, y + 5, (j + 1) if collated else (k + 1), BLACK)
        keep(24165 + collated, img)
    # Inserts and covers: a stack of sheets from the top, a banner, a front cover (printed or
    # blank), inserts (blank or printed), separators and a back cover.
    runs = [(1, 5, 24174), (6, 23, 24191), (24, 29, 24179), (30, 47, 24209), (48, 53, 24185), (54, 71, 24227)]
    for row in range(1, 72):
        y_ = row % 2
        f = (row // 2) % 3
        back = (row // 6) % 2
        sep = (row // 12) % 2
        t = row // 24
        bands = []
        if y_:
            bands.append(RED)
        if f:
            bands.append(ORANGE)
        bands.append(WHITE)
        if t:
            bands.append(PALE if t == 1 else BLUE)
        bands.append(WHITE)
        if sep:
            bands.append(GREEN)
        if back:
            bands.append(ORANGE)
        img = tile()
        for k, c in enumerate(bands[:8]):
            y = 5 + k * 3
            img.fill(6, y, 26, y + 2, c)
            img.fill(6, y + 2, 26, y + 3, GREY)
        if f == 1:
            img.fill(8, 5 + (1 if y_ else 0) * 3, 24, 6 + (1 if y_ else 0) * 3, DARK)
        for first, last, bitmap in runs:
            if first <= row <= last:
                keep(bitmap + row - first, img)
    # Overlays: header and footer lines, a watermark across the page, a form behind it.
    for row in range(1, 8):
        hf, wm, form = row // 4, (row // 2) % 2, row % 2
        img = tile()
        small_page(img, 8, 5, 16, 22, WHITE)
        if hf:
            img.fill(10, 7, 22, 8, BLUE)
            img.fill(10, 24, 22, 25, BLUE)
        if form:
            img.frame(10, 10, 22, 22, GREEN)
        if wm:
            img.line(10, 21, 21, 10, RED)
            img.line(11, 21, 22, 10, RED)
        keep(24166 + row, img)
    # Mixed sizes: a small sheet on a large one, in the document's orientation.
    for o in (0, 1):
        img = tile()
        if o == 0:
            small_page(img, 6, 5, 16, 22, GREY)
            small_page(img, 14, 13, 12, 14)
        else:
            small_page(img, 5, 6, 22, 16, GREY)
            small_page(img, 13, 14, 14, 12)
        keep(24245 + o, img)
    # Folding, seen from the side: a half-sheet Z (bound left or right), Z and C tri-folds and
    # bi-folds (inside or outside), and a bi-fold of several sheets.
    profiles = [
        [(6, 24), (16, 8), (16, 24), (26, 24)],
        [(6, 24), (16, 24), (16, 8), (26, 24)],
        [(6, 24), (26, 18), (6, 12), (26, 6)],
        [(26, 24), (6, 18), (26, 12), (6, 6)],
        [(6, 24), (26, 24), (26, 8), (8, 8)],
        [(26, 24), (6, 24), (6, 8), (24, 8)],
        [(6, 24), (26, 24), (26, 8), (6, 8)],
        [(26, 24), (6, 24), (6, 8), (26, 8)],
        [(6, 24), (26, 24), (26, 10), (6, 10)],
    ]
    for k, points in enumerate(profiles):
        img = tile()
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            img.line(x0, y0, x1, y1, BLUE)
            img.line(x0 + 1, y0, x1 + 1, y1, BLUE)
        if k == 8:
            img.line(8, 22, 24, 22, BLUE)
            img.line(8, 12, 24, 12, BLUE)
            img.fill(24, 15, 27, 19, STEEL)
        keep(24247 + k, img)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in os.listdir(OUT):
        if name.endswith(".bmp"):
            os.remove(os.path.join(OUT, name))
    pattern = Image(8, 8, LIGHT)
    for y in range(8):
        for x in range(8):
            if (x // 4 + y // 4) % 2:
                pattern.px[y][x] = PATTERN
    keep(24257, pattern)
    normal_group()
    poster_group()
    booklet_group()
    perfect_binding()
    icons()
    lines = ["// The finishing preview's bitmaps (written by tools/draw_preview_bitmaps.py)."]
    for bitmap in sorted(BITMAPS):
        name, img = BITMAPS[bitmap]
        write_bmp(name, img)
        lines.append('%d BITMAP "%s"' % (bitmap, name))
    with open(os.path.join(OUT, "preview.rc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
