"""The favourites and palette files (.gpl): the favourites menu's two items reached with
keys, the desktop's file dialog answered as a user answers it (the full path of a file
in the program's folder typed over the offered name, then Enter), and what the file or
the settings file then holds; the command line's two options."""

import os
import time

from scenarios import scenario
from steps import Command, Ended, Failed, Key, Running, Settings, Shown, Swatch, poll

EXPORT_TITLE = "パレットファイルに書き出す"
IMPORT_TITLE = "パレットファイルから読み込む"


def _path(view, name):
    """The file `name` in the program's folder as the view's dialogs take a path."""
    p = os.path.join(view.folder, name)
    if view.name == "win32":
        return "Z:" + p.replace("/", "\\")  # wine's drive for the root of the file system
    return p


class WriteFile:
    """A file put in the program's folder (as another program would leave it there)."""

    def __init__(self, name, data):
        self.name, self.data = name, data

    def run(self, ctx):
        with open(os.path.join(ctx.view.folder, self.name), "wb") as f:
            f.write(self.data)

    def __repr__(self):
        return f"WriteFile({self.name})"


class AnswerFileDialog:
    """The file dialog titled `title` answered: the offered name selected (End,
    Shift+Home) and replaced by the full path of `name` in the program's folder, then
    Enter; the dialog then closes."""

    def __init__(self, title, name):
        self.title, self.name = title, name

    def run(self, ctx):
        answer = getattr(ctx.view, "answer_file_dialog", None)
        if answer:  # the view's file dialogs are the browser's own (the web page)
            if not answer(self.title, os.path.join(ctx.view.folder, self.name)):
                raise Failed(f"no file dialog {self.title} opened")
            return
        Shown("message", caption=self.title).run(ctx)
        ctx.view.activate(next(w for w in ctx.view.windows() if w.caption == self.title))
        ctx.view.key("End", "shift+Home")
        ctx.view.type(_path(ctx.view, self.name))
        time.sleep(0.3)
        ctx.view.key("Return")
        Shown("message", False, caption=self.title).run(ctx)

    def __repr__(self):
        return f"AnswerFileDialog({self.title}, {self.name})"


class FileHolds:
    """The file `name` in the program's folder holds exactly `data` (None: there is none)."""

    def __init__(self, name, data):
        self.name, self.data = name, data

    def run(self, ctx):
        path = os.path.join(ctx.view.folder, self.name)

        def check():
            if not os.path.exists(path):
                return None if self.data is None else f"no file {self.name}"
            with open(path, "rb") as f:
                got = f.read()
            if self.data is None:
                return f"{self.name} was written: {got[:200]!r}"
            return None if got == self.data else f"{self.name} holds {got[:300]!r}, expected {self.data[:300]!r}"

        poll(check, timeout=5.0)

    def __repr__(self):
        return f"FileHolds({self.name})"


TWO = "[Favorites]\nNo.1=RGB(10,20,30)\nNo.2=rgb(255,0,128)\n"
TWO_LINES = ["[Favorites]", "No.1=RGB(10,20,30)", "No.2=rgb(255,0,128)"]

scenario(
    "palette files: Alt+A, E writes every favourite in order to the file chosen in the save dialog",
    Key("alt+a", "e"), AnswerFileDialog(EXPORT_TITLE, "fav.gpl"),
    FileHolds("fav.gpl", b"GIMP Palette\nName: fav\n#\n 10  20  30\tRGB(10,20,30)\n255   0 128\trgb(255,0,128)\n"),
    Running(), Key("alt+q"), Ended(0), Settings(TWO_LINES),
    settings=TWO)

scenario(
    "palette files: Esc in the save dialog writes nothing",
    Key("alt+a", "e"), Shown("message", caption=EXPORT_TITLE), Key("Escape"),
    Shown("message", False, caption=EXPORT_TITLE), FileHolds("velmora.gpl", None),
    Key("alt+q"), Ended(0), Settings(TWO_LINES),
    settings=TWO)

scenario(
    "palette files: Alt+A, I adds the chosen file's colours after the favourites, saved at the close",
    WriteFile("web.gpl", b"GIMP Palette\r\nName: web\r\n# two\r\n  0 128 255\tSky\r\n  1   2   3\r\n"),
    Key("alt+a", "i"), AnswerFileDialog(IMPORT_TITLE, "web.gpl"),
    # The first imported favourite, the third item of the choose menu, is chosen as any.
    Key("alt+a", "s", "Home", "Down", "Down", "Return"), Swatch((0, 128, 255)),
    Key("alt+q"), Ended(0), Settings(TWO_LINES + ["No.3=RGB(0,128,255)", "No.4=RGB(1,2,3)"]),
    settings=TWO)

scenario(
    "palette files: a malformed file is refused with a message and adds nothing",
    WriteFile("bad.gpl", b"GIMP Palette\n1 2 3\n4 5\n"),
    Key("alt+a", "i"), AnswerFileDialog(IMPORT_TITLE, "bad.gpl"),
    Shown("message", caption="Velmora"), Key("Return"), Shown("message", False, caption="Velmora"),
    Key("alt+q"), Ended(0), Settings(TWO_LINES),
    settings=TWO)

scenario(
    "command line: --export-gpl with no favourites writes an empty palette and opens no window",
    Command(["--export-gpl", "none.gpl"], 0, ""))

scenario(
    "command line: --import-gpl of a missing file ends with status 1",
    Command(["--import-gpl", "missing.gpl"], 1, ""))
