#!/usr/bin/env python3
"""Writes the fixed drawing of the sample printer's generated fax page.

A direct-fax set's first page may carry a drawing of the model's own, which the renderer copies
into the page as it stands: page-stream operators (the binary binding, little-endian) drawn in
600 dots an inch from the corner of the printable area. The sample's drawing is the frame of
its cover sheet: a band across the top under the sheet's title, a rule under the recipient's
block and one under the sender's, and a box around the message. It keeps its graphics state to
itself (PushGS first, PopGS last), so the page goes on as it was.

The device data's field 28 names the file (AURFAXPG.PXL, beside the other driver files); run
this script again after changing the drawing here.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "models", "aurora_c4530", "AURFAXPG.PXL")

# Operators and attributes of the page stream.
PUSH_GS, POP_GS = 0x61, 0x60
SET_COLOR_SPACE, SET_BRUSH_SOURCE, SET_PEN_SOURCE, RECTANGLE = 0x6A, 0x63, 0x79, 0xA0
ATTR_COLOR_SPACE, ATTR_NULL_PEN, ATTR_GRAY_LEVEL, ATTR_BOUNDING_BOX = 0x03, 0x05, 0x09, 0x42
TAG_UBYTE, TAG_UINT16_BOX, TAG_ATTR = 0xC0, 0xE1, 0xF8
GRAY_SPACE = 1


def dots(tenths_of_mm):
    """A length of the cover sheet's tables in dots at 600 dots an inch."""
    return round(tenths_of_mm * 600 / 254)


def attr_ubyte(value, attr):
    return bytes([TAG_UBYTE, value, TAG_ATTR, attr])


def rectangle(left, top, right, bottom, gray):
    """A filled box from (left, top) to (right, bottom), tenths of a millimetre."""
    box = struct.pack("<BHHHH", TAG_UINT16_BOX, dots(left), dots(top), dots(right), dots(bottom))
    return attr_ubyte(gray, ATTR_GRAY_LEVEL) + bytes([SET_BRUSH_SOURCE]) + box + bytes(
        [TAG_ATTR, ATTR_BOUNDING_BOX, RECTANGLE])


# The drawing, in the cover sheet's tenths of a millimetre: (left, top, right, bottom, gray).
BOXES = [
    (300, 440, 1800, 470, 0),     # the band under the title
    (300, 960, 1800, 968, 96),    # under the recipient's block
    (300, 1560, 1800, 1568, 96),  # under the sender's block
    (300, 1730, 1800, 1736, 0),   # the message box: top,
    (300, 2600, 1800, 2606, 0),   # bottom,
    (300, 1730, 306, 2606, 0),    # left
    (1794, 1730, 1800, 2606, 0),  # and right
]


def drawing():
    out = bytearray([PUSH_GS])
    out += attr_ubyte(GRAY_SPACE, ATTR_COLOR_SPACE) + bytes([SET_COLOR_SPACE])
    out += attr_ubyte(0, ATTR_NULL_PEN) + bytes([SET_PEN_SOURCE])
    for box in BOXES:
        out += rectangle(*box)
    out.append(POP_GS)
    return bytes(out)


if __name__ == "__main__":
    with open(OUT, "wb") as f:
        f.write(drawing())
    print(OUT)
