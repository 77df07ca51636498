#!/usr/bin/env python3
# Clears the spacing arrays of a metafile's EXTTEXTOUTW records, so that the text is laid out by
# the fonts' own advance widths, as an application that leaves the spacing to the graphics
# engine writes it.  emf-drop-spacing.py FILE.emf
import struct
import sys

path = sys.argv[1]
data = bytearray(open(path, "rb").read())
at = 0
while at + 8 <= len(data):
    kind, size = struct.unpack_from("<II", data, at)
    if size < 8 or at + size > len(data):
        sys.exit(f"{path}: the record at byte {at} has a bad size")
    if kind == 84 and size >= 76:
        struct.pack_into("<I", data, at + 72, 0)
    at += size
open(path, "wb").write(bytes(data))
