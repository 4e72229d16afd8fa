"""The scenarios: what a user does and what then shows, the same for every view.

Each scenario runs in the program that the one before it left running, unless it asks
for a fresh start (`fresh`, or a settings file of its own) or the one before failed.
So a scenario that relies only on what it sets itself shares the program; one that
needs the start-up state starts afresh. `leaves_state` marks a scenario after which
the next one must start afresh (a window left open, a setting changed)."""

from steps import (Activate, BesideMain, BoxText, Click, ClickTwice, Clipboard, CloseBox, Colours, Command, Copies,
                   DifferentImage, Fill, Ended, EndSession, Focus, FocusFrom, Key, MenuImage, Minimise, MoveTo, Pixel,
                   Press, Relaunch, Release, Remember, Restore, Running, SameImage, SetClipboard, Settings, Shown,
                   Swatch, Type, Unmoved)


class Scenario:
    def __init__(self, name, steps, fresh=False, settings=None, leaves_state=False, given=None, keeps=False):
        self.name, self.steps = name, list(steps)
        self.settings = settings
        self.fresh = fresh or settings is not None
        self.leaves_state = leaves_state
        # given: (tag, steps) that bring the program into the state the scenario starts
        # from; run unless the scenario before left that state (`keeps`).
        self.given, self.keeps = given, keeps


SCENARIOS = []


def scenario(name, *steps, **kw):
    SCENARIOS.append(Scenario(name, steps, **kw))


# Colours as they show on the screen, r,g,b.
BLACK = (0, 0, 0)
PALE_CYAN = (192, 255, 255)  # the copy labels' text colour, 0x00FFFFC0
BAR_BACK = [(255, 192, 192), (192, 255, 192), (192, 192, 255)]
CHANNEL = ["Red", "Green", "Blue"]


def rgb_of(k, v):
    c = [0, 0, 0]
    c[k] = v
    return tuple(c)


def set_colour(r, g, b):
    """The colour typed into the three channel boxes (each selected by a click and
    Home, Shift+End, then overwritten)."""
    return [Fill(f"frmColor.txtCol({k})", str(v)) for k, v in enumerate((r, g, b))]


def colour(r, g, b):
    """A `given`: the colour r, g, b in the editor."""
    return (f"colour {r},{g},{b}", set_colour(r, g, b) + [Swatch((r, g, b))])


def bar(k):
    return f"frmColor.lblCol({k})"


# ---- start-up ----

scenario(
    "start-up: black, the three copy texts",
    Swatch(BLACK),
    Copies("RGB(0,0,0)", "&H00000000", "#000000"),
    fresh=True)

scenario(
    "start-up: the focus on the system colour list (Down chooses its entry 1)",
    Key("Down"),
    Pixel("frmColor.picLook", BLACK, negate=True),
    Copies(None, "&H80000000", None),
    fresh=True, leaves_state=True)

scenario(
    "start-up: the sample box shows both lines of its text",
    Colours("frmColor.txtLook", PALE_CYAN, part=(0, 0.5)),
    Colours("frmColor.txtLook", PALE_CYAN, part=(0.5, 1)),
    fresh=True)

scenario(
    "sample text: typed text replaces it and copies back",
    Click("frmColor.txtLook"), Key("ctrl+Home", "ctrl+shift+End"), Type("abc 123"),
    Key("ctrl+Home", "ctrl+shift+End", "ctrl+Insert"),
    Clipboard("abc 123"),
    fresh=True, leaves_state=True)

# ---- Tab orders ----

MAIN_TAB = ["cmdPaste", "lblCopy(0)", "lblCopy(1)", "lblCopy(2)", "cmdEnd", "txtLook", "optSel(0)",
            "optSel(1)", "txtCol(0)", "txtCol(1)", "txtCol(2)", "cmbSys"]
scenario(
    "Tab order: the main window, Tab from the list round to it",
    FocusFrom("frmColor.cmbSys"),
    *[s for c in MAIN_TAB for s in (Key("Tab"), Focus("frmColor." + c))],
    fresh=True)
scenario(
    "Tab order: the main window, Shift+Tab from the list round to it",
    FocusFrom("frmColor.cmbSys"),
    *[s for c in reversed(["cmbSys"] + MAIN_TAB[:-1]) for s in (Key("shift+Tab"), Focus("frmColor." + c))],
    fresh=True)

PAL_TAB = ["optChk(1)", "optChk(2)", "chkRefresh", "cmdHide", "picPal", "lblBar", "optChk(0)"]
open_palette = [Key("alt+v", "p"), Shown("frmPal"), Activate("frmPal")]
scenario(
    "Tab order: the palette, Tab round from its first option",
    *open_palette,
    Click("frmPal.optChk(0)"), FocusFrom("frmPal.optChk(0)"),
    *[s for c in PAL_TAB for s in (Key("Tab"), Focus("frmPal." + c))],
    fresh=True)
scenario(
    "Tab order: the palette, Shift+Tab round from its first option",
    *open_palette,
    Click("frmPal.optChk(0)"), FocusFrom("frmPal.optChk(0)"),
    *[s for c in reversed(["optChk(0)"] + PAL_TAB[:-1]) for s in (Key("shift+Tab"), Focus("frmPal." + c))],
    fresh=True)

ONE_FAVOURITE = "[Favorites]\nNo.1=RGB(10,20,30)\n"
open_dialog = [Key("alt+a", "d", "Home", "Return"), Shown("frmDel", caption="RGB(10,20,30)"), Activate("frmDel")]
scenario(
    "Tab order: the deletion dialog, Cancel first, then OK and back",
    *open_dialog, FocusFrom("frmDel.cmdCancel"),
    Key("Tab"), Focus("frmDel.cmdOk"), Key("Tab"), Focus("frmDel.cmdCancel"),
    Key("shift+Tab"), Focus("frmDel.cmdOk"),
    settings=ONE_FAVOURITE, leaves_state=True)

# ---- Enter, Esc and Space in each kind of control ----

scenario(
    "keys: Enter and Esc in the closed system colour list change nothing",
    Key("Return", "Escape"), Swatch(BLACK), Running(),
    Key("Down"), Copies(None, "&H80000000", None),
    fresh=True, leaves_state=True)
scenario(
    "keys: the open system colour list takes Enter",
    Key("alt+Down"), Key("Down", "Down", "Return"),
    Copies(None, "&H80000001", None),
    fresh=True, leaves_state=True)
scenario(
    "keys: the open system colour list closes on Esc without a change",
    Key("alt+Down"), Key("Down", "Down", "Escape"),
    Copies(None, "&H00000000", None),
    fresh=True, leaves_state=True)
scenario(
    "keys: Enter and Esc in a channel box change nothing, the focus stays",
    Click("frmColor.txtCol(1)", dx=2), Key("Return", "Escape", "Up"), Swatch((40, 61, 80)),
    given=colour(40, 60, 80))
scenario(
    "keys: Space on the option ForeColor makes the letters the target",
    Key("Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Tab"),  # from the list to ForeColor
    Key("space"), Swatch(PALE_CYAN), Copies(None, "&H00FFFFC0", None),
    fresh=True, leaves_state=True)
for key in ("space", "Return"):
    scenario(
        f"keys: {key} on the paste button pastes",
        SetClipboard("#0A0B0C"), Key("Tab"), Key(key), Swatch((10, 11, 12)),
        fresh=True)
    for i, text in enumerate(["RGB(0,0,0)", "&H00000000", "#000000"]):
        scenario(
            f"keys: {key} on copy label {i} copies",
            SetClipboard("-"), Key(*["Tab"] * (2 + i)), Key(key), Clipboard(text),
            Pixel(f"frmColor.lblCopy({i})", BLACK, dx=3),
            fresh=True)
    scenario(
        f"keys: {key} on the Quit button quits",
        Key(*["Tab"] * 5), Key(key), Ended(0), Settings(None),
        fresh=True)

scenario(
    "keys: Esc in the palette hides it",
    *open_palette, Click("frmPal.optChk(0)"), Key("Escape"), Shown("frmPal", False),
    fresh=True)
scenario(
    "keys: Space on Hide hides the palette",
    *open_palette, Click("frmPal.optChk(0)"), Key("shift+Tab", "shift+Tab", "shift+Tab"), Key("space"),
    Shown("frmPal", False),
    fresh=True)
scenario(
    "keys: arrows in the palette's options choose the fixed channel",
    *open_palette, Click("frmPal.optChk(0)"),
    Key("Down"), Colours("frmPal.lblBar", BAR_BACK[1], least=200),
    Key("Down"), Colours("frmPal.lblBar", BAR_BACK[2], least=200),
    Key("Up", "Up"), Colours("frmPal.lblBar", BAR_BACK[0], least=200),
    fresh=True)

for key in ("Return", "Escape"):
    scenario(
        f"keys: {key} in the deletion dialog cancels",
        *open_dialog, Key(key), Shown("frmDel", False),
        Key("alt+q"), Ended(0), Settings(["[Favorites]", "No.1=RGB(10,20,30)"]),
        settings=ONE_FAVOURITE)
scenario(
    "keys: Tab to OK and Enter in the deletion dialog deletes",
    *open_dialog, Key("Tab", "Return"), Shown("frmDel", False),
    Key("alt+q"), Ended(0), Settings(None),
    settings=ONE_FAVOURITE)

# ---- access keys ----

scenario("access keys: Alt+Q presses the Quit button",
         Key("alt+q"), Ended(0), Settings(None), fresh=True)
scenario("access keys: Edit, Quit (Alt+E, Q)",
         Key("alt+e", "q"), Ended(0), Settings(None), fresh=True)
scenario(
    "access keys: Edit, exchange Fore and Back (Alt+E, S), twice",
    Key("alt+e", "s"), Swatch(PALE_CYAN), Key("alt+e", "s"), Swatch(BLACK),
    fresh=True)
scenario(
    "access keys: Edit, fill with ForeColor (Alt+E, F)",
    Key("alt+e", "f"), Swatch(PALE_CYAN), Colours("frmColor.txtLook", BLACK, least=2000, near=10, present=False),
    fresh=True)
scenario(
    "access keys: Edit, fill with BackColor (Alt+E, B) hides the letters",
    Colours("frmColor.txtLook", PALE_CYAN), Key("alt+e", "b"), Swatch(BLACK),
    Colours("frmColor.txtLook", PALE_CYAN, present=False),
    fresh=True)
scenario(
    "access keys: Edit, clear the text (Alt+E, C), then back to the start (Alt+E, D)",
    Key("alt+e", "c"), Colours("frmColor.txtLook", PALE_CYAN, present=False),
    *set_colour(90, 0, 0), Swatch((90, 0, 0)),
    Key("alt+e", "d"), Swatch(BLACK), Colours("frmColor.txtLook", PALE_CYAN),
    fresh=True)
scenario(
    "access keys: Edit, other forms (Alt+E, O) copies the first form",
    SetClipboard("-"), Key("alt+e", "o", "Home", "Return"), Clipboard("rgb(255 128 0)"),
    given=colour(255, 128, 0))
scenario(
    "access keys: View, palette (Alt+V, P) opens it beside the main window; again closes it",
    Key("alt+v", "p"), Shown("frmPal"), BesideMain(),
    Activate("frmColor"), Key("alt+v", "p"), Shown("frmPal", False),
    fresh=True)
scenario(
    "access keys: Favourites, add (Alt+A, A), choose (Alt+A, S), delete (Alt+A, D, Alt+O)",
    *set_colour(1, 2, 3), Key("alt+a", "a"),
    *set_colour(0, 0, 0), Key("alt+a", "s", "Home", "Return"), Swatch((1, 2, 3)),
    Key("alt+a", "d", "Home", "Return"), Shown("frmDel", caption="RGB(1,2,3)"), Key("alt+o"),
    Shown("frmDel", False), Key("alt+q"), Ended(0), Settings(None),
    fresh=True)
scenario(
    "access keys: the deletion dialog's Cancel (Alt+C) keeps the favourite",
    *open_dialog, Key("alt+c"), Shown("frmDel", False), Key("alt+a", "a"),
    Key("alt+q"), Ended(0), Settings(["[Favorites]", "No.1=RGB(10,20,30)", "No.2=RGB(0,0,0)"]),
    settings=ONE_FAVOURITE)
scenario(
    "access keys: the placeholder Cancel of an empty favourites menu does nothing",
    Key("alt+a", "s", "c"), Swatch(BLACK), Key("alt+a", "d", "c"), Shown("frmDel", False), Running(),
    fresh=True)

# ---- menus refreshed when they open ----

scenario(
    "menus: the other forms show the current colour when the Edit menu opens",
    MenuImage("black", "alt+e", "o"),
    *set_colour(255, 128, 0), Swatch((255, 128, 0)),
    MenuImage("orange", "alt+e", "o"), MenuImage("orange again", "alt+e", "o"),
    DifferentImage("black", "orange"), SameImage("orange", "orange again"),
    fresh=True)

# ---- channel bars: every button, a drag, double-clicks ----

for k in range(3):
    for button in (1, 2, 3):
        scenario(
            f"bar {CHANNEL[k]}: a press with button {button} sets the value under the pointer",
            # The bar begins at client x 10: pixel p of the bar is value p.
            Press(bar(k), button, dx=100 + button), Swatch(rgb_of(k, 100 + button)),
            Release(button), Swatch(rgb_of(k, 100 + button)),
            given=colour(0, 0, 0))

scenario(
    "bar Red: a drag follows the pointer, 255 beyond the end and 0 before the start",
    Press(bar(0), 1, dx=20), MoveTo(bar(0), dx=60), MoveTo(bar(0), dx=128), Swatch((128, 0, 0)),
    MoveTo(bar(0), dx=300), Swatch((255, 0, 0)),
    MoveTo(bar(0), dx=-20), Swatch((0, 0, 0)),
    MoveTo(bar(0), dx=77), Release(1), Swatch((77, 0, 0)),
    # With no button held a move changes nothing.
    MoveTo(bar(0), dx=150), Swatch((77, 0, 0)),
    given=colour(0, 0, 0))

for button in (1, 2, 3):
    scenario(
        f"bar Green: the second press of a double-click with button {button} counts",
        ClickTwice(bar(1), button, dx=50 + button, shift=1), Swatch((0, 51 + button, 0)),
        # Nothing is left held: a move does not drag.
        MoveTo(bar(1), dx=120), Swatch((0, 51 + button, 0)),
        given=colour(0, 0, 0))

# ---- copy labels: every button, the pressed look, double-clicks ----

COPY = ["RGB(16,32,48)", "&H00302010", "#102030"]
for i, text in enumerate(COPY):
    for button in (1, 2, 3):
        scenario(
            f"copy label {i}: button {button} copies, pressed look while held",
            SetClipboard("-"),
            Press(f"frmColor.lblCopy({i})", button, dx=3),
            Pixel(f"frmColor.lblCopy({i})", PALE_CYAN, dx=3), Clipboard(text),
            Release(button),
            Pixel(f"frmColor.lblCopy({i})", BLACK, dx=3),
            given=colour(16, 32, 48), keeps=True)
    for button in (1, 2, 3):
        scenario(
            f"copy label {i}: a double-click with button {button} copies and leaves no pressed look",
            SetClipboard("-"),
            Click(f"frmColor.lblCopy({i})", button, count=2, dx=3),
            Clipboard(text),
            Pixel(f"frmColor.lblCopy({i})", BLACK, dx=3),
            given=colour(16, 32, 48), keeps=True)

# ---- channel boxes: typing and the step keys ----

scenario(
    "channel boxes: typed values set the colour; over 255 gives 255",
    *set_colour(200, 100, 999),
    Swatch((200, 100, 255)),
    BoxText("frmColor.txtCol(2)", "255"),
    Copies("RGB(200,100,255)", "&H00FF64C8", "#C864FF"))

for k in range(3):
    box = f"frmColor.txtCol({k})"
    steps = [Click(box, dx=2)]
    for key, value in (("Up", 101), ("Down", 100), ("Prior", 116), ("Next", 100), ("Next", 84), ("Prior", 100)):
        steps += [Key(key), Swatch(tuple(value if i == k else 100 for i in range(3)))]
    scenario(
        f"channel box {CHANNEL[k]}: Up, Down, PgUp and PgDn step the value",
        *steps, BoxText(box, "100"),
        given=colour(100, 100, 100), keeps=True)

scenario(
    "channel boxes: the step keys stop at 0 and 255",
    Click("frmColor.txtCol(0)", dx=2), Key("Up", "Up", "Prior"),
    Click("frmColor.txtCol(1)", dx=2), Key("Down", "Down", "Next"),
    Swatch((255, 0, 0)),
    given=colour(254, 1, 0))

# ---- the clipboard both ways ----

PASTES = [
    ("#102030", (16, 32, 48)),
    ("RGB(255,128,0)", (255, 128, 0)),
    ("&H000080FF&", (255, 128, 0)),
    ("33023", (255, 128, 0)),
    ("QBColor(12)", (255, 0, 0)),
    ("vbGreen", (0, 255, 0)),
]
for text, rgb in PASTES:
    scenario(
        f"paste: another program's {text}",
        SetClipboard(text), Click("frmColor.cmdPaste"), Swatch(rgb),
        given=colour(1, 2, 3))

scenario(
    "paste: a text no notation takes shows the message, Enter closes it",
    SetClipboard("vbOrange"), Click("frmColor.cmdPaste"),
    Shown("message"), Key("Return"), Shown("message", False), Running())

scenario(
    "paste: a system code enters system-colour mode; a click on the swatch leaves it",
    SetClipboard("&H8000000F"), Click("frmColor.cmdPaste"),
    Copies(None, "&H8000000F", None),
    Click("frmColor.picLook"),
    Pixel("frmColor.picLook", BLACK, negate=True))

# ---- the palette ----

scenario(
    "palette: a press in the field picks the colour under the pointer",
    *open_palette,
    # Red fixed at 0: field pixel (x, y) is 0, 2x, 2y.
    Click("frmPal.picPal", dx=50, dy=20), Swatch((0, 100, 40)),
    Click("frmPal.picPal", 3, dx=10, dy=100), Swatch((0, 20, 200)),
    given=colour(0, 0, 0))
scenario(
    "palette: a press on its bar sets the fixed channel's box",
    *open_palette,
    Click("frmPal.lblBar", dx=60), Swatch((120, 0, 0)),
    Click("frmPal.lblBar", 2, dx=129), Swatch((255, 0, 0)),
    fresh=True)
scenario(
    "palette: sync off leaves the field; sync on follows the fixed channel",
    *open_palette,
    Pixel("frmPal.picPal", (0, 0, 0), dx=0, dy=0),
    *set_colour(200, 0, 0), Swatch((200, 0, 0)),
    Pixel("frmPal.picPal", (0, 0, 0), dx=0, dy=0),
    Click("frmPal.chkRefresh"), Pixel("frmPal.picPal", (200, 0, 0), dx=0, dy=0),
    *set_colour(100, 0, 0), Pixel("frmPal.picPal", (100, 0, 0), dx=0, dy=0),
    fresh=True)
scenario(
    "palette: minimising the main window hides it, restoring shows it at its place",
    *open_palette, Remember("frmPal", "palette"),
    Minimise("frmColor"), Shown("frmPal", False),
    Restore("frmColor"), Shown("frmPal"), Unmoved("frmPal", "palette"),
    fresh=True)
scenario(
    "palette: the Hide button and the close box hide it; it opens again",
    *open_palette, Click("frmPal.cmdHide"), Shown("frmPal", False),
    Activate("frmColor"), Key("alt+v", "p"), Shown("frmPal"),
    CloseBox("frmPal"), Shown("frmPal", False), Running(),
    Activate("frmColor"), Key("alt+v", "p"), Shown("frmPal"),
    fresh=True)

# ---- favourites ----

MANY = 32767


def many_favourites():
    lines = ["[Favorites]"]
    for n in range(1, MANY + 1):
        lines.append(f"No.{n}=RGB({n % 256},{n // 256 % 256},7)")
    return "\n".join(lines) + "\n"


LAST = f"RGB({MANY % 256},{MANY // 256 % 256},7)"
scenario(
    "favourites: the last of 32,767 is chosen from the menu",
    Key("alt+a", "s", "End", "Return"), Swatch((MANY % 256, MANY // 256 % 256, 7)),
    settings=many_favourites())
scenario(
    "favourites: the last of 32,767 is offered for deletion",
    Key("alt+a", "d", "End", "Return"), Shown("frmDel", caption=LAST),
    Key("Escape"), Shown("frmDel", False),
    settings=many_favourites())
scenario(
    "favourites: added, kept after a restart, chosen",
    *set_colour(5, 6, 7), Key("alt+a", "a"), Key("alt+q"), Ended(0),
    Settings(["[Favorites]", "No.1=RGB(5,6,7)"]),
    Relaunch(), Swatch(BLACK), Key("alt+a", "s", "Home", "Return"), Swatch((5, 6, 7)),
    fresh=True)

scenario(
    "favourites: read from the file in order, a key not in the RGB form passed over, saved renumbered",
    Key("alt+a", "s", "Home", "Down", "Return"), Swatch((0, 0, 255)),
    Key("alt+a", "a"), Key("alt+q"), Ended(0),
    Settings(["[Favorites]", "No.1=RGB(255,0,0)", "No.2=rgb(0,0,255)", "No.3=RGB(0,0,255)"]),
    settings="[Favorites]\nNo.1=RGB(255,0,0)\nNo.2=hello\nNo.3=rgb(0,0,255)\n")
scenario(
    "favourites: the deletion dialog's close box cancels",
    *open_dialog, CloseBox("frmDel"), Shown("frmDel", False), Running(),
    Key("alt+q"), Ended(0), Settings(["[Favorites]", "No.1=RGB(10,20,30)"]),
    settings=ONE_FAVOURITE)

# ---- quitting and the session end ----

scenario("quit: the close box ends the program, no settings file",
         CloseBox("frmColor"), Ended(0), Settings(None), fresh=True)
scenario("quit: the Quit button ends the program",
         Click("frmColor.cmdEnd"), Ended(0), Settings(None), fresh=True)
scenario(
    "quit: the palette open at the close is hidden at the next start",
    Key("alt+v", "p"), Shown("frmPal"), Activate("frmColor"), Key("alt+q"), Ended(0),
    Relaunch(), Shown("frmPal", False),
    fresh=True)
scenario(
    "session end: a favourite added is saved",
    *set_colour(10, 20, 30),
    Key("alt+a", "a"), EndSession(), Ended(),
    Settings(["[Favorites]", "No.1=RGB(10,20,30)"]),
    fresh=True)

# ---- additions ----

scenario(
    "eyedropper: View, eyedropper (Alt+V, E) takes the pixel clicked",
    Key("alt+v", "e"), MoveTo(bar(0), dx=200), Click(bar(0), dx=200), Swatch(BAR_BACK[0]),
    given=colour(0, 0, 0))
scenario(
    "eyedropper: Esc cancels it",
    Key("alt+v", "e"), MoveTo(bar(1), dx=200), Key("Escape"), Click(bar(1), dx=200), Swatch((0, 200, 0)),
    given=colour(0, 0, 0))
scenario(
    "eyedropper: a right click cancels it",
    Key("alt+v", "e"), MoveTo(bar(2), dx=200), Click(bar(2), 3, dx=200), Swatch((0, 0, 0)),
    Click(bar(2), dx=150), Swatch((0, 0, 150)),
    given=colour(0, 0, 0))
scenario(
    "command line: --convert prints the three copy texts and opens no window",
    Command(["--convert", "#FF8000"], 0, "RGB(255,128,0)\t&H000080FF\t#FF8000\n"))
scenario(
    "command line: --convert of a text no notation takes ends with status 1",
    Command(["--convert", "vbOrange"], 1, ""))
OTHER = ["rgb(255 128 0)", "rgb(255, 128, 0)", "hsl(30.1 100% 50%)", "#ff8000", "0xFF8000",
         "Color.FromArgb(255, 128, 0)", "255, 128, 0"]
scenario(
    "other forms: each item copies its form of the colour",
    SetClipboard("-"),
    # Each item's text differs from the one before, so the clipboard shows each choice.
    *[s for i, text in enumerate(OTHER) for s in (Key("alt+e", "o", "Home", *["Down"] * i, "Return"), Clipboard(text))],
    given=colour(255, 128, 0), keeps=True)
scenario(
    "palette keys: arrows move the field's point, Enter picks it",
    *open_palette, Click("frmPal.optChk(0)"), Key("shift+Tab", "shift+Tab"),  # to the field
    Key("Return"), Pixel("frmColor.picLook", (0, 0, 0), negate=True),
    fresh=True, leaves_state=True)
scenario(
    "palette keys: End and Home on the bar set the fixed channel to 255 and 0",
    *open_palette, Click("frmPal.optChk(0)"), Key("shift+Tab"),  # to the bar
    Key("End"), Swatch((255, 0, 0)), Key("Home"), Swatch((0, 0, 0)),
    fresh=True, leaves_state=True)

import scenarios_gpl  # noqa: E402,F401  (the palette files)
import scenarios_hsl  # noqa: E402,F401  (the hue window)
import scenarios_about  # noqa: E402,F401  (the window "バージョン情報")
import scenarios_dnd  # noqa: E402,F401  (drag and drop)
import scenarios_scheme  # noqa: E402,F401  (the desktop's colour scheme changing)
