"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

KNOWN = {
    "qt": {},
    "win32": {
        "keys: the open system colour list closes on Esc without a change":
            "the arrows in the open list choose at once (CBN_SELCHANGE), so Esc undoes nothing (h21core)",
    },
}
