#!/usr/bin/python3
"""Writes one of the interface's font cuts from a font that Debian ships.

Every cut gets a family name of its own, so that the program finds exactly the face it
bundled whatever fonts the machine has installed, and the bold cut is found by its name
alone. With --persian-digits the ASCII digits are drawn with the Persian digit glyphs
(U+06F0..U+06F9): the cut the Persian interface shows numbers in. With --without-digits the
ASCII digits are left out, for a family without Persian digits of its own: the program draws
them from its Persian-digit cut behind it. With --line-metrics-of the cut takes the line
height of another font (in its own units) where that one reaches further: a Latin family
that draws Persian letters from a Persian one then gives lines room for their marks and
dots. Fonts under the SIL Open
Font License may be modified only under a new name, which the renaming gives as well.
"""
import argparse
import copy
import sys

from fontTools.ttLib import TTFont

PERSIAN_ZERO = 0x06F0
ASCII_ZERO = 0x30
# name IDs: family, unique id, full name, PostScript name, typographic family
# and subfamily.
FAMILY, UNIQUE, FULL, POSTSCRIPT, TYPO_FAMILY, TYPO_SUBFAMILY = 1, 3, 4, 6, 16, 17


def point_digits_at_persian(font):
    best = font.getBestCmap()
    missing = [PERSIAN_ZERO + i for i in range(10) if PERSIAN_ZERO + i not in best]
    if missing:
        sys.exit("make-font: no Persian digit glyphs in the source font")
    for table in font["cmap"].tables:
        if table.isUnicode():
            for i in range(10):
                table.cmap[ASCII_ZERO + i] = best[PERSIAN_ZERO + i]


def drop_ascii_digits(font):
    for table in font["cmap"].tables:
        if table.isUnicode():
            for i in range(10):
                table.cmap.pop(ASCII_ZERO + i, None)


def take_line_metrics(font, other_path):
    other = TTFont(other_path)
    ratio = font["head"].unitsPerEm / other["head"].unitsPerEm
    hhea, os2 = font["hhea"], font["OS/2"]
    other_hhea, other_os2 = other["hhea"], other["OS/2"]
    ascent = max(hhea.ascent, round(other_hhea.ascent * ratio))
    descent = max(-hhea.descent, round(-other_hhea.descent * ratio))
    hhea.ascent, hhea.descent, hhea.lineGap = ascent, -descent, 0
    os2.sTypoAscender, os2.sTypoDescender, os2.sTypoLineGap = ascent, -descent, 0
    os2.usWinAscent = max(os2.usWinAscent, round(other_os2.usWinAscent * ratio), ascent)
    os2.usWinDescent = max(os2.usWinDescent, round(other_os2.usWinDescent * ratio), descent)


def give_arabic_script(font):
    """Lets the program's shaper mirror this font's brackets in right-to-left text.

    The brackets, digits and spaces inside Persian text belong to the Arabic script's run.
    Qt's shaper the program runs with mirrors a bracket of a right-to-left run twice, so
    that it reads as written backwards, in a font whose substitutions name no Arabic script
    (Open Sans, which draws the brackets the Persian cuts lack); with one it mirrors once.
    The added script shares the features of the font's first script; of those the shaper
    applies only the ligatures there, which none of these characters form.
    """
    if "GSUB" not in font:
        return
    scripts = font["GSUB"].table.ScriptList
    if not scripts.ScriptRecord or any(r.ScriptTag == "arab" for r in scripts.ScriptRecord):
        return
    record = copy.deepcopy(scripts.ScriptRecord[0])
    record.ScriptTag = "arab"
    record.Script.LangSysRecord = []
    record.Script.LangSysCount = 0
    scripts.ScriptRecord.append(record)
    scripts.ScriptRecord.sort(key=lambda r: r.ScriptTag)
    scripts.ScriptCount = len(scripts.ScriptRecord)


def rename(font, family):
    names = font["name"]
    postscript = family.replace(" ", "")
    for record in list(names.names):
        if record.nameID in (TYPO_FAMILY, TYPO_SUBFAMILY):
            names.removeNames(nameID=record.nameID)
    for record in names.names:
        if record.nameID == FAMILY:
            record.string = family
        elif record.nameID == FULL:
            record.string = family
        elif record.nameID == UNIQUE:
            record.string = family + ";kelvani"
        elif record.nameID == POSTSCRIPT:
            record.string = postscript


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--family", required=True)
    digits = parser.add_mutually_exclusive_group()
    digits.add_argument("--persian-digits", action="store_true")
    digits.add_argument("--without-digits", action="store_true")
    parser.add_argument("--line-metrics-of")
    parser.add_argument("source")
    parser.add_argument("target")
    args = parser.parse_args()

    font = TTFont(args.source)
    # A digital signature no longer matches a changed font.
    if "DSIG" in font:
        del font["DSIG"]
    if args.persian_digits:
        point_digits_at_persian(font)
    if args.without_digits:
        drop_ascii_digits(font)
    if args.line_metrics_of:
        take_line_metrics(font, args.line_metrics_of)
    give_arabic_script(font)
    rename(font, args.family)
    font.save(args.target)


if __name__ == "__main__":
    main()
