"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

# The palette files' scenarios answer a desktop file dialog (a window captioned with the
# dialog's title, a path typed into it); the page saves a file as a download and opens
# one through the browser's file chooser, which the driver does not answer yet.
_FILE_DIALOG = "the page has no desktop file dialog to type a path into: a download and the browser's file chooser"

KNOWN = {
    "qt": {},
    "win32": {},
    "web": {
        "palette files: Alt+A, E writes every favourite in order to the file chosen in the save dialog": _FILE_DIALOG,
        "palette files: Esc in the save dialog writes nothing": _FILE_DIALOG,
        "palette files: Alt+A, I adds the chosen file's colours after the favourites, saved at the close": _FILE_DIALOG,
        "palette files: a malformed file is refused with a message and adds nothing": _FILE_DIALOG,
    },
}
