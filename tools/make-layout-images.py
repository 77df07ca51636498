#!/usr/bin/env python3
# Draws the icons of the sample model's layout library (AURLAY.rc names them), each as an icon
# file of a 16 x 16 and a 32 x 32 image with 32-bit colour, alpha and the AND mask:
#   marked.ico      28709  the state icon of a marked option in a list: a blue diamond
#   summary.ico     3045   the summary button's image: a black triangle pointing down
#   frame.ico       28300  the frame of a clickable icon at rest: a grey outline
#   frame_down.ico  28301  pressed: a dark outline, shaded inside
#   frame_hot.ico   28302  under the mouse: a blue outline
#   feed_short.ico  22720  a tray fed short edge first: an upright sheet and an arrow up
#   feed_long.ico   22721  fed long edge first: a lying sheet and an arrow up
#   nup_<n>.ico     24300+ the pages per sheet (1, 2, 4, 6, 8, 9, 16, 32): a sheet of n pages
#   order_<k>.ico   24310+ the page order (across, down, across from the right, down from the
#                          right): four pages and the path through them
#   shared_form.ico 20503  a paper form shared on the print server: two sheets, one behind the
#                          other, with a blue corner; it also holds a 13 x 13 image, the size
#                          of the custom form list's marks
#   favorite.ico    20642  a favourite of the user's own in the favourites lists: a yellow star
#                          with a dark outline
# and its bitmaps, 24-bit colour with magenta (255, 0, 255) for what is transparent:
#   bidi_link.bmp   3100   the link to the printer: a green dot in a dark ring, 16 x 16
#   corporation.bmp 3101   the maker's logo: a white band on blue, 96 x 24
# The pictures of an iconic combo box's rows keep to the top left 30 x 24 pixels of the 32 x 32
# image: the row is 26 pixels high and its text begins 31 pixels right of the picture.
#   python3 tools/make-layout-images.py models/aurora_c4530
import math
import os
import struct
import sys

CLEAR = (0, 0, 0, 0)


def canvas(size):
    return [[CLEAR] * size for _ in range(size)]


def put(img, x, y, colour):
    if 0 <= y < len(img) and 0 <= x < len(img):
        img[y][x] = colour + (255,) if len(colour) == 3 else colour


def rect(img, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                put(img, x, y, colour)
            elif fill:
                put(img, x, y, fill)


def marked(size):
    img = canvas(size)
    c, r = (size - 1) / 2, size / 2 - 1
    for y in range(size):
        for x in range(size):
            if abs(x - c) + abs(y - c) <= r:
                put(img, x, y, (0, 70, 200))
    return img


def summary(size):
    img = canvas(size)
    top, half = size // 3, size // 3
    for row in range(half + 1):
        for x in range(size // 2 - (half - row), size // 2 + (half - row)):
            put(img, x, top + row, (0, 0, 0))
    return img


def frame(colour, fill=None):
    def draw(size):
        img = canvas(size)
        rect(img, 0, 0, size - 1, size - 1, colour, fill)
        rect(img, 1, 1, size - 2, size - 2, colour)
        return img

    return draw


def arrow_up(img, cx, top, length, colour):
    for y in range(top, top + length):
        put(img, cx, y, colour)
    for d in range(1, max(2, length // 3)):
        put(img, cx - d, top + d, colour)
        put(img, cx + d, top + d, colour)


def feed(upright):
    def draw(size):
        img = canvas(size)
        w, h = (size * 5 // 8, size - 2) if upright else (size - 2, size * 5 // 8)
        x0, y0 = (size - w) // 2, (size - h) // 2
        rect(img, x0, y0, x0 + w - 1, y0 + h - 1, (60, 60, 60), (255, 255, 255))
        arrow_up(img, size // 2, y0 + 2, h - 4, (0, 120, 0))
        return img

    return draw


def grid_of(n):
    return {1: (1, 1), 2: (1, 2), 4: (2, 2), 6: (2, 3), 8: (2, 4), 9: (3, 3), 16: (4, 4), 32: (4, 8)}[n]


def sheet_of_pages(n):
    """A portrait sheet cut into n pages, each with a blue heading line (at 16 pixels: the outline
    and the cuts)."""
    def draw(size):
        img = canvas(size)
        if size < 32:
            rect(img, 3, 0, 12, 13, (60, 60, 60), (255, 255, 255))
            return img
        x0, y0, x1, y1 = 6, 1, 23, 23
        rect(img, x0, y0, x1, y1, (60, 60, 60), (255, 255, 255))
        cols, rows = grid_of(n)
        cw, ch = (x1 - x0 - 1) / cols, (y1 - y0 - 1) / rows
        for c in range(1, cols):
            for y in range(y0 + 1, y1):
                put(img, x0 + round(c * cw), y, (150, 150, 150))
        for r in range(1, rows):
            for x in range(x0 + 1, x1):
                put(img, x, y0 + round(r * ch), (150, 150, 150))
        for c in range(cols):
            for r in range(rows):
                left = x0 + 1 + round(c * cw) + (1 if cw > 4 else 0)
                right = x0 + round((c + 1) * cw) - 1
                top = y0 + 1 + round(r * ch) + (1 if ch > 4 else 0)
                for x in range(left, right):
                    put(img, x, top, (0, 70, 200))
        return img

    return draw


def page_order(kind):
    """Four pages numbered by a path: across then down, down then across, and both from the right."""
    def draw(size):
        img = canvas(size)
        if size < 32:
            rect(img, 2, 2, 13, 13, (60, 60, 60), (255, 255, 255))
            return img
        for c in range(2):
            for r in range(2):
                x, y = 3 + c * 12, 1 + r * 11
                rect(img, x, y, x + 10, y + 9, (60, 60, 60), (255, 255, 255))
        centres = {(0, 0): (8, 5), (1, 0): (20, 5), (0, 1): (8, 16), (1, 1): (20, 16)}
        path = {0: [(0, 0), (1, 0), (0, 1), (1, 1)], 1: [(0, 0), (0, 1), (1, 0), (1, 1)],
                2: [(1, 0), (0, 0), (1, 1), (0, 1)], 3: [(1, 0), (1, 1), (0, 0), (0, 1)]}[kind]
        for a, b in zip(path, path[1:]):
            (xa, ya), (xb, yb) = centres[a], centres[b]
            steps = max(abs(xb - xa), abs(yb - ya))
            for i in range(steps + 1):
                put(img, xa + (xb - xa) * i // steps, ya + (yb - ya) * i // steps, (0, 140, 60))
        x, y = centres[path[0]]
        for dx in range(-1, 2):
            for dy in range(-1, 2):
                put(img, x + dx, y + dy, (200, 40, 40))
        return img

    return draw


def shared_form(size):
    img = canvas(size)
    s = size - 1
    back, front = (120, 120, 120), (0, 0, 0)
    rect(img, s // 3, 0, s, s - s // 3, back, (255, 255, 255))
    rect(img, 0, s // 3, s - s // 3, s, front, (255, 255, 255))
    for y in range(s // 3 + 1, s // 3 + 1 + max(2, size // 4)):
        for x in range(1, 1 + max(2, size // 4)):
            put(img, x, y, (0, 70, 200))
    return img


def favorite(size):
    img = canvas(size)
    c = (size - 1) / 2
    corners = []
    for i in range(10):
        angle = -math.pi / 2 + i * math.pi / 5
        radius = size * (0.48 if i % 2 == 0 else 0.2)
        corners.append((c + radius * math.cos(angle), c + radius * math.sin(angle)))

    def inside(x, y):
        hit = False
        for i in range(10):
            (x1, y1), (x2, y2) = corners[i], corners[(i + 1) % 10]
            if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
                hit = not hit
        return hit

    star = [[inside(x + 0.5, y + 0.5) for x in range(size)] for y in range(size)]
    for y in range(size):
        for x in range(size):
            if not star[y][x]:
                continue
            edge = any(not (0 <= x + dx < size and 0 <= y + dy < size) or not star[y + dy][x + dx]
                       for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            put(img, x, y, (130, 80, 0) if edge else (250, 200, 30))
    return img


def image_bytes(img):
    size = len(img)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(struct.pack("<BBBB", b, g, r, a) for row in reversed(img) for (r, g, b, a) in row)
    stride = ((size + 31) // 32) * 4
    mask = b""
    for row in reversed(img):
        bits = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    return header + pixels + mask


def icon_file(draw, sizes=(16, 32)):
    images = [image_bytes(draw(size)) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)


ICONS = {
    "marked.ico": marked,
    "summary.ico": summary,
    "frame.ico": frame((150, 150, 150)),
    "frame_down.ico": frame((70, 70, 70), (210, 210, 210)),
    "frame_hot.ico": frame((0, 90, 220)),
    "feed_short.ico": feed(True),
    "feed_long.ico": feed(False),
}
for _n in (1, 2, 4, 6, 8, 9, 16, 32):
    ICONS["nup_%d.ico" % _n] = sheet_of_pages(_n)
for _k in range(4):
    ICONS["order_%d.ico" % _k] = page_order(_k)
ICONS["shared_form.ico"] = shared_form
ICONS["favorite.ico"] = favorite
# The icons that hold images of other sizes than 16 and 32.
ICON_SIZES = {"shared_form.ico": (13, 16, 32)}

MAGENTA = (255, 0, 255)


def bitmap_file(width, height, pixel):
    stride = (width * 3 + 3) // 4 * 4
    rows = b""
    for y in reversed(range(height)):
        row = b"".join(struct.pack("<BBB", b, g, r) for (r, g, b) in (pixel(x, y) for x in range(width)))
        rows += row + b"\0" * (stride - width * 3)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    return header + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows


def bidi_link(x, y):
    distance = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
    return (0, 170, 60) if distance < 5 else (0, 90, 30) if distance < 7 else MAGENTA


def corporation(x, y):
    return (255, 255, 255) if 9 <= y <= 14 and 8 <= x < 88 else (20, 60, 150)


BITMAPS = {
    "bidi_link.bmp": (16, 16, bidi_link),
    "corporation.bmp": (96, 24, corporation),
}


# The finisher summary pictures of the Paper/Output tab and the plain sheets of the mixed-size
# preview, 24-bit colour with magenta for what is transparent:
#   fin_collate_on.bmp   10022  collated copies: four fanned pages tinted by number, 1 2 1 2, 40 x 40
#   fin_collate_off.bmp  10023  uncollated: the same pages, 1 1 2 2
#   fin_staple_tl.bmp    58014  a portrait sheet with one staple at the top left
#   fin_punch_left.bmp   55193  a portrait sheet with holes along its left edge
#   fin_bifold.bmp       55678  a sheet folded once, the print inside
#   mix_portrait.bmp     56568  the mixed-size preview's plain sheet, portrait, 72 x 88
#   mix_landscape.bmp    56569  the same, landscape, 88 x 72
INK = (40, 40, 40)
PAPER = (255, 255, 255)
EDGE = (96, 96, 96)
METAL = (60, 90, 200)


def sheet(x, y, left, top, right, bottom):
    if not (left <= x <= right and top <= y <= bottom):
        return None
    return EDGE if x in (left, right) or y in (top, bottom) else PAPER


def collate(collated):
    # Four pages fanned from the back to the front, each tinted by its page number (1 blue,
    # 2 orange): collated sets run 2 1 2 1, uncollated copies 2 2 1 1.
    order = [2, 1, 2, 1] if collated else [2, 2, 1, 1]
    tint = {1: (170, 200, 240), 2: (250, 210, 150)}

    def pixel(x, y):
        for i in reversed(range(4)):
            left, top = 2 + i * 5, 2 + i * 4
            colour = sheet(x, y, left, top, left + 18, top + 24)
            if colour is None:
                continue
            return tint[order[i]] if colour == PAPER else colour
        return MAGENTA
    return pixel


def staple_top_left(x, y):
    if 10 <= x <= 16 and 5 <= y <= 6 or 10 <= x <= 11 and 5 <= y <= 11:
        return METAL
    return sheet(x, y, 6, 2, 33, 37) or MAGENTA


def punch_left(x, y):
    for cy in (12, 27):
        if (x - 11) ** 2 + (y - cy) ** 2 <= 5:
            return (160, 160, 160)
    return sheet(x, y, 6, 2, 33, 37) or MAGENTA


def bifold(x, y):
    # The back half in grey, the front half folded over it from the right.
    if 8 <= x <= 31 and 4 <= y <= 35 and x == 8 + (y - 4) // 8:
        return INK
    colour = sheet(x, y, 8, 4, 31, 35)
    if colour:
        return colour
    return (200, 200, 200) if 20 <= x <= 36 and 2 <= y <= 37 else MAGENTA


def mix_sheet(width, height):
    def pixel(x, y):
        colour = sheet(x, y, 4, 4, width - 5, height - 5)
        if colour == PAPER and 10 <= x < width - 10 and (y - 10) % 8 == 0 and y < height - 10:
            return (150, 150, 150)
        return colour or MAGENTA
    return pixel


BITMAPS.update({
    "fin_collate_on.bmp": (40, 40, collate(True)),
    "fin_collate_off.bmp": (40, 40, collate(False)),
    "fin_staple_tl.bmp": (40, 40, staple_top_left),
    "fin_punch_left.bmp": (40, 40, punch_left),
    "fin_bifold.bmp": (40, 40, bifold),
    "mix_portrait.bmp": (72, 88, mix_sheet(72, 88)),
    "mix_landscape.bmp": (88, 72, mix_sheet(88, 72)),
})

if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, draw in ICONS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(icon_file(draw, ICON_SIZES.get(name, (16, 32))))
    for name, (width, height, pixel) in BITMAPS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bitmap_file(width, height, pixel))
