"""The desktop's colour scheme changing while the program runs: what shows a system
colour itself follows it (a sample colour that holds a system code, and with it the
hue window's contrast), while the colour in the editor stays as it was resolved when
the system colour was chosen. Each view changes its scheme through its desktop's own
mechanism (View.set_scheme). Imported by one line at the end of scenarios.py."""

from scenarios import scenario
from scenarios_hsl import PASS, open_hsl
from steps import Activate, Click, Clipboard, Colours, Copies, Key, SetClipboard, Swatch

BLACK, WHITE, PALE_CYAN = (0, 0, 0), (255, 255, 255), (192, 255, 255)
# The middle of the sample's two lines, away from its edges (which may be white).
MIDDLE = (0.3, 0.7)


class SchemeDesktop:
    """The program, just started afresh, runs on a desktop whose colour scheme the user
    can change while it runs; the usual light scheme at first."""

    def run(self, ctx):
        ctx.view.scheme_desktop()
        ctx.focus = None

    def __repr__(self):
        return "SchemeDesktop()"


class Scheme:
    """The user switches the desktop to the dark scheme (window text white) or back to
    the light one, through the desktop's own setting."""

    def __init__(self, scheme):
        self.scheme = scheme

    def run(self, ctx):
        ctx.view.set_scheme(self.scheme)

    def __repr__(self):
        return f"Scheme({self.scheme})"


scenario(
    "colour scheme: letters that are the window text colour itself follow a dark scheme, and so does their "
    "contrast; the editor keeps the colour resolved",
    SchemeDesktop(),
    # The back colour is the target: window text (entry 9) chosen, then the letters
    # filled with the back colour take its code itself, black on black.
    Key(*["Down"] * 9), Copies("RGB(0,0,0)", "&H80000008", "#000000"),
    Key("alt+e", "b"), Colours("frmColor.txtLook", WHITE, present=False, least=40, part=MIDDLE),
    *open_hsl, SetClipboard("-"), Click("frmHsl.lblRatio"), Clipboard("1:1"),
    Scheme("dark"),
    SetClipboard("-"), Click("frmHsl.lblRatio"), Clipboard("21:1"), Colours("frmHsl.lblVerdict(1)", PASS),
    Activate("frmColor"), Colours("frmColor.txtLook", WHITE, least=40, part=MIDDLE),
    Colours("frmColor.lblCopy(0)", PALE_CYAN),  # a plain colour stays as it is
    Swatch(BLACK), Copies("RGB(0,0,0)", "&H80000008", "#000000"),
    Scheme("light"), Colours("frmColor.txtLook", WHITE, present=False, least=40, part=MIDDLE),
    fresh=True, leaves_state=True)
