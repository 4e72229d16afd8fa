"""Scenarios that fail today on one view, with the reason: the gap between the views,
kept visible. A listed scenario that passes fails the suite until its line is removed,
so remove a line in the change that makes its scenario pass."""

KNOWN = {
    "qt": {
        'Tab order: the palette, Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        'Tab order: the palette, Shift+Tab round from its first option':
            'the field and the bar show no focus mark (h25, issue 25 item 4)',
        "keys: arrows in the palette's options choose the fixed channel":
            'arrows in an option group move only the focus, not the selection (h21core: key routing)',
        "palette keys: arrows move the field's point, Enter picks it":
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
        'palette keys: End and Home on the bar set the fixed channel to 255 and 0':
            "the palette's field and bar take no keys (h25, issue 25 item 4)",
    },
    "win32": {
        'Tab order: the main window, Tab from the list round to it':
            'Tab order of the Win32 view (issue 21, Windows item 1; h21core)',
        'Tab order: the main window, Shift+Tab from the list round to it':
            'Tab order of the Win32 view (issue 21, Windows item 1; h21core)',
        'Tab order: the palette, Tab round from its first option':
            'Tab order of the Win32 view (issue 21, Windows item 1; h21core)',
        'Tab order: the palette, Shift+Tab round from its first option':
            'Tab order of the Win32 view (issue 21, Windows item 1; h21core)',
        'keys: the open system colour list takes Enter':
            'an open list ignores Enter and Esc (Windows item 3; h21core)',
        'keys: the open system colour list closes on Esc without a change':
            'an open list ignores Enter and Esc (Windows item 3; h21core)',
        'keys: Enter and Esc in a channel box change nothing, the focus stays':
            'no step keys in the channel boxes (Windows item 5; h21core)',
        'keys: Space on the option ForeColor makes the letters the target':
            'reached by Tab, which stops early (Windows item 1)',
        'keys: space on copy label 0 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: space on copy label 1 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: space on copy label 2 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: space on the Quit button quits':
            'reached by Tab, which stops early (Windows item 1)',
        'keys: Return on copy label 0 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: Return on copy label 1 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: Return on copy label 2 copies':
            'the copy labels are not in the Tab order, Space/Enter do not copy (Windows item 5)',
        'keys: Return on the Quit button quits':
            'reached by Tab, which stops early (Windows item 1)',
        'keys: Space on Hide hides the palette':
            'reached by Tab, which stops early (Windows item 1)',
        "keys: arrows in the palette's options choose the fixed channel":
            'arrows move nothing in an option group (Windows item 1)',
        'menus: the other forms show the current colour when the Edit menu opens':
            'menus are not refreshed when they open (Windows item 4)',
        'bar Green: the second press of a double-click with button 2 counts':
            'right and middle double-clicks are lost (Windows item 6)',
        'bar Green: the second press of a double-click with button 3 counts':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 0: a double-click with button 2 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 0: a double-click with button 3 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 1: a double-click with button 2 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 1: a double-click with button 3 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 2: a double-click with button 2 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'copy label 2: a double-click with button 3 copies and leaves no pressed look':
            'right and middle double-clicks are lost (Windows item 6)',
        'channel box Red: Up, Down, PgUp and PgDn step the value':
            'no step keys in the channel boxes (Windows item 5; h21core)',
        'channel box Green: Up, Down, PgUp and PgDn step the value':
            'no step keys in the channel boxes (Windows item 5; h21core)',
        'channel box Blue: Up, Down, PgUp and PgDn step the value':
            'no step keys in the channel boxes (Windows item 5; h21core)',
        'channel boxes: the step keys stop at 0 and 255':
            'no step keys in the channel boxes (Windows item 5; h21core)',
        'session end: a favourite added is saved':
            'no WM_QUERYENDSESSION/WM_ENDSESSION (Windows item 2)',
        'eyedropper: View, eyedropper (Alt+V, E) takes the pixel clicked':
            'no eyedropper on Windows (Windows item 10; h21win)',
        "palette keys: arrows move the field's point, Enter picks it":
            "the palette's field and bar take no keys (h25, issue 25 item 4); on Windows too",
        'palette keys: End and Home on the bar set the fixed channel to 255 and 0':
            "the palette's field and bar take no keys (h25, issue 25 item 4); on Windows too",
    },
}
