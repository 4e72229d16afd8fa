"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

# What headless chromium cannot do: its EyeDropper.open() shows no picker (there is no
# screen to pick from) and its promise stays pending, so the pointer's click goes to the
# page, not to a picker, and the pick neither takes a pixel nor is cancelled by it. A
# browser with a screen shows its own picker, which input from the DevTools protocol
# does not reach either.
_HEADLESS_EYEDROPPER = "headless chromium's EyeDropper shows no picker: the click reaches the page, not a picker"

# The web view's own gaps (src/web), to be fixed there.
_PRESSED_LOOK = "the copy label keeps its pressed look (pale cyan back) after the button is let go"

KNOWN = {
    "qt": {},
    "win32": {},
    "web": {
        "eyedropper: View, eyedropper (Alt+V, E) takes the pixel clicked": _HEADLESS_EYEDROPPER,
        "eyedropper: a right click cancels it": _HEADLESS_EYEDROPPER,
        **{f"copy label {i}: button {b} copies, pressed look while held": _PRESSED_LOOK
           for i in range(3) for b in (1, 2, 3)},
    },
}
