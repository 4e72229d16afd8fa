"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

# What headless chromium cannot do: its EyeDropper.open() shows no picker (there is no
# screen to pick from) and its promise stays pending, so the pointer's click goes to the
# page, not to a picker, and the pick neither takes a pixel nor is cancelled by it. A
# browser with a screen shows its own picker, which input from the DevTools protocol
# does not reach either.
_HEADLESS_EYEDROPPER = "headless chromium's EyeDropper shows no picker: the click reaches the page, not a picker"

# The palette files' scenarios answer a desktop file dialog (a window captioned with the
# dialog's title, a path typed into it); the page saves a file as a download and opens
# one through the browser's file chooser, which the driver does not answer yet.
_FILE_DIALOG = "the page has no desktop file dialog to type a path into: a download and the browser's file chooser"

KNOWN = {
    "qt": {},
    "win32": {},
    "web": {
        "eyedropper: View, eyedropper (Alt+V, E) takes the pixel clicked": _HEADLESS_EYEDROPPER,
        "eyedropper: a right click cancels it": _HEADLESS_EYEDROPPER,
        "palette files: Alt+A, E writes every favourite in order to the file chosen in the save dialog": _FILE_DIALOG,
        "palette files: Esc in the save dialog writes nothing": _FILE_DIALOG,
        "palette files: Alt+A, I adds the chosen file's colours after the favourites, saved at the close": _FILE_DIALOG,
        "palette files: a malformed file is refused with a message and adds nothing": _FILE_DIALOG,
    },
}
