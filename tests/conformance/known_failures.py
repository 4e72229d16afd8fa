"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

KNOWN = {
    "qt": {},
    "win32": {},
    "web": {},
}
