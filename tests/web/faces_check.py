#!/usr/bin/env python3
"""The page's faces (src/web/page_faces.py), in a real browser: the first windows draw in
the subsets of the IPA Gothic faces, so the 6 MB faces are not fetched at the start; a
character outside the subsets still shows, in the full face; and every pixel is the one
the page shows with the full faces alone (the same page with only those declared). The
last line reads "web-faces: N passed, M failed".

    tests/web/faces_check.py BUILD_WEB"""

import os
import re
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, poll, run, web  # noqa: E402

FULL = ("fonts/ipag.ttf", "fonts/ipagp.ttf")
SUBSETS = ("fonts/ipag-ui.ttf", "fonts/ipagp-ui.ttf")
# The program's own characters, Latin-1 and kanji no text of the program holds.
TEXT = "見本テキスト ÀÉü 鬱蒼とした森 龍"


def fetched(v):
    names = v.tab.eval("performance.getEntriesByType('resource').map(e => new URL(e.name).pathname)")
    return {n.lstrip("/") for n in names}


def hide_caret(v):
    """The caret blinks: the pictures are compared without it."""
    v.tab.eval("(() => { const s = document.createElement('style');"
               " s.textContent = '* { caret-color: transparent !important; }';"
               " document.head.appendChild(s); return true; })()")


def full_faces_page(root, folder):
    """The page of `root` with the full faces declared alone, in `folder`."""
    with open(os.path.join(root, "index.html"), encoding="utf-8") as f:
        page = f.read()
    page = re.sub(r'<link rel="preload" href="fonts/[^"]*-ui\.ttf"[^>]*>\n?', "", page)
    page = re.sub(r'@font-face \{[^}]*-ui\.ttf[^}]*\}\n?', "", page)
    page = re.sub(r"\s*unicode-range:[^;]*;", "", page)
    with open(os.path.join(folder, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    for name in os.listdir(root):
        if name != "index.html" and (name.endswith((".js", ".wasm")) or name == "fonts"):
            os.symlink(os.path.join(os.path.abspath(root), name), os.path.join(folder, name))


def pictures(v):
    """The start, text typed into the sample box (and its faces loaded), the Favourites
    menu open."""
    out = []
    hide_caret(v)
    out.append(v.shot())
    r = v.rect("document.querySelector('[data-name=\"txtLook\"] .vm-input')")
    v.move(None, r[0] + 5, r[1] + 5)
    v.click(1)
    v.key("ctrl+a")
    v.type(TEXT)
    assert poll(lambda: v.tab.eval("document.fonts.status === 'loaded'"), 10), "the faces did not load"
    time.sleep(0.3)
    out.append(v.shot())
    v.press("alt+a")
    time.sleep(0.5)
    out.append(v.shot())
    return out


@check("faces: the first windows draw in the subsets; a character outside them shows in the full face")
def _(v):
    v.launch()
    got = fetched(v)
    assert set(SUBSETS) <= got, f"the subsets were not fetched: {sorted(got)}"
    assert not set(FULL) & got, f"a full face was fetched at the start: {sorted(got)}"
    r = v.rect("document.querySelector('[data-name=\"txtLook\"] .vm-input')")
    v.move(None, r[0] + 5, r[1] + 5)
    v.click(1)
    v.type("鬱")
    assert poll(lambda: "fonts/ipagp.ttf" in fetched(v), 10), f"no full face for 鬱: {sorted(fetched(v))}"
    loaded = poll(lambda: v.tab.eval(
        "[...document.fonts].some(f => f.family === 'VM PGothic' && f.status === 'loaded'"
        " && !f.unicodeRange.startsWith('U+20-'))"), 10)
    assert loaded, "the full proportional face did not load"


@check("faces: every pixel as with the full faces alone (start, typed text, a menu)")
def _(v):
    folder = web.temp_folder()
    ref = web.WebView(os.path.join(folder, "page"), folder)
    try:
        os.makedirs(ref.root)
        full_faces_page(v.root, ref.root)
        ref.open()
        ref.launch()
        want = pictures(ref)
        v.launch()
        got = pictures(v)
    finally:
        ref.close()
        web.remove(folder)
    for what, a, b in zip(("the start", "the typed text", "the open menu"), want, got):
        if a.rgb == b.rgb:
            continue
        differ = [(i // 3 % a.width, i // 3 // a.width) for i in range(0, len(a.rgb), 3) if a.rgb[i:i + 3] != b.rgb[i:i + 3]]
        assert not differ, f"{what}: {len(differ)} pixels differ from the full faces' page, the first at {differ[:5]}"


if __name__ == "__main__":
    sys.exit(run(sys.argv[1] if len(sys.argv) > 1 else "build-web", "web-faces"))
