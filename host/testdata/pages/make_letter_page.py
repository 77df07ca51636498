#!/usr/bin/env python3
"""Writes letter.svg beside this script: a one-page business letter in the three DejaVu faces
(sans for the letterhead and the table, serif for the body, mono for the figures and the
reference line) with accented Latin letters, Greek and Cyrillic, and a table of costs.

Every glyph of a line gets its own x position, its advance taken from the face's "hmtx" at the
line's size: the office suite and the SVG renderer lay text out each by its own rounding, and
over a line as long as a letter's they drift apart by several pixels; with the positions given
both place every glyph where the face's own metrics do. The fonts are Debian's fonts-dejavu-core;
tools/make-page-fixtures.sh letter then makes the page's metafile.
Run: python3 host/testdata/pages/make_letter_page.py
"""
import os
import struct
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
FONTS = "/usr/share/fonts/truetype/dejavu"
FACES = {"DejaVu Sans": "DejaVuSans.ttf", "DejaVu Serif": "DejaVuSerif.ttf",
         "DejaVu Sans Mono": "DejaVuSansMono.ttf"}


class Face:
    """The advance widths of a TrueType face by character (cmap format 4, hmtx)."""

    def __init__(self, path):
        data = open(path, "rb").read()
        tables = {}
        for i in range(struct.unpack(">H", data[4:6])[0]):
            tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = data[offset:offset + length]
        self.units = struct.unpack(">H", tables["head"][18:20])[0]
        metrics = struct.unpack(">H", tables["hhea"][34:36])[0]
        hmtx = tables["hmtx"]
        self.advances = [struct.unpack(">H", hmtx[4 * i:4 * i + 2])[0] for i in range(metrics)]
        self.glyphs = self._cmap(tables["cmap"])

    @staticmethod
    def _cmap(cmap):
        for i in range(struct.unpack(">H", cmap[2:4])[0]):
            platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
            if (platform, encoding) == (3, 1) and struct.unpack(">H", cmap[offset:offset + 2])[0] == 4:
                break
        else:
            raise ValueError("no Unicode cmap")
        t = cmap[offset:]
        segments = struct.unpack(">H", t[6:8])[0] // 2
        ends = struct.unpack(">%dH" % segments, t[14:14 + 2 * segments])
        base = 16 + 2 * segments
        starts = struct.unpack(">%dH" % segments, t[base:base + 2 * segments])
        deltas = struct.unpack(">%dh" % segments, t[base + 2 * segments:base + 4 * segments])
        ranges_at = base + 4 * segments
        ranges = struct.unpack(">%dH" % segments, t[ranges_at:ranges_at + 2 * segments])
        glyphs = {}
        for s in range(segments):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    glyphs[c] = (c + deltas[s]) & 0xFFFF
                else:
                    at = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                    g = struct.unpack(">H", t[at:at + 2])[0]
                    glyphs[c] = (g + deltas[s]) & 0xFFFF if g else 0
        return glyphs

    def advance(self, char, size):
        glyph = self.glyphs.get(ord(char), 0)
        units = self.advances[min(glyph, len(self.advances) - 1)]
        return units * size / self.units


FACE_OF = {name: Face(os.path.join(FONTS, file)) for name, file in FACES.items()}


def line(x, y, family, size, text, anchor="start", fill=None):
    """A text element whose every character has its own x (the face's advances at `size`)."""
    face = FACE_OF[family]
    positions, at = [], 0.0
    for char in text:
        positions.append(at)
        at += face.advance(char, size)
    start = x - at if anchor == "end" else x
    xs = " ".join("%.3f" % (start + p) for p in positions)
    colour = ' fill="%s"' % fill if fill else ""
    return ('  <text x="%s" y="%g" font-family="%s" font-size="%g"%s xml:space="preserve">%s</text>'
            % (xs, y, family, size, colour, escape(text)))


SANS, SERIF, MONO = "DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"


def main():
    out = []
    for i, text in enumerate(["Société Générale d’Études", "Rue de la Pâquerie 14", "CH-1201 Genève",
                              "Tél. +41 22 555 01 98"]):
        out.append(line(130, 22 + 5 * i, SANS, 3.5, text))
    out.append('  <line x1="20" y1="42" x2="190" y2="42" stroke="#1e3c78" stroke-width="0.5"/>')
    for i, text in enumerate(["Herrn Dr. Jürgen Müller-Lüdenscheidt", "Königstraße 27 · 70173 Stuttgart",
                              "Deutschland"]):
        out.append(line(20, 54 + 5.5 * i, SERIF, 4, text))
    out.append(line(190, 76, SERIF, 4, "Genève, le 3 février", anchor="end"))
    out.append(line(20, 88, SERIF, 4.5, "Objet : réunion à Αθήνα et à Москва, ordre du jour"))
    out.append(line(20, 100, SERIF, 4, "Chère Madame, cher collègue,"))
    body = [
        (109, "nous vous remercions de votre lettre du 12 janvier. Comme convenu lors de notre"),
        (115, "entretien à Zürich, la délégation se réunira d’abord à Athènes, puis à Moscou ;"),
        (121, "nos hôtes ont déjà confirmé les salles et la traduction simultanée. Le détail des"),
        (127, "coûts prévus figure dans le tableau ci-dessous, en euros, hors taxes."),
        (136, "Les intervenants grecs nous écrivent : « Καλωσορίζουμε την αντιπροσωπεία σας"),
        (142, "στην Αθήνα· η αίθουσα είναι έτοιμη από τις εννέα το πρωί. » Nos partenaires russes"),
        (148, "ajoutent : « Мы будем рады видеть вас в Москве, встреча начнётся ровно в десять"),
        (154, "часов в главном здании. » Les deux programmes sont joints à cette lettre."),
    ]
    out += [line(20, y, SERIF, 4, text) for y, text in body]
    # The table: a shaded head row, five rows of costs and a total, four columns.
    out.append('  <rect x="20" y="162" width="170" height="8" fill="#d8e0ec"/>')
    out.append('  <rect x="20" y="162" width="170" height="56" fill="none" stroke="#000000" stroke-width="0.35"/>')
    rules = ['    <line x1="20" y1="%d" x2="190" y2="%d"/>' % (y, y) for y in range(170, 211, 8)]
    rules += ['    <line x1="%d" y1="162" x2="%d" y2="218"/>' % (x, x) for x in (80, 120, 155)]
    out.append('  <g stroke="#000000" stroke-width="0.25">\n' + "\n".join(rules) + "\n  </g>")
    rows = [
        ("Poste", "Ville", "Jours", "Montant"),
        ("Salle et équipement", "Αθήνα", "2", "4 850,00 €"),
        ("Interprètes (Ελληνικά)", "Αθήνα", "2", "3 120,50 €"),
        ("Переводчики", "Москва", "3", "4 680,00 €"),
        ("Hébergement", "Athènes, Moscou", "5", "7 412,75 €"),
        ("Déplacements", "—", "5", "2 936,40 €"),
        ("Total", "", "", "22 999,65 €"),
    ]
    for r, (item, town, days, amount) in enumerate(rows):
        y = 167.5 + 8 * r
        out.append(line(23, y, SANS, 3.5, item))
        if town:
            out.append(line(83, y, SANS, 3.5, town))
        if r == 0:
            out.append(line(123, y, SANS, 3.5, days))
            out.append(line(158, y, SANS, 3.5, amount))
            continue
        if days:
            out.append(line(123, y, MONO, 3.5, days))
        out.append(line(186, y, MONO, 3.5, amount, anchor="end"))
    closing = [
        (230, "Nous vous prions de bien vouloir confirmer votre participation avant le 20 février"),
        (236, "et de nous indiquer d’éventuels régimes alimentaires. Veuillez agréer, Madame,"),
        (242, "l’expression de nos salutations distinguées."),
    ]
    out += [line(20, y, SERIF, 4, text) for y, text in closing]
    out.append(line(130, 258, SERIF, 4, "Zoë Dvořák-Ångström"))
    out.append(line(130, 264, SERIF, 3.5, "Directrice des relations extérieures"))
    out.append(line(20, 284, MONO, 2.8, "Réf. SGE/2024/ΑΘ-МСК/017 · IBAN CH93 0076 2011 6238 5295 7"))
    with open(os.path.join(HERE, "letter.svg"), "w", encoding="utf-8") as svg:
        svg.write('<svg xmlns="http://www.w3.org/2000/svg" width="210mm" height="297mm" viewBox="0 0 210 297">\n')
        svg.write("\n".join(out) + "\n</svg>\n")


if __name__ == "__main__":
    main()
