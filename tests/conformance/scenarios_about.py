"""The window "バージョン情報", opened through the help menu with keys."""

from scenarios import scenario
from steps import Colours, Focus, FocusFrom, Key, Running, Shown, Activate

open_about = [Key("alt+h", "a"), Shown("frmAbout", caption="バージョン情報"), Activate("frmAbout")]

scenario(
    "about: the help menu opens it, the settings file's path shows, Tab goes between its buttons, Esc closes it",
    *open_about,
    Colours("frmAbout.lblFile", (0, 0, 0)),  # the path, window text on the window colour
    Colours("frmAbout.lblName", (0, 0, 0)),
    FocusFrom("frmAbout.cmdClose"),
    Key("Tab"), Focus("frmAbout.cmdFolder"), Key("Tab"), Focus("frmAbout.cmdClose"),
    Key("Escape"), Shown("frmAbout", False), Running())
scenario(
    "about: Enter right after it opens closes it, and it opens again",
    *open_about, Key("Return"), Shown("frmAbout", False),
    Activate("frmColor"), *open_about, Key("alt+c"), Shown("frmAbout", False), Running())
