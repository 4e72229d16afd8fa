#!/usr/bin/env python3
"""Writes the page with its faces (make web). The IPA Gothic faces are 6 MB each, and
reading one takes the browser tens of milliseconds: the windows' first drawing would wait
for them. So the page first draws in a subset of each face holding only the glyphs the
program's own texts use (every character of its sources: captions, menus, messages, the
sample's start text) and all of ASCII and Latin-1, a few hundred glyphs. The full face is
declared for every other character (unicode-range), so the browser fetches and reads it
only when such a character is shown, say one the user typed; the glyphs are the same
either way.

    page_faces.py TEMPLATE OUT_HTML FONTS_DIR FACE... -- TEXT_FILE...

TEMPLATE holds @FACES@ (replaced by the @font-face rules) and @PRELOADS@ (by the subsets'
preload links). Each FACE is FAMILY=PATH, e.g. "VM PGothic=/usr/share/.../ipagp.ttf": the
full face is copied into FONTS_DIR under its own name and its subset beside it as
NAME-ui.ttf."""

import os
import shutil
import sys

from fontTools import subset

# ASCII and Latin-1's printable characters: what a user most likely types.
BASE = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100))
# The ideographs FreeType's automatic hinter (Chromium's on Linux) measures a face's CJK
# zones and stem widths on: without them in the subset its kana and kanji would be hinted
# a pixel apart from the full face's.
HINTER_REFERENCE = (
    "田囗"
    "他们你來們到和地对對就席我时時會来為能舰說说这這齊军同已愿既星是景民照现現理用置要軍那配里開雷露面顾"
    "个为人以個大有主些因它想意生當看着者自著裡过还进進過道還"
    "她将將年得情最样樣通即吗吧听呢品响嗎师師收断斷明眼間间际陈限除陳随際隨"
    "事前學或政斯新沒没然特球第經谁起例別别制动動增指朝期构物确种調调費费都")
LAST = 0x10FFFF


def text_characters(paths):
    chars = set(BASE) | {ord(c) for c in HINTER_REFERENCE}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            chars.update(ord(c) for c in f.read() if ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0)
    return chars


def ranges(points):
    """Sorted code points as (first, last) runs."""
    out = []
    for p in sorted(points):
        if out and out[-1][1] == p - 1:
            out[-1][1] = p
        else:
            out.append([p, p])
    return out


def complement(runs):
    out, at = [], 0
    for first, last in runs:
        if first > at:
            out.append([at, first - 1])
        at = last + 1
    if at <= LAST:
        out.append([at, LAST])
    return out


def css_ranges(runs):
    return ", ".join(f"U+{a:X}" if a == b else f"U+{a:X}-{b:X}" for a, b in runs)


def make_subset(source, target, chars):
    """Keeps every table, the hinting and the metrics as they are: the glyphs must draw
    exactly as the full face draws them."""
    opts = subset.Options()
    opts.layout_features = ["*"]
    opts.name_IDs = ["*"]
    opts.name_languages = ["*"]
    opts.name_legacy = True
    opts.glyph_names = True
    opts.legacy_kern = True
    opts.notdef_outline = True
    opts.drop_tables = []
    opts.hinting = True
    opts.recalc_bounds = False
    opts.recalc_timestamp = False
    opts.prune_unicode_ranges = False
    font = subset.load_font(source, opts)
    s = subset.Subsetter(opts)
    s.populate(unicodes=sorted(chars))
    s.subset(font)
    covered = set(font.getBestCmap())
    subset.save_font(font, target, opts)
    return covered


def main(argv):
    if "--" not in argv or len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    split = argv.index("--")
    template, out_html, fonts_dir, *faces = argv[:split]
    chars = text_characters(argv[split + 1:])
    os.makedirs(fonts_dir, exist_ok=True)
    rules, preloads = [], []
    for face in faces:
        family, path = face.split("=", 1)
        name = os.path.basename(path)
        stem = os.path.splitext(name)[0]
        shutil.copyfile(path, os.path.join(fonts_dir, name))
        covered = make_subset(path, os.path.join(fonts_dir, f"{stem}-ui.ttf"), chars)
        # The characters of the texts that the face lacks go to the browser's own faces
        # at once: the full face has nothing for them either.
        full = complement(ranges(chars | covered))
        for file, runs in ((name, full), (f"{stem}-ui.ttf", ranges(covered))):
            rules.append(f'@font-face {{ font-family: "{family}"; src: url(fonts/{file}) format("truetype"); '
                         f"font-display: block;\n  unicode-range: {css_ranges(runs)}; }}")
        preloads.append(f'<link rel="preload" href="fonts/{stem}-ui.ttf" as="font" type="font/ttf" crossorigin>')
    with open(template, encoding="utf-8") as f:
        page = f.read()
    for marker, text in (("@FACES@", "\n".join(rules)), ("@PRELOADS@", "\n".join(preloads))):
        if marker not in page:
            print(f"page_faces.py: {template} has no {marker}", file=sys.stderr)
            return 1
        page = page.replace(marker, text)
    with open(out_html + ".tmp", "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(out_html + ".tmp", out_html)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
