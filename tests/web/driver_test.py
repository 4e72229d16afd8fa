#!/usr/bin/env python3
"""The web view's driver (tests/conformance/web.py) against a fixture page that keeps
the page's contract (tests/web/fixture): its keys, mouse buttons, screenshots, windows,
storage, clipboard, pop-ups, task bar and the ends of a page, each checked on what the
page then shows or holds. The last line reads "web-driver: N passed, M failed".

    tests/web/driver_test.py [ROOT]     (ROOT: the fixture folder by default)"""

import base64
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import check, here, main_window, poll, run, web  # noqa: E402

SETTINGS = "[Fixture]\ncolour=#102030\n"


def swatch(v, rgb):
    w = main_window(v)
    got = poll(lambda: v.shot().pixel(w.x + 270, w.y + 40) == rgb and rgb) or v.shot().pixel(w.x + 270, w.y + 40)
    assert got == rgb, f"the swatch shows {got}, expected {rgb}"


def log(v):
    return v.tab.eval("document.getElementById('log').value")


# ---- without a browser ----

@check("keysyms: names and characters become the browser's keys")
def _(v):
    table = {
        "Return": ("Enter", "Enter", 13, "\r", False), "Tab": ("Tab", "Tab", 9, None, False),
        "Prior": ("PageUp", "PageUp", 33, None, False), "Next": ("PageDown", "PageDown", 34, None, False),
        "space": (" ", "Space", 32, " ", False), "Escape": ("Escape", "Escape", 27, None, False),
        "q": ("q", "KeyQ", 81, "q", False), "Q": ("Q", "KeyQ", 81, "Q", True), "7": ("7", "Digit7", 55, "7", False),
        "#": ("#", "Digit3", 51, "#", True), "(": ("(", "Digit9", 57, "(", True), ",": (",", "Comma", 188, ",", False),
        "F10": ("F10", "F10", 121, None, False),
    }
    for name, want in table.items():
        got = web.key_event(name)
        assert got == want, f"{name}: {got}, expected {want}"
    try:
        web.key_event("NoSuchKey")
    except ValueError:
        return
    raise AssertionError("an unknown keysym was taken")


@check("ratio: a shot of a page at a device-pixel ratio is read in the scenarios' pixels, half ones too")
def _(v):
    # Four device pixels a row, two rows, at a ratio of 2: two design pixels by one.
    rgb = bytes(range(24))
    s = web.ScaledShot(4, 2, rgb, 2)
    assert s.pixel(0, 0) == (0, 1, 2) and s.pixel(1, 0) == (6, 7, 8), (s.pixel(0, 0), s.pixel(1, 0))
    assert s.pixel(0.5, 0.5) == (15, 16, 17), s.pixel(0.5, 0.5)  # device pixel 1, 1
    assert s.pixel(2, 0) is None
    assert s.region(0, 0, 2, 1) == bytes([0, 1, 2, 6, 7, 8]), s.region(0, 0, 2, 1)
    assert s.region(0.5, 0.5, 1, 1) == bytes([15, 16, 17]), s.region(0.5, 0.5, 1, 1)


# ---- in the browser, on the fixture ----

@check("launch: the settings seeded before the load, the window where the page puts it")
def _(v):
    v.launch(SETTINGS)
    w = main_window(v)
    assert (w.caption, w.width, w.height, w.state) == ("Fixture", 315, 218, "normal"), repr(w)
    # The window's left edge at 40 px plus its 3 px border; its top under the 22 px title bar.
    assert (w.x, w.y) == (43, 55), repr(w)
    assert w.outer == (40, 30, 321, 246), repr(w)
    swatch(v, (0x10, 0x20, 0x30))
    assert v.settings() == SETTINGS.encode()
    assert v.running()


@check("launch: no settings file is no stored item, and a fresh start forgets the last one's")
def _(v):
    v.launch(None)
    assert v.settings() is None
    swatch(v, (0, 0, 0))


@check("keys: typed text reaches the box, the page writes its settings")
def _(v):
    v.launch(None)
    v.fill(main_window(v), 20, 20, "#FF8000")
    swatch(v, (255, 128, 0))
    assert v.settings() == b"[Fixture]\ncolour=#FF8000\n", v.settings()


@check("keys: modifiers come with the key, and Ctrl or Alt types nothing")
def _(v):
    v.launch(SETTINGS)
    v.move(main_window(v), 20, 20)
    v.click(1)
    v.tab.eval("document.getElementById('log').value = ''")
    v.key("shift+Tab")
    v.move(main_window(v), 20, 20)
    v.click(1)
    v.key("End", "ctrl+Home", "ctrl+shift+End", "alt+Down", "Prior", "a", "A")
    got = log(v).split()
    want = ["key:shift+Shift", "key:shift+Tab", "key:End", "key:ctrl+Control", "key:ctrl+Home",
            "key:ctrl+Control", "key:ctrl+shift+Shift", "key:ctrl+shift+End", "key:alt+Alt", "key:alt+ArrowDown",
            "key:PageUp", "key:a", "key:shift+Shift", "key:shift+A"]
    assert got == want, got
    box = v.tab.eval("document.getElementById('box').value")
    assert box == "aA", box  # Ctrl+Home, Ctrl+Shift+End selected the whole text, typed over


@check("mouse: every button presses and releases where the pointer is; two clicks are a double-click")
def _(v):
    v.launch(None)
    w = main_window(v)
    v.tab.eval("document.getElementById('log').value = ''")
    colours = {1: (255, 0, 0), 2: (0, 255, 0), 3: (0, 0, 255)}
    for b, rgb in colours.items():
        v.move(w, 270, 40)
        v.click(b)
        swatch(v, rgb)
    v.button(3, True)
    v.move(w, 280, 50)
    v.button(3, False)
    v.click(1, 2)
    swatch(v, (255, 255, 255))
    got = log(v).split()
    assert got == ["down:0", "up:0", "down:1", "up:1", "down:2", "up:2", "down:2", "up:2", "down:0", "up:0",
                   "down:0", "up:0", "dbl"], got


@check("shots: the fast and the thorough PNG filters decode to the same pixels")
def _(v):
    v.launch(SETTINGS)
    v.fill(main_window(v), 20, 20, "#FF8000 with some text to filter")
    a = v.shot()
    r = v.tab.call("Page.captureScreenshot", {"format": "png"})
    w, h, rgb = web.decode_png(base64.b64decode(r["data"]))
    assert (w, h) == (a.width, a.height) == web.SCREEN, (w, h)
    assert rgb == a.rgb, "the two decodings differ"
    assert a.pixel(5, 5) == (0, 128, 128), a.pixel(5, 5)  # the page's background


@check("clipboard: another program's text is pasted; the page's copy is read by another program")
def _(v):
    v.launch(None)
    w = main_window(v)
    v.set_clipboard("#00FF00")
    assert v.clipboard() == "#00FF00"
    v.move(w, 100, 60)  # Paste
    v.click(1)
    swatch(v, (0, 255, 0))
    v.fill(w, 20, 20, "#123456")
    v.move(w, 30, 60)  # Copy
    v.click(1)
    assert poll(lambda: v.clipboard() == "#123456"), v.clipboard()


@check("downloads: a file the page saves lands in the program's folder")
def _(v):
    v.launch(SETTINGS)
    v.move(main_window(v), 165, 60)  # Save
    v.click(1)
    path = os.path.join(v.folder, "velmora.ini")
    assert poll(lambda: os.path.exists(path) and open(path, "rb").read() == SETTINGS.encode(), 5), os.listdir(v.folder)


@check("file chooser: the one the page opens is answered with a file of the program's folder")
def _(v):
    v.launch(None)
    w = main_window(v)
    with open(os.path.join(v.folder, "colour.txt"), "w") as f:
        f.write("#0000FF\n")
    assert not v.answer_file_dialog("open", os.path.join(v.folder, "colour.txt"), 0.3), "a chooser nobody opened"
    v.move(w, 230, 150)  # Open
    v.click(1)
    assert v.answer_file_dialog("open", os.path.join(v.folder, "colour.txt")), "no file chooser opened"
    swatch(v, (0, 0, 255))


@check("pop-ups: a menu the page opens is listed with its place, and goes when closed")
def _(v):
    v.launch(None)
    w = main_window(v)
    assert v.popups() == []
    v.move(w, 100, 110)
    v.click(3)
    assert poll(lambda: v.popups()) == [(60, 140, 102, 52)], v.popups()
    v.move(w, 100, 110)
    v.click(1)
    assert poll(lambda: v.popups() == []), v.popups()


@check("ratio 2: the page at two device pixels a CSS pixel is driven in the same pixels as at 1")
def _(v):
    # A browser of its own, at the ratio: the same places, pixels, clicks and pop-ups.
    work = web.temp_folder()
    v2 = web.WebView(v.root, work, ratio=2)
    try:
        v2.open()
        v2.launch(SETTINGS)
        assert v2.tab.eval("devicePixelRatio") == 2
        w = main_window(v2)
        assert (w.x, w.y, w.width, w.height) == (43, 55, 315, 218) and w.outer == (40, 30, 321, 246), repr(w)
        r = v2.tab.call("Page.captureScreenshot", {"format": "png"})
        assert web.decode_png(base64.b64decode(r["data"]))[:2] == (2048, 1536)
        swatch(v2, (0x10, 0x20, 0x30))
        v2.move(w, 270, 40)
        v2.click(3)
        swatch(v2, (0, 0, 255))
        v2.move(w, 100, 110)
        v2.click(3)
        assert poll(lambda: v2.popups()) == [(60, 140, 102, 52)], v2.popups()
        # A box on a half CSS pixel is drawn from the device pixel it starts on.
        v2.tab.eval("(() => { const d = document.createElement('div'); d.style.cssText = 'position:absolute;"
                    "left:600.5px;top:500.5px;width:10px;height:10px;background:#ff00ff;z-index:9999';"
                    "document.body.appendChild(d); return true; })()")
        s = poll(lambda: v2.shot().pixel(600.5, 500.5) == (255, 0, 255) and v2.shot())
        assert s, v2.shot().pixel(600.5, 500.5)
        assert s.pixel(600, 500) != (255, 0, 255), "the half pixel before the box shows it"
    finally:
        v2.close()
        web.remove(work)


@check("windows: minimised to the task bar, restored from it")
def _(v):
    v.launch(None)
    v.minimise(main_window(v))
    ws = v.windows()
    assert [w.state for w in ws] == ["minimised"], ws
    v.restore(ws[0])
    assert [w.state for w in v.windows()] == ["normal"], v.windows()
    v.activate(main_window(v))


@check("ends: the close box ends the program with its status, its settings written")
def _(v):
    v.launch(SETTINGS)
    v.close_window(main_window(v))
    assert v.exit_status(5) == 0
    assert not v.running()
    assert v.settings() == (SETTINGS + "closed=1\n").encode(), v.settings()


@check("ends: the session end closes the tab, which saves as on log-out")
def _(v):
    v.launch(SETTINGS)
    v.end_session()
    assert v.exit_status(5) == 0
    assert not v.running() and v.windows() == []
    assert v.settings() == (SETTINGS + "session=end\n").encode(), v.settings()


@check("ends: a kill asks nothing of the page; a command line is not applicable")
def _(v):
    v.launch(SETTINGS)
    v.kill()
    assert not v.running()
    assert v.exit_status(1) == -9
    assert v.settings() == SETTINGS.encode(), v.settings()
    try:
        v.command_line(["--help"])
    except web.NotApplicable:
        return
    raise AssertionError("the web view ran a command line")


def main():
    return run(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "fixture"), "web-driver")


if __name__ == "__main__":
    sys.exit(main())
