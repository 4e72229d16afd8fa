#!/usr/bin/env python3
"""The web page's own services, in a real browser (headless chromium through the
conformance suite's web driver): what the page does in the browser's terms that the
scenario table does not reach. The system colours come from the page's CSS keywords
(and the classic scheme where there is none); the task bar saves the settings file's
exact bytes and loads one; a browser without an EyeDropper shows the eyedropper
disabled, with the reason as its tooltip; another program's drag dropped on the window
(its colour as application/x-color). The last line reads
"web-page: N passed, M failed".

    tests/web/page_test.py BUILD_WEB"""

import base64
import json
import os
import struct
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, here, main_window, poll, run  # noqa: E402


def swatch_rgb(v):
    """The swatch's colour (picLook, at its centre)."""
    r = v.rect("document.querySelector('[data-name=\"picLook\"]')")
    return v.shot().pixel(r[0] + r[2] // 2, r[1] + r[3] // 2)


def keyword_rgb(v, keyword):
    """A CSS colour keyword as the page resolves it."""
    return tuple(v.tab.eval(
        "(() => { const d = document.createElement('div'); d.style.color = %s; document.body.appendChild(d);"
        " const m = getComputedStyle(d).color.match(/\\d+/g).slice(0, 3).map(Number); d.remove(); return m; })()"
        % json.dumps(keyword)))


def choose_entry(v, entry):
    """The system colour list (which has the focus at the start) set to `entry` by its keys."""
    v.key("Home", *(["Down"] * entry))


# The list's entry n + 1 is system colour n.
BUTTON_FACE, ACTIVE_CAPTION = 16, 3


@check("system colours: an entry with a keyword shows the page's colour, one without the classic scheme's")
def _(v):
    v.launch()
    face = keyword_rgb(v, "ButtonFace")
    choose_entry(v, BUTTON_FACE)
    got = poll(lambda: swatch_rgb(v) == face and face) or swatch_rgb(v)
    assert got == face, f"button face shows {got}, the page's ButtonFace is {face}"
    # The active title bar has no keyword of its own: the classic navy.
    choose_entry(v, ACTIVE_CAPTION)
    got = poll(lambda: swatch_rgb(v) == (0, 0, 128) and (0, 0, 128)) or swatch_rgb(v)
    assert got == (0, 0, 128), f"the active title bar shows {got}, expected the classic 0,0,128"


SETTINGS = b"[Favorites]\nNo.1=RGB(1,2,3)\nNo.2=RGB(4,5,6)\n"


def downloaded(folder, name, timeout=10):
    path = os.path.join(folder, name)
    return poll(lambda: os.path.exists(path) and os.path.getsize(path) > 0 and open(path, "rb").read(), timeout)


@check("settings file: the task bar saves the stored bytes exactly")
def _(v):
    v.launch(SETTINGS.decode())
    folder = os.path.join(v.work, "downloads")
    os.makedirs(folder, exist_ok=True)
    v.browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder,
                                                   "browserContextId": v.context})
    v.click_at(v.rect("document.getElementById('vm-ini-save')"))
    got = downloaded(folder, "velmora.ini")
    assert got == SETTINGS, f"the download holds {got!r}, the storage {SETTINGS!r}"


@check("settings file: a file loaded from the task bar restarts the program with its favourites")
def _(v):
    v.launch(SETTINGS.decode())
    loaded = b"[Favorites]\nNo.1=RGB(7,8,9)\n"
    path = os.path.join(v.work, "loaded.ini")
    with open(path, "wb") as f:
        f.write(loaded)
    v.tab.call("DOM.enable")
    doc = v.tab.call("DOM.getDocument")
    node = v.tab.call("DOM.querySelector", {"nodeId": doc["root"]["nodeId"], "selector": "#vm-ini-file"})
    v.tab.call("DOM.setFileInputFiles", {"files": [path], "nodeId": node["nodeId"]})
    # The page starts again: the old program's list is not saved over the file.
    assert v.tab.wait("document.documentElement.dataset.ready === '1' && "
                      "performance.getEntriesByType('navigation')[0].type === 'reload'", 15), \
        "the page did not start again"
    stored = base64.b64decode(v.tab.eval("localStorage.getItem('velmora.ini')"))
    assert stored == loaded, f"the storage holds {stored!r}, the file {loaded!r}"
    v.key("alt+a", "s")
    rows = v.tab.eval("[...document.querySelectorAll('.vm-popup')].pop().textContent")
    assert "RGB(7,8,9)" in rows and "RGB(1,2,3)" not in rows, f"the favourites offered: {rows!r}"
    v.key("Escape", "Escape")


@check("eyedropper: where the browser has no EyeDropper it is disabled, its reason as the tooltip")
def _(v):
    v.launch()
    v.tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": "delete window.EyeDropper;"})
    v.tab.call("Page.reload")
    assert v.tab.wait("typeof window.EyeDropper === 'undefined' && "
                      "document.documentElement.dataset.ready === '1'", 15), "no reload without it"
    v.key("alt+v")
    row = v.tab.eval("(() => { const r = [...[...document.querySelectorAll('.vm-popup')].pop()"
                     ".querySelectorAll('.vm-row')].find(r => r.textContent.includes('スポイト'));"
                     " return r ? [r.classList.contains('vm-disabled'), r.title] : null; })()")
    assert row, "the View menu shows no eyedropper"
    assert row == [True, "この環境では画面から色を取れません。"], f"the eyedropper row: {row}"
    # Its access key chooses nothing: the menu stays open, as a desktop's does.
    v.key("e")
    assert v.tab.eval("document.querySelectorAll('.vm-popup').length") == 1, "a disabled row was chosen"
    v.key("Escape")


def colour_bytes(r, g, b):
    """application/x-color as X and GTK programs write it (16-bit channels, little-endian
    here), one char per byte: the form the page's drag carries it in."""
    return struct.pack("<4H", r * 257, g * 257, b * 257, 65535).decode("latin-1")


def message_text(v):
    return v.tab.eval("[...document.querySelectorAll('.vm-window[data-form=\"message\"] .vm-message-text')]"
                      ".map(e => e.textContent).join('|')")


@check("drag and drop: another program's colour alone becomes the colour; its refused text shows the paste's "
       "message; nothing drops while a modal window is up")
def _(v):
    v.launch()
    w = main_window(v)
    v.drop(w, 40, 40, {"application/x-color": colour_bytes(16, 32, 48)})
    got = poll(lambda: swatch_rgb(v) == (16, 32, 48) and (16, 32, 48)) or swatch_rgb(v)
    assert got == (16, 32, 48), f"after a drop of 16,32,48 as application/x-color the swatch shows {got}"
    # The plain text wins over the colour, read as the paste button reads it.
    v.drop(w, 40, 40, {"text/plain": "#0A0B0C", "application/x-color": colour_bytes(200, 200, 200)})
    got = poll(lambda: swatch_rgb(v) == (10, 11, 12) and (10, 11, 12)) or swatch_rgb(v)
    assert got == (10, 11, 12), f"after a drop of the text #0A0B0C the swatch shows {got}"
    v.drop(w, 40, 40, {"text/plain": "not a colour"})
    assert poll(lambda: message_text(v)), "a refused text showed no message"
    v.key("Return")
    assert poll(lambda: not message_text(v)), "the message stayed"
    assert swatch_rgb(v) == (10, 11, 12), "a refused text changed the colour"
    # With the About window up the main window takes nothing.
    v.key("alt+h", "a")
    assert poll(lambda: any(x.form == "frmAbout" for x in v.windows())), "the About window did not open"
    v.drop(w, 40, 40, {"text/plain": "#FFFFFF"})
    v.key("Escape")
    assert poll(lambda: not any(x.form == "frmAbout" for x in v.windows())), "the About window stayed"
    assert swatch_rgb(v) == (10, 11, 12), f"a drop under a modal window changed the colour to {swatch_rgb(v)}"
    assert not message_text(v), "a drop under a modal window showed a message"


def main():
    return run(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build-web"), "web-page")


if __name__ == "__main__":
    sys.exit(main())
