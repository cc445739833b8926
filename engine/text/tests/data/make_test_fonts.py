#!/usr/bin/python3
"""Builds the small fonts the text tests need into the folder given as the only argument.

FenwaColor.ttf (family "Fenwa Color"): glyph "A" is a COLR v0 colour glyph of three layers
(opaque red, blue at alpha 128, and one in the foreground colour); "B" is a plain square;
"f" and "i" form the ligature "f_i"; space has no outline.
FenwaVar.ttf (family "Fenwa Var"): one variation axis "wdth" from 50 to 200 (default 100); the
glyph "I" is a bar whose width follows the axis.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib.tables import otTables
from fontTools.ttLib.tables._g_l_y_f import GlyphCoordinates
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.colorLib.builder import buildCOLR, buildCPAL
from fontTools.feaLib.builder import addOpenTypeFeaturesFromString


def rect(x0, y0, x1, y1):
    pen = TTGlyphPen(None)
    pen.moveTo((x0, y0))
    pen.lineTo((x0, y1))
    pen.lineTo((x1, y1))
    pen.lineTo((x1, y0))
    pen.closePath()
    return pen.glyph()


def empty():
    return TTGlyphPen(None).glyph()


def metrics_of(glyphs, advances):
    """Horizontal metrics whose left side bearings match the outlines (TrueType places an
    outline so that its left edge lies at the bearing)."""
    out = {}
    for name, glyph in glyphs.items():
        xmin = 0
        if glyph.numberOfContours:
            xmin = min(x for x, _ in glyph.coordinates)
        out[name] = (advances[name], xmin)
    return out


def finish(fb, family, path, post=True):
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,
                yStrikeoutPosition=300, yStrikeoutSize=50)
    if post:
        fb.setupPost(underlinePosition=-100, underlineThickness=50)
    fb.save(path)


def color_font(path):
    family = "Fenwa Color"
    order = [".notdef", "space", "A", "B", "f", "i", "f_i", "layer1", "layer2", "layer3"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B", 0x66: "f", 0x69: "i"})
    glyphs = {
        ".notdef": rect(50, 0, 450, 700),
        "space": empty(),
        "A": empty(),
        "B": rect(100, 0, 500, 600),
        "f": rect(100, 0, 300, 700),
        "i": rect(100, 0, 200, 500),
        "f_i": rect(50, 0, 950, 700),
        "layer1": rect(0, 0, 300, 300),
        "layer2": rect(300, 0, 600, 300),
        "layer3": rect(0, 300, 600, 600),
    }
    fb.setupGlyf(glyphs)
    advances = {g: 600 for g in order}
    advances["f_i"] = 1000
    advances["space"] = 300
    fb.setupHorizontalMetrics(metrics_of(glyphs, advances))
    addOpenTypeFeaturesFromString(fb.font, "feature liga { sub f i by f_i; } liga;")
    fb.font["COLR"] = buildCOLR({"A": [("layer1", 0), ("layer2", 1), ("layer3", 0xFFFF)]})
    fb.font["CPAL"] = buildCPAL([[(1.0, 0.0, 0.0, 1.0), (0.0, 0.0, 1.0, 128 / 255.0)]])
    finish(fb, "Fenwa Color", path)


def var_font(path):
    family = "Fenwa Var"
    order = [".notdef", "space", "I"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupCharacterMap({0x20: "space", 0x49: "I"})
    glyphs = {".notdef": rect(50, 0, 450, 700), "space": empty(), "I": rect(0, 0, 400, 700)}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics_of(glyphs, {".notdef": 500, "space": 300, "I": 400}))
    fb.setupFvar(axes=[("wdth", 50, 100, 200, "Width")], instances=[])
    # At wdth 200 the bar and its advance are 400 units wider; at 50, 200 units narrower.
    wide = TupleVariation({"wdth": (0, 1.0, 1.0)},
                          [(0, 0), (0, 0), (400, 0), (400, 0), (0, 0), (400, 0), (0, 0), (0, 0)])
    narrow = TupleVariation({"wdth": (-1.0, -1.0, 0)},
                            [(0, 0), (0, 0), (-200, 0), (-200, 0), (0, 0), (-200, 0), (0, 0),
                             (0, 0)])
    fb.setupGvar({"I": [wide, narrow]})
    finish(fb, "Fenwa Var", path)


def bad_color_font(path):
    """COLR and CPAL tables whose counts and offsets point outside themselves; no post table, so
    no underline metrics."""
    import struct
    from fontTools.ttLib.tables.DefaultTable import DefaultTable
    family = "Fenwa Bad Color"
    order = [".notdef", "space", "A", "B", "layer1"]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupCharacterMap({0x20: "space", 0x41: "A", 0x42: "B"})
    glyphs = {".notdef": rect(50, 0, 450, 700), "space": empty(), "A": empty(), "B": empty(),
              "layer1": rect(0, 0, 300, 300)}
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics(metrics_of(glyphs, {g: 600 for g in order}))
    # Base glyphs: A (id 2) has layer 0 only; B (id 3) claims layers 1..3 of a one-layer table.
    colr = struct.pack(">HHIIH", 0, 2, 14, 26, 1)
    colr += struct.pack(">HHH", 2, 0, 1) + struct.pack(">HHH", 3, 1, 3)
    colr += struct.pack(">HH", 4, 0)
    colr_table = DefaultTable("COLR")
    colr_table.data = colr
    fb.font["COLR"] = colr_table
    # One palette of one colour whose record offset lies far outside the table.
    cpal = struct.pack(">HHHHIH", 0, 1, 1, 1, 4000, 0)
    cpal_table = DefaultTable("CPAL")
    cpal_table.data = cpal
    fb.font["CPAL"] = cpal_table
    finish(fb, family, path, post=False)  # and no underline metrics


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    color_font(os.path.join(out, "FenwaColor.ttf"))
    var_font(os.path.join(out, "FenwaVar.ttf"))
    bad_color_font(os.path.join(out, "FenwaBadColor.ttf"))


if __name__ == "__main__":
    main()
