"""The hue window (View menu, 色相・彩度): its place in the design table, and the
scenarios that open it through the real menu, set the colour from it, see it follow the
main window, and read the contrast of the sample. Imported by one line at the end of
scenarios.py."""

import design
from scenarios import colour, scenario, set_colour
from steps import Activate, BoxText, Click, Clipboard, Colours, Copies, Key, SetClipboard, Shown, Swatch, Type

# The window as designed (src/hsl/frmHsl.cpp), registered with the design table.
design.CLIENT["frmHsl"] = (324, 286)
design.CAPTION["frmHsl"] = "色相・彩度"
_rows = (240, 600, 960)
_twips = {"fraHsl": (None, 30, 0, 4800, 1335), "fraHsv": (None, 30, 1335, 4800, 1335),
          "fraContrast": (None, 30, 2670, 4800, 1155),
          "lblRatio": ("fraContrast", 1275, 240, 1125, 255),
          "lblPreview": ("fraContrast", 2520, 210, 2160, 315),
          "cmdClose": (None, 3555, 3885, 1275, 345)}
for _m, _frame in ((0, "fraHsl"), (1, "fraHsv")):
    _model = ("Hsl", "Hsv")[_m]
    for _k, _top in enumerate(_rows):
        _twips[f"pic{_model}({_k})"] = (_frame, 960, _top, 3150, 255)
        _twips[f"txt{_model}({_k})"] = (_frame, 4200, _top, 495, 270)
for _i in range(2):
    for _j in range(2):
        _twips[f"lblVerdict({2 * _i + _j})"] = ("fraContrast", 1275 + 1245 * _j, 630 + 240 * _i, 1125, 195)
design._TWIPS["frmHsl"] = _twips
design.RECTS["frmHsl"] = design._pixels("frmHsl")
design.FRAMES.update({"fraHsl", "fraHsv", "fraContrast"})

PASS, FAIL = (0, 96, 0), (176, 0, 0)  # the verdicts' text colours
# Each scenario that leaves the window open says so: the next one starts afresh.
open_hsl = [Key("alt+v", "h"), Shown("frmHsl"), Activate("frmHsl")]

scenario(
    "hue window: opened from the View menu (Alt+V, H), a hue typed (Alt+H) changes the main window",
    *open_hsl, Key("alt+h"), Type("120"),
    Swatch((0, 255, 0)), Copies("RGB(0,255,0)", "&H0000FF00", "#00FF00"),
    given=colour(255, 0, 0), leaves_state=True)
scenario(
    "hue window: lightness and value typed there, read back from the main window",
    *open_hsl, Key("alt+l"), Type("25"), Swatch((0, 0, 128)),
    Key("alt+v"), Type("100"), Swatch((0, 0, 255)),
    BoxText("frmHsl.txtHsl(2)", "50"),
    given=colour(0, 0, 255), leaves_state=True)
scenario(
    "hue window: a change in the main window comes back to its boxes",
    *open_hsl, Activate("frmColor"), *set_colour(255, 128, 0), Swatch((255, 128, 0)),
    BoxText("frmHsl.txtHsl(0)", "30"), BoxText("frmHsl.txtHsv(2)", "100"),
    given=colour(0, 0, 0), leaves_state=True)
scenario(
    "hue window: the contrast of the sample, its verdicts, and the ratio copied",
    *open_hsl, SetClipboard("-"), Click("frmHsl.lblRatio"), Clipboard("18.99:1"),
    Colours("frmHsl.lblVerdict(1)", PASS),
    Activate("frmColor"), *set_colour(118, 118, 118), Swatch((118, 118, 118)),
    Colours("frmHsl.lblVerdict(0)", FAIL), Colours("frmHsl.lblVerdict(2)", PASS),
    Activate("frmHsl"), Click("frmHsl.lblRatio"), Clipboard("4.11:1"),
    fresh=True, leaves_state=True)
scenario(
    "hue window: Esc and the close button hide it, the menu opens it again",
    *open_hsl, Key("Escape"), Shown("frmHsl", False),
    Activate("frmColor"), *open_hsl, Click("frmHsl.cmdClose"), Shown("frmHsl", False),
    fresh=True)
