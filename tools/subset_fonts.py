#!/usr/bin/python3
"""Fonts cut down to the characters a game can show, for the browser build.

    subset_fonts.py --out DIR --text-from PATH... FONT...

The characters are every one in the text files below the --text-from paths (the
content: scenes, tables, strings; the sources: texts the code writes), with the
printable ASCII range always kept for numbers and names made at run time. Each FONT
is written to DIR under its own file name, keeping only the glyphs of those
characters that it has; a font none of whose glyphs is needed is written empty of
them but still loads. Prints one line per font: its size before and after.
"""

import argparse
import os
import sys

from fontTools import subset

TEXT_SUFFIXES = {".json", ".txt", ".xml", ".csv", ".tsv", ".cc", ".h", ".md"}


def characters(paths):
    found = {chr(c) for c in range(0x20, 0x7F)}
    for path in paths:
        files = [path] if os.path.isfile(path) else (
            os.path.join(folder, name) for folder, _, names in os.walk(path) for name in names)
        for file in files:
            if os.path.splitext(file)[1] not in TEXT_SUFFIXES:
                continue
            try:
                with open(file, encoding="utf-8") as f:
                    found.update(f.read())
            except (UnicodeDecodeError, OSError):
                continue  # not text
    return {c for c in found if c.isprintable() or c == " "}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", required=True)
    parser.add_argument("--text-from", action="append", required=True)
    parser.add_argument("fonts", nargs="+")
    args = parser.parse_args()
    chars = characters(args.text_from)
    os.makedirs(args.out, exist_ok=True)
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.drop_tables += ["FFTM"]
    options.ignore_missing_unicodes = True
    for font_path in args.fonts:
        font = subset.load_font(font_path, options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(unicodes=[ord(c) for c in chars])
        subsetter.subset(font)
        out = os.path.join(args.out, os.path.basename(font_path))
        subset.save_font(font, out, options)
        print(f"subset_fonts: {os.path.basename(font_path)}: {os.path.getsize(font_path)} -> "
              f"{os.path.getsize(out)} bytes ({len(chars)} characters asked for)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
