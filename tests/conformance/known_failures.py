"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

KNOWN = {
    "qt": {
        'Tab order: the palette, Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        'Tab order: the palette, Shift+Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        "palette keys: arrows move the field's point, Enter picks it":
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
        'palette keys: End and Home on the bar set the fixed channel to 255 and 0':
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
    },
    "win32": {
        'Tab order: the palette, Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        'Tab order: the palette, Shift+Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        'keys: the open system colour list closes on Esc without a change':
            'the arrows in the open list choose at once (CBN_SELCHANGE), so Esc undoes nothing (h21core)',
        "palette keys: arrows move the field's point, Enter picks it":
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
        'palette keys: End and Home on the bar set the fixed channel to 255 and 0':
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
    },
}
