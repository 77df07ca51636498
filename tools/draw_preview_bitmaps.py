#!/usr/bin/env python3
"""Draws the finishing preview's bitmaps of the sample printer's layout library.

The Basic tab's picture of the sheet is put together from layers of the layout library: the
background pattern, the sheet, the page image on it, the page frame, and the column of icons at
the left. Magenta (255, 0, 255) is transparent in every layer. The bitmaps are small 24-bit
BMP files, written to models/aurora_c4530/preview/ by this script; run it again after changing
a drawing here.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "models", "aurora_c4530", "preview")

MAGENTA = (255, 0, 255)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
LIGHT = (224, 224, 224)
DARK = (64, 64, 64)
BLUE = (0, 90, 200)
GREEN = (0, 140, 60)
ORANGE = (230, 140, 0)


def write_bmp(name, pixels):
    height = len(pixels)
    width = len(pixels[0])
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_size - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as out:
        out.write(header + info + data)


def canvas(width, height, color=MAGENTA):
    return [[color] * width for _ in range(height)]


def rect(pixels, left, top, right, bottom, color):
    for y in range(top, bottom):
        for x in range(left, right):
            pixels[y][x] = color


def frame(pixels, left, top, right, bottom, color):
    for x in range(left, right):
        pixels[top][x] = color
        pixels[bottom - 1][x] = color
    for y in range(top, bottom):
        pixels[y][left] = color
        pixels[y][right - 1] = color


def sheet(width, height):
    """A white sheet with a dark edge and a grey shadow at the right and the bottom."""
    pixels = canvas(width, height)
    rect(pixels, 3, 3, width, height, GREY)
    rect(pixels, 0, 0, width - 3, height - 3, WHITE)
    frame(pixels, 0, 0, width - 3, height - 3, DARK)
    return pixels


def page(width, height):
    """The page image: a heading bar and lines of text, on a transparent ground."""
    pixels = canvas(width, height)
    rect(pixels, 2, 2, width - 2, 7, BLUE)
    for top in range(11, height - 3, 5):
        rect(pixels, 2, top, width - 2 - (top * 7) % 9, top + 2, DARK)
    return pixels


def page_frame(width, height):
    pixels = canvas(width, height)
    frame(pixels, 0, 0, width, height, BLUE)
    return pixels


def icon(kind):
    """A 32-pixel icon of the column at the left: a framed tile with a mark of its kind."""
    pixels = canvas(32, 32)
    rect(pixels, 2, 2, 30, 30, LIGHT)
    frame(pixels, 2, 2, 30, 30, GREY)
    color = (GREEN, ORANGE, BLUE)[kind % 3]
    if kind % 2 == 0:
        rect(pixels, 10, 8, 22, 24, WHITE)
        frame(pixels, 10, 8, 22, 24, color)
    else:
        rect(pixels, 8, 10, 24, 22, WHITE)
        frame(pixels, 8, 10, 24, 22, color)
    rect(pixels, 12, 12, 20, 14, color)
    return pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    pattern = canvas(8, 8, LIGHT)
    for y in range(8):
        for x in range(8):
            if (x // 4 + y // 4) % 2:
                pattern[y][x] = (236, 236, 236)
    write_bmp("pattern.bmp", pattern)                     # 24257
    write_bmp("sheet_portrait.bmp", sheet(48, 62))        # 23301
    write_bmp("sheet_landscape.bmp", sheet(62, 48))       # 23302
    write_bmp("page_portrait.bmp", page(30, 44))          # 23303
    write_bmp("page_landscape.bmp", page(44, 30))         # 23305
    write_bmp("frame_portrait.bmp", page_frame(30, 44))   # 23427
    write_bmp("frame_landscape.bmp", page_frame(44, 30))  # 23429
    for kind in range(12):                                # 24157 to 24168
        write_bmp("icon_%d.bmp" % (24157 + kind), icon(kind))


if __name__ == "__main__":
    main()
