#!/usr/bin/env python3
# Writes the glyph set of the printer's double-byte fonts of character set 128 (Shift JIS, code
# page 932): the resource 6 of type 260 of the model's string library. Every Unicode character
# from U+0020 that code page 932 encodes (private-use characters excepted) maps to its code,
# single bytes as 0x00XX and double bytes as lead byte * 256 + trail byte; runs of consecutive
# characters share one run record.
#   python3 tools/make-glyph-set.py models/aurora_c4530/AURSJIS.gls
# Layout (little-endian): the set's size, its flags (4: 16-bit handles), the number of glyphs,
# the number of runs; a record of 8 bytes a run (first character, count, 0); every run's
# handles as 32-bit numbers, in run order.
import struct
import sys

codes = {}
for u in range(0x20, 0x10000):
    if 0xD800 <= u < 0xE000 or 0xE000 <= u < 0xF900:
        continue
    try:
        b = chr(u).encode("cp932")
    except UnicodeEncodeError:
        continue
    codes[u] = b[0] if len(b) == 1 else (b[0] << 8) | b[1]
runs = []
for u in sorted(codes):
    if runs and u == runs[-1][0] + runs[-1][1]:
        runs[-1][1] += 1
    else:
        runs.append([u, 1])
body = b"".join(struct.pack("<HHI", low, count, 0) for low, count in runs)
handles = b"".join(struct.pack("<I", codes[u]) for u in sorted(codes))
size = 16 + len(body) + len(handles)
open(sys.argv[1], "wb").write(struct.pack("<IIII", size, 4, len(codes), len(runs)) + body + handles)
