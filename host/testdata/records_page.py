#!/usr/bin/env python3
"""Writes metafiles of the records the office suite seldom writes, each with an SVG of the
picture it should show, for the main job's test (host/player_test.sh).

    records_page.py FOLDER OFFSET_X OFFSET_Y

One logical unit is a pixel of a 600 dpi reference device, so the SVG's user units are the same
pixels; each picture is 4 x 3 inches from the paper's corner. OFFSET_X and OFFSET_Y are the
printable area's corner in those pixels: hatches are laid from it.

Pages (NAME.emf and NAME.svg), and for some a picture with one fault (NAME-FAULT.svg) that the
page must not pass for:
  hatches  the six hatch styles over a yellow background, and a cross hatch with a transparent
           background over a red block and the paper; fault "solid": the hatches filled solid.
  clips    a fill through a clip region of three rectangles, and one through a clip path of an
           ellipse (its curves); fault "unclipped": both fills whole.
  arcs     an arc, an arc from the current point (ARCTO), an angle arc and an arc drawn
           clockwise; fault "reversed": the last arc drawn counter-clockwise.
  shapes   a chord, a pie and a rounded rectangle, filled and outlined.
  crossed  a region of 100 horizontal strips narrowed by one of 100 vertical strips: the fill
           shows the 10,000 crossings; fault "box": the box that bounds them.
"""
import math
import os
import struct
import sys

folder = sys.argv[1]
offset_x, offset_y = int(sys.argv[2]), int(sys.argv[3])
WIDTH, HEIGHT = 2400, 1800
BLUE, YELLOW, RED, GREEN, BLACK, PURPLE = (20, 60, 200), (240, 200, 20), (220, 30, 40), (30, 160, 60), (0, 0, 0), (150, 40, 160)
NULL_PEN, NULL_BRUSH = 0x80000008, 0x80000005
# The six hatch styles, one 16-bit row each (0 bits draw).
HATCHES = [
    [0xFFFF] * 7 + [0x0000] * 2 + [0xFFFF] * 7,
    [0xFE7F] * 16,
    [0x3FFF, 0x9FFF, 0xCFFF, 0xE7FF, 0xF3FF, 0xF9FF, 0xFCFF, 0xFE7F, 0xFF3F, 0xFF9F, 0xFFCF, 0xFFE7, 0xFFF3, 0xFFF9,
     0xFFFC, 0x7FFE],
    [0x7FFE, 0xFFFC, 0xFFF9, 0xFFF3, 0xFFE7, 0xFFCF, 0xFF9F, 0xFF3F, 0xFE7F, 0xFCFF, 0xF9FF, 0xF3FF, 0xE7FF, 0xCFFF,
     0x9FFF, 0x3FFF],
    [0xFE7F] * 7 + [0x0000] * 2 + [0xFE7F] * 7,
    [0x3FFE, 0x9FFC, 0xCFF9, 0xE7F3, 0xF3E7, 0xF9CF, 0xFC9F, 0xFE3F, 0xFE3F, 0xFC9F, 0xF9CF, 0xF3E7, 0xE7F3, 0xCFF9,
     0x9FFC, 0x3FFE],
]
STROKE = 'stroke="#000000" stroke-width="8" stroke-linejoin="round" stroke-linecap="round"'


def colorref(rgb):
    r, g, b = rgb
    return r | (g << 8) | (b << 16)


def hexcolor(rgb):
    return '#%02x%02x%02x' % rgb


class Page:
    # `crisp`: the SVG is drawn unsmoothed, as the interpreter draws lines and curves, so that
    # the edges of thin strokes agree.
    def __init__(self, crisp=False):
        self.records, self.defs, self.shapes = [], [], []
        self.crisp = crisp

    def rec(self, kind, *fields, fmt=None):
        body = struct.pack(fmt or '<' + ''.join('I' if f >= 1 << 31 else 'i' for f in fields), *fields)
        self.records.append(struct.pack('<II', kind, 8 + len(body)) + body)

    def brush(self, index, rgb, style=0, hatch=0):
        self.rec(39, index, style, colorref(rgb), hatch)
        self.rec(37, index)

    def drop(self, index, stock):
        self.rec(37, stock)
        self.rec(40, index)

    def pen(self, index, rgb, width):
        self.rec(38, index, 0, width, 0, colorref(rgb))
        self.rec(37, index)

    # Hatches are 16 x 16 pattern pixels of half a device pixel each, laid from the printable
    # area's corner; the interpreter renders each device pixel as the mean of the four pattern
    # pixels in it, as the SVG renderer smooths these half-pixel squares.
    def hatch(self, name, style, rgb, background):
        cells = []
        for y, row in enumerate(HATCHES[style]):
            x = 0
            while x < 16:
                if row & (0x8000 >> x):
                    x += 1
                    continue
                run = x
                while run < 16 and not row & (0x8000 >> run):
                    run += 1
                cells.append('<rect x="%g" y="%g" width="%g" height="0.5"/>' % (x / 2, y / 2, (run - x) / 2))
                x = run
        back = '<rect width="8" height="8" fill="%s"/>' % hexcolor(background) if background else ''
        self.defs.append('<pattern id="%s" patternUnits="userSpaceOnUse" x="%d" y="%d" width="8" height="8">%s'
                         '<g fill="%s">%s</g></pattern>'
                         % (name, offset_x % 8, offset_y % 8, back, hexcolor(rgb), ''.join(cells)))

    def write(self, name, faults=None):
        self.rec(14, 0, 16, 20)
        body = b''.join(self.records)
        handles = 4
        header = struct.pack('<II4i4iIIIIHHIIIiiiiIIIii', 1, 108, 0, 0, WIDTH, HEIGHT, 0, 0, 10160, 7620, 0x464D4520,
                             0x10000, 108 + len(body), 1 + len(self.records), handles, 0, 0, 0, 0, 4800, 6600, 203,
                             279, 0, 0, 0, 203200, 279400)
        assert len(header) == 108
        with open(os.path.join(folder, name + '.emf'), 'wb') as f:
            f.write(header + body)
        self.picture(name, self.shapes)
        for fault, shapes in (faults or {}).items():
            self.picture(name + '-' + fault, shapes)

    def picture(self, name, shapes):
        with open(os.path.join(folder, name + '.svg'), 'w') as f:
            f.write('<svg xmlns="http://www.w3.org/2000/svg" width="4in" height="3in" viewBox="0 0 %d %d"%s>\n'
                    % (WIDTH, HEIGHT, ' shape-rendering="crispEdges"' if self.crisp else ''))
            f.write('<defs>%s</defs>\n' % '\n'.join(self.defs))
            f.write('\n'.join(shapes) + '\n</svg>\n')


def rect_svg(l, t, r, b, fill, extra=''):
    return '<rect x="%d" y="%d" width="%d" height="%d" fill="%s"%s/>' % (l, t, r - l, b - t, fill, extra)


# The hatches.
page = Page()
solid = []
page.rec(37, NULL_PEN)
page.rec(18, 2)  # OPAQUE
page.rec(25, colorref(YELLOW))
for style in range(6):
    l, t = 150 + style * 360, 200
    page.brush(1, BLUE, 2, style)
    page.rec(43, l, t, l + 300, t + 500)
    page.drop(1, NULL_BRUSH)
    page.hatch('h%d' % style, style, BLUE, YELLOW)
    page.shapes.append(rect_svg(l, t, l + 300, t + 500, 'url(#h%d)' % style))
    solid.append(rect_svg(l, t, l + 300, t + 500, hexcolor(BLUE)))
page.brush(1, RED)
page.rec(43, 300, 1000, 1200, 1600)
page.shapes.append(rect_svg(300, 1000, 1200, 1600, hexcolor(RED)))
solid.append(page.shapes[-1])
page.drop(1, NULL_BRUSH)
page.rec(18, 1)  # TRANSPARENT: red and the paper show between the lines
page.brush(1, BLUE, 2, 4)
page.rec(43, 600, 1000, 1500, 1600)
page.drop(1, NULL_BRUSH)
page.hatch('hx', 4, BLUE, None)
page.shapes.append(rect_svg(600, 1000, 1500, 1600, 'url(#hx)'))
solid.append(rect_svg(600, 1000, 1500, 1600, hexcolor(BLUE)))
page.write('hatches', {'solid': solid})

# The clips: a region of three rectangles (pixels of the reference device) and a green fill
# across it; then a clip path of an ellipse and a purple fill across it.
page = Page()
page.rec(37, NULL_PEN)
rects = [(200, 200, 600, 400), (200, 400, 1000, 600), (800, 600, 1000, 800)]
region = struct.pack('<IIII4i', 32, 1, len(rects), 16 * len(rects), 200, 200, 1000, 800)
region += b''.join(struct.pack('<4i', *r) for r in rects)
page.records.append(struct.pack('<IIII', 75, 16 + len(region), len(region), 5) + region)
page.brush(1, GREEN)
page.rec(43, 100, 100, 1100, 900)
page.records.append(struct.pack('<IIII', 75, 16, 0, 5))  # the clip off again
page.shapes += [rect_svg(*r, hexcolor(GREEN)) for r in rects]
page.rec(33)  # SaveDC
page.rec(59)  # BeginPath
page.rec(42, 1300, 300, 2200, 1500)
page.rec(60)  # EndPath
page.rec(67, 5)
page.brush(2, PURPLE)
page.rec(43, 1200, 600, 2300, 1200)
page.rec(34, -1)  # RestoreDC: the clip is gone
page.defs.append('<clipPath id="oval"><ellipse cx="1750" cy="900" rx="450" ry="600"/></clipPath>')
page.shapes.append(rect_svg(1200, 600, 2300, 1200, hexcolor(PURPLE), ' clip-path="url(#oval)"'))
page.write('clips', {'unclipped': [rect_svg(100, 100, 1100, 900, hexcolor(GREEN)),
                                   rect_svg(1200, 600, 2300, 1200, hexcolor(PURPLE))]})


# Two regions of strips crossing each other, then a blue fill across them.
def region_record(rects, mode):
    l, t = min(r[0] for r in rects), min(r[1] for r in rects)
    r_, b = max(r[2] for r in rects), max(r[3] for r in rects)
    data = struct.pack('<IIII4i', 32, 1, len(rects), 16 * len(rects), l, t, r_, b)
    data += b''.join(struct.pack('<4i', *r) for r in rects)
    return struct.pack('<IIII', 75, 16 + len(data), len(data), mode) + data


page = Page(crisp=True)
page.rec(37, NULL_PEN)
rows = [(200, 200 + 6 * i, 1000, 203 + 6 * i) for i in range(100)]
columns = [(200 + 8 * i, 200, 204 + 8 * i, 800) for i in range(100)]
page.records.append(region_record(rows, 5))     # RGN_COPY
page.records.append(region_record(columns, 1))  # RGN_AND
page.brush(1, BLUE)
page.rec(43, 100, 100, 1100, 900)
page.records.append(struct.pack('<IIII', 75, 16, 0, 5))  # the clip off again
page.shapes += [rect_svg(200 + 8 * i, 200 + 6 * j, 204 + 8 * i, 203 + 6 * j, hexcolor(BLUE))
                for i in range(100) for j in range(100)]
page.write('crossed', {'box': [rect_svg(200, 200, 996, 797, hexcolor(BLUE))]})


def radial(box, x, y):
    l, t, r, b = box
    cx, cy, rx, ry = (l + r) / 2, (t + b) / 2, (r - l) / 2, (b - t) / 2
    a = math.atan2(-(y - cy) / ry, (x - cx) / rx)
    return a, (cx + rx * math.cos(a), cy - ry * math.sin(a))


# The arc of the box from the radial through `start` to the one through `end`, as SVG draws it:
# counter-clockwise on the page is SVG's negative sweep.
def arc_svg(box, start, end, clockwise=False):
    l, t, r, b = box
    a0, p0 = radial(box, *start)
    a1, p1 = radial(box, *end)
    sweep = (a0 - a1 if clockwise else a1 - a0) % (2 * math.pi)
    return p0, 'A %g %g 0 %d %d %g %g' % ((r - l) / 2, (b - t) / 2, 1 if sweep > math.pi + 1e-9 else 0,
                                          1 if clockwise else 0, p1[0], p1[1])


# The arcs, stroked with a black pen 8 pixels wide.
page = Page(crisp=True)
page.pen(3, BLACK, 8)
page.rec(37, NULL_BRUSH)
box = (200, 200, 800, 700)
page.rec(45, *box, 800, 200, 200, 700)  # ARC: the upper left half
p0, a = arc_svg(box, (800, 200), (200, 700))
page.shapes.append('<path d="M %g %g %s" fill="none" %s/>' % (p0[0], p0[1], a, STROKE))
page.rec(27, 1000, 650)  # MoveTo, then ARCTO: a line to the arc's start, then the arc over the top
box = (1100, 200, 1700, 700)
page.rec(55, *box, 1700, 450, 1100, 450)
p0, a = arc_svg(box, (1700, 450), (1100, 450))
page.shapes.append('<path d="M 1000 650 L %g %g %s" fill="none" %s/>' % (p0[0], p0[1], a, STROKE))
page.rec(27, 1800, 1600)  # MoveTo, then ANGLEARC: centre (2000, 1200), radius 250, from 0 by 270 degrees
page.rec(41, 2000, 1200, 250, 0.0, 270.0, fmt='<iiIff')
page.shapes.append('<path d="M 1800 1600 L 2250 1200 A 250 250 0 1 0 2000 1450" fill="none" %s/>' % STROKE)
page.rec(57, 2)  # SETARCDIRECTION clockwise: the first arc, drawn the other way round
box = (200, 1000, 1200, 1600)
page.rec(45, *box, 1200, 1000, 200, 1600)
p0, a = arc_svg(box, (1200, 1000), (200, 1600), clockwise=True)
reversed_arc = list(page.shapes)
page.shapes.append('<path d="M %g %g %s" fill="none" %s/>' % (p0[0], p0[1], a, STROKE))
p0, a = arc_svg(box, (1200, 1000), (200, 1600))
reversed_arc.append('<path d="M %g %g %s" fill="none" %s/>' % (p0[0], p0[1], a, STROKE))
page.write('arcs', {'reversed': reversed_arc})

# The closed shapes, filled in yellow and outlined.
page = Page(crisp=True)
page.pen(3, BLACK, 8)
page.brush(1, YELLOW)
box = (200, 200, 800, 800)
page.rec(46, *box, 800, 500, 500, 800)  # CHORD: three quarters, closed by its chord
p0, a = arc_svg(box, (800, 500), (500, 800))
page.shapes.append('<path d="M %g %g %s Z" fill="%s" %s/>' % (p0[0], p0[1], a, hexcolor(YELLOW), STROKE))
box = (1000, 200, 1600, 800)
page.rec(47, *box, 1600, 200, 1000, 200)  # PIE: the upper quarter
p0, a = arc_svg(box, (1600, 200), (1000, 200))
page.shapes.append('<path d="M %g %g %s L 1300 500 Z" fill="%s" %s/>' % (p0[0], p0[1], a, hexcolor(YELLOW), STROKE))
page.rec(44, 300, 1000, 1500, 1600, 400, 240)  # ROUNDRECT
page.shapes.append(rect_svg(300, 1000, 1500, 1600, hexcolor(YELLOW), ' rx="200" ry="120" ' + STROKE))
page.write('shapes')
