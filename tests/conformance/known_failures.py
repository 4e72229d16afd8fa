"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

# A page saves a file as a download, named by the page, with no dialog of its own: there
# is no save dialog in which to name the file or to press Esc (the browser's own "save
# as", where it asks, is outside the page). Opening a file goes through the browser's
# file chooser, which the driver answers: those scenarios pass.
_SAVE_DIALOG = "a page's save is a download named by the page: no save dialog to name the file in or to cancel"

# wine 8.0 keeps in each process the system colours as that process first read them:
# SetSysColors in another process (a desktop's colour settings) stores the new values and
# sends WM_SYSCOLORCHANGE, which the program hears, but its own GetSysColor still returns
# the old ones. (Called in the program's own process, it works: tests/win32's view test.)
_WINE_SYSCOLOURS = ("wine keeps each process's system colours as first read: after SetSysColors in another "
                    "process the program hears WM_SYSCOLORCHANGE, but GetSysColor there still gives the old values")

KNOWN = {
    "qt": {},
    "win32": {
        "colour scheme: letters that are the window text colour itself follow a dark scheme, and so does their "
        "contrast; the editor keeps the colour resolved": _WINE_SYSCOLOURS,
    },
    "web": {
        "palette files: Alt+A, E writes every favourite in order to the file chosen in the save dialog": _SAVE_DIALOG,
        "palette files: Esc in the save dialog writes nothing": _SAVE_DIALOG,
    },
}
