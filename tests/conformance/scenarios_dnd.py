"""Drag and drop on the window, through the toolkit's own drag (Qt's, OLE's)."""

from scenarios import scenario
from steps import Copies, Key, MoveTo, Press, Release


class PlainFormOfCopiedHtml:
    """The &H label copies the plain &H form of the HTML text on the clipboard (which
    the press that began a drag put there): the colour is ordinary now."""

    def run(self, ctx):
        html = ctx.view.clipboard()
        if len(html) != 7 or not html.startswith("#"):
            raise AssertionError(f"the clipboard holds {html!r}, not an HTML colour")
        Copies(None, "&H00" + html[5:7] + html[3:5] + html[1:3], None).run(ctx)

    def __repr__(self):
        return "PlainFormOfCopiedHtml()"


scenario(
    "drag and drop: the HTML label dragged onto the window pastes its text, which leaves system-colour mode",
    Key("Down"), Copies(None, "&H80000000", None),  # the list's entry 1: a system colour
    Press("frmColor.lblCopy(2)"), MoveTo("frmColor.lblCopy(2)", dx=40), MoveTo("frmColor.fraSel", dx=30, dy=12),
    MoveTo("frmColor.fraSel", dx=34, dy=14), Release(),
    PlainFormOfCopiedHtml(),
    fresh=True, leaves_state=True)
