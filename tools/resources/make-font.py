#!/usr/bin/python3
"""Writes one of the interface's font cuts from a font that Debian ships.

Every cut gets a family name of its own, so that the program finds exactly the face it
bundled whatever fonts the machine has installed, and the bold cut is found by its name
alone. With --persian-digits the ASCII digits are drawn with the Persian digit glyphs
(U+06F0..U+06F9): the cut the Persian interface shows numbers in. Fonts under the SIL Open
Font License may be modified only under a new name, which the renaming gives as well.
"""
import argparse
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
    parser.add_argument("--persian-digits", action="store_true")
    parser.add_argument("source")
    parser.add_argument("target")
    args = parser.parse_args()

    font = TTFont(args.source)
    # A digital signature no longer matches a changed font.
    if "DSIG" in font:
        del font["DSIG"]
    if args.persian_digits:
        point_digits_at_persian(font)
    rename(font, args.family)
    font.save(args.target)


if __name__ == "__main__":
    main()
