"""The three windows as designed: where each control lies in its window's client area,
in pixels (the design's twips divided by 15), and how a scenario names it.

A control is named "form.control", for example "frmColor.lblCopy(1)". The names and
places are the program's own, the same for every view; a view's driver only has to
know where a window's client area is on its screen."""

TWIPS_PER_PIXEL = 15

# The client areas, in pixels.
CLIENT = {
    "frmColor": (315, 218),
    "frmPal": (142, 237),
    "frmDel": (210, 77),
    "frmAbout": (360, 168),
}

# Window captions (the deletion dialog's caption is the favourite's text).
CAPTION = {"frmColor": "Velmora", "frmPal": "パレット", "frmAbout": "バージョン情報"}

# Each control: (container or None, left, top, width, height) in twips.
_TWIPS = {
    "frmColor": {
        "fraLook": (None, 30, 0, 3255, 855),
        "txtLook": ("fraLook", 120, 240, 3015, 495),
        "fraSel": (None, 3360, 0, 1335, 855),
        "optSel(0)": ("fraSel", 120, 270, 1095, 180),
        "optSel(1)": ("fraSel", 120, 540, 1095, 180),
        "fraCol": (None, 30, 840, 4665, 1815),
        "lblCol(0)": ("fraCol", 120, 240, 3825, 255),
        "lblCol(1)": ("fraCol", 120, 600, 3825, 255),
        "lblCol(2)": ("fraCol", 120, 960, 3825, 255),
        "txtCol(0)": ("fraCol", 4050, 240, 495, 270),
        "txtCol(1)": ("fraCol", 4050, 600, 495, 270),
        "txtCol(2)": ("fraCol", 4050, 960, 495, 270),
        "cmbSys": ("fraCol", 120, 1320, 3855, 315),
        "picLook": ("fraCol", 4050, 1320, 495, 315),
        "fraCopy": (None, 30, 2640, 3795, 615),
        "lblCopy(0)": ("fraCopy", 105, 240, 1500, 255),
        "lblCopy(1)": ("fraCopy", 1620, 240, 975, 255),
        "lblCopy(2)": ("fraCopy", 2610, 240, 705, 255),
        "cmdPaste": ("fraCopy", 3360, 240, 345, 255),
        "cmdEnd": (None, 3900, 2745, 795, 495),
    },
    "frmPal": {
        "lblInfo": (None, 105, 90, 1995, 195),
        "picPal": (None, 113, 360, 1905, 1905),
        "lblBar": (None, 98, 2400, 1950, 255),
        "chkRefresh": (None, 1440, 2775, 615, 270),
        "optChk(0)": (None, 98, 2790, 1335, 195),
        "optChk(1)": (None, 98, 3030, 1335, 195),
        "cmdHide": (None, 1440, 3090, 615, 375),
        "optChk(2)": (None, 98, 3270, 1335, 195),
    },
    "frmDel": {
        "picDel": (None, 120, 165, 495, 495),
        "lblDel": (None, 720, 285, 2505, 195),
        "cmdOk": (None, 120, 795, 1335, 255),
        "cmdCancel": (None, 1680, 795, 1335, 255),
    },
    "frmAbout": {
        "lblName": (None, 240, 165, 4920, 285),
        "lblCredit": (None, 240, 495, 4920, 195),
        "lblLicence": (None, 240, 735, 4920, 195),
        "lblFileCaption": (None, 240, 1065, 4920, 195),
        "lblFile": (None, 240, 1290, 4920, 600),
        "cmdFolder": (None, 240, 2055, 2055, 315),
        "cmdClose": (None, 3600, 2055, 1560, 315),
    },
}


def _pixels(form):
    out = {}
    for name, (container, left, top, width, height) in _TWIPS[form].items():
        while container:
            c = _TWIPS[form][container]
            left, top, container = left + c[1], top + c[2], c[0]
        out[name] = (left / TWIPS_PER_PIXEL, top / TWIPS_PER_PIXEL, width / TWIPS_PER_PIXEL,
                     height / TWIPS_PER_PIXEL)
    return out


RECTS = {form: _pixels(form) for form in _TWIPS}
# Controls that hold other controls: a change inside one of their children is the child's.
FRAMES = {"fraLook", "fraSel", "fraCol", "fraCopy"}


def split(control):
    """'frmColor.txtCol(0)' -> ('frmColor', 'txtCol(0)')."""
    form, _, name = control.partition(".")
    if name not in RECTS.get(form, {}):
        raise KeyError(f"no control {control} in the design")
    return form, name


def rect(control):
    form, name = split(control)
    return RECTS[form][name]


def point(control, dx=None, dy=None):
    """A point of a control in its window's client area: its centre, or dx, dy pixels
    from its left and top edges."""
    x, y, w, h = rect(control)
    return (round(x + (w / 2 if dx is None else dx)), round(y + (h / 2 if dy is None else dy)))


def control_at(form, x, y, margin=2):
    """The innermost control of `form` whose rectangle (grown by `margin`) holds x, y."""
    best = None
    for name, (cx, cy, w, h) in RECTS[form].items():
        if cx - margin <= x < cx + w + margin and cy - margin <= y < cy + h + margin:
            if best is None or w * h < RECTS[form][best][2] * RECTS[form][best][3]:
                best = name
    return best
