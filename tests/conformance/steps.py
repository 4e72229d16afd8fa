"""The words of the scenario table: user actions and the observable results that follow
them. Each step runs against a Context (one view and what the scenario has seen so
far) and raises Failed when what shows is not what the step expects. Expectations are
polled for a few seconds, since a view shows a change a moment after the input."""

import time

import design


class Failed(Exception):
    pass


class Context:
    def __init__(self, view):
        self.view = view
        self.before = None  # the screen before the last key, for Focus
        self.focus = None  # the control last seen taking the focus
        self.images = {}
        self.track_focus = False

    def window(self, form, timeout=5.0):
        deadline = time.time() + timeout
        while True:
            for w in self.view.windows():
                if w.form == form:
                    return w
            if time.time() > deadline:
                raise Failed(f"{form} is not shown")
            time.sleep(0.1)


def poll(check, timeout=3.0, interval=0.15):
    """Runs `check` until it returns None (success) or the time is up; the last
    complaint it returned is the failure."""
    deadline = time.time() + timeout
    while True:
        why = check()
        if why is None:
            return
        if time.time() > deadline:
            raise Failed(why)
        time.sleep(interval)


def _rgb(c):
    return "%d,%d,%d" % c if c else "nothing"


# ---- actions ----

class Key:
    """Keys pressed one after the other, e.g. Key("alt+a", "d", "Home", "Return")."""

    def __init__(self, *combos):
        self.combos = combos

    def run(self, ctx):
        if not ctx.track_focus:
            ctx.view.key(*self.combos)
            return
        for c in self.combos:
            ctx.before = ctx.view.shot()
            ctx.view.key(c)

    def __repr__(self):
        return "Key(" + ", ".join(self.combos) + ")"


class Type:
    def __init__(self, text):
        self.text = text

    def run(self, ctx):
        ctx.view.type(self.text)

    def __repr__(self):
        return f"Type({self.text!r})"


class Fill:
    """A text box's text replaced: a click in it, Home, Shift+End, and the new text typed."""

    def __init__(self, control, text):
        self.control, self.text = control, text

    def run(self, ctx):
        form, _ = design.split(self.control)
        ctx.view.fill(ctx.window(form), *design.point(self.control, dx=2), self.text)

    def __repr__(self):
        return f"Fill({self.control}, {self.text!r})"


class Activate:
    def __init__(self, form):
        self.form = form

    def run(self, ctx):
        ctx.view.activate(ctx.window(self.form))

    def __repr__(self):
        return f"Activate({self.form})"


class Click:
    """A click (or `count` clicks in quick succession) with `button` (1 left, 2 middle,
    3 right) on a control, at its centre or dx, dy from its top-left corner; the
    pointer then leaves the window."""

    def __init__(self, control, button=1, count=1, dx=None, dy=None, away=True):
        self.control, self.button, self.count, self.dx, self.dy, self.away = control, button, count, dx, dy, away

    def run(self, ctx):
        form, _ = design.split(self.control)
        w = ctx.window(form)
        ctx.view.move(w, *design.point(self.control, self.dx, self.dy))
        ctx.view.click(self.button, self.count)
        if self.away:
            ctx.view.move(None, 0, 0)

    def __repr__(self):
        return f"Click({self.control}, button {self.button}, x{self.count})"


class ClickTwice:
    """A double-click whose second press lands `shift` pixels to the right of the
    first (still a double-click for the toolkit), so that the second press shows."""

    def __init__(self, control, button, dx, shift=2, dy=None):
        self.control, self.button, self.dx, self.shift, self.dy = control, button, dx, shift, dy

    def run(self, ctx):
        form, _ = design.split(self.control)
        w = ctx.window(form)
        v = ctx.view
        x, y = design.point(self.control, self.dx, self.dy)
        v.move(w, x, y)
        v.click(self.button)
        v.move(w, x + self.shift, y)
        v.click(self.button)
        v.move(None, 0, 0)

    def __repr__(self):
        return f"ClickTwice({self.control}, button {self.button})"


class Press:
    """A button pressed on a control and held."""

    def __init__(self, control, button=1, dx=None, dy=None):
        self.control, self.button, self.dx, self.dy = control, button, dx, dy

    def run(self, ctx):
        form, _ = design.split(self.control)
        w = ctx.window(form)
        ctx.view.move(w, *design.point(self.control, self.dx, self.dy))
        ctx.view.button(self.button, True)

    def __repr__(self):
        return f"Press({self.control}, button {self.button})"


class MoveTo:
    """The pointer moves (a button may be held) to a point of a control; dx may lie
    outside it."""

    def __init__(self, control, dx=None, dy=None):
        self.control, self.dx, self.dy = control, dx, dy

    def run(self, ctx):
        form, _ = design.split(self.control)
        ctx.view.move(ctx.window(form), *design.point(self.control, self.dx, self.dy))
        time.sleep(0.05)

    def __repr__(self):
        return f"MoveTo({self.control}, {self.dx})"


class Release:
    def __init__(self, button=1, away=True):
        self.button, self.away = button, away

    def run(self, ctx):
        ctx.view.button(self.button, False)
        if self.away:
            ctx.view.move(None, 0, 0)

    def __repr__(self):
        return f"Release(button {self.button})"


class SetClipboard:
    def __init__(self, text):
        self.text = text

    def run(self, ctx):
        ctx.view.set_clipboard(self.text)

    def __repr__(self):
        return f"SetClipboard({self.text!r})"


class Minimise:
    def __init__(self, form):
        self.form = form

    def run(self, ctx):
        ctx.view.minimise(ctx.window(self.form))

    def __repr__(self):
        return f"Minimise({self.form})"


class Restore:
    def __init__(self, form):
        self.form = form

    def run(self, ctx):
        ctx.view.restore(ctx.window(self.form))

    def __repr__(self):
        return f"Restore({self.form})"


class CloseBox:
    def __init__(self, form):
        self.form = form

    def run(self, ctx):
        ctx.view.close_window(ctx.window(self.form))

    def __repr__(self):
        return f"CloseBox({self.form})"


class EndSession:
    def run(self, ctx):
        ctx.view.end_session()

    def __repr__(self):
        return "EndSession()"


class Relaunch:
    """The program started again in the same folder (its settings file kept)."""

    def run(self, ctx):
        v = ctx.view
        path = v.settings()
        text = path.decode(v.encoding).replace(v.line_end, "\n") if path is not None else None
        v.launch(text)
        ctx.focus = None

    def __repr__(self):
        return "Relaunch()"


# ---- what shows ----

class Pixel:
    """The colour of one pixel of a control (its centre, or dx, dy from its corner)."""

    def __init__(self, control, rgb, dx=None, dy=None, negate=False):
        self.control, self.rgb, self.dx, self.dy, self.negate = control, tuple(rgb), dx, dy, negate

    def run(self, ctx):
        form, _ = design.split(self.control)
        px, py = design.point(self.control, self.dx, self.dy)

        w = ctx.window(form)

        def check():
            got = ctx.view.shot().pixel(w.x + px, w.y + py)
            if (got == self.rgb) != self.negate:
                return None
            return f"{self.control} at {px},{py} shows {_rgb(got)}, expected {'not ' if self.negate else ''}{_rgb(self.rgb)}"

        poll(check)

    def __repr__(self):
        return f"Pixel({self.control}, {_rgb(self.rgb)})"


def Swatch(rgb):
    """The swatch shows the current colour."""
    return Pixel("frmColor.picLook", rgb)


class Clipboard:
    def __init__(self, text):
        self.text = text

    def run(self, ctx):
        def check():
            got = ctx.view.clipboard()
            return None if got == self.text else f"the clipboard holds {got!r}, expected {self.text!r}"

        poll(check)

    def __repr__(self):
        return f"Clipboard({self.text!r})"


class Copies:
    """The three copy texts, read by pressing each copy label and reading the clipboard."""

    def __init__(self, rgb, h, html):
        self.texts = (rgb, h, html)

    def run(self, ctx):
        SetClipboard("-").run(ctx)
        for i, text in enumerate(self.texts):
            if text is None:
                continue
            Click(f"frmColor.lblCopy({i})").run(ctx)
            Clipboard(text).run(ctx)

    def __repr__(self):
        return "Copies(" + ", ".join(t or "-" for t in self.texts) + ")"


class BoxText:
    """The text of a text box, read as a user would: a click in it, Home, Shift+End and
    Ctrl+Insert (which types no character), then the clipboard."""

    def __init__(self, control, text):
        self.control, self.text = control, text

    def run(self, ctx):
        SetClipboard("-").run(ctx)
        Click(self.control, dx=2).run(ctx)
        for k in ("Home", "shift+End", "ctrl+Insert"):
            ctx.view.key(k)
        Clipboard(self.text).run(ctx)

    def __repr__(self):
        return f"BoxText({self.control}, {self.text!r})"


class Shown:
    """Whether a window is shown (minimised counts as not shown)."""

    def __init__(self, form, shown=True, caption=None):
        self.form, self.shown, self.caption = form, shown, caption

    def run(self, ctx):
        history = []

        def check():
            ws = [w for w in ctx.view.windows() if w.form == self.form and w.state == "normal"]
            if self.caption is not None:
                ws = [w for w in ws if w.caption == self.caption]
            if bool(ws) == self.shown:
                now = sorted((w.id, w.outer) for w in ws)
                if ws and (not history or history[-1] != now):
                    history.append(now)  # shown, but wait until it stands still
                    return f"{self.form} still moving: {history[-3:]}"
                return None
            seen = ", ".join(repr(w) for w in ctx.view.windows()) or "no window"
            what = f"{self.form}" + (f" '{self.caption}'" if self.caption else "")
            return f"{what} is {'not ' if self.shown else ''}shown (shown: {seen})"

        poll(check, timeout=5.0)

    def __repr__(self):
        return f"Shown({self.form}{'' if self.shown else ', no'}{', ' + self.caption if self.caption else ''})"


class Minimised:
    def __init__(self, form):
        self.form = form

    def run(self, ctx):
        def check():
            ws = [w for w in ctx.view.windows() if w.form == self.form]
            if ws and ws[0].state == "minimised":
                return None
            return f"{self.form} is not minimised ({ws})"

        poll(check)

    def __repr__(self):
        return f"Minimised({self.form})"


class BesideMain:
    """The palette stands against the main window's right edge, tops aligned."""

    def run(self, ctx):
        def check():
            ws = {w.form: w for w in ctx.view.windows()}
            m, p = ws.get("frmColor"), ws.get("frmPal")
            if not m or not p:
                return "the main window or the palette is not shown"
            gap = p.outer[0] - (m.outer[0] + m.outer[2])
            if 0 <= gap <= 16 and abs(p.outer[1] - m.outer[1]) <= 2:
                return None
            return f"the palette is at {p.outer[:2]}, the main window at {m.outer}"

        poll(check)

    def __repr__(self):
        return "BesideMain()"


class Remember:
    """Remembers where a shown window is, for Unmoved."""

    def __init__(self, form, name):
        self.form, self.name = form, name

    def run(self, ctx):
        ctx.images[self.name] = ctx.window(self.form).outer

    def __repr__(self):
        return f"Remember({self.form})"


class Unmoved:
    def __init__(self, form, name):
        self.form, self.name = form, name

    def run(self, ctx):
        def check():
            now = ctx.window(self.form).outer
            return None if now == ctx.images[self.name] else f"{self.form} is at {now}, it was at {ctx.images[self.name]}"

        poll(check)

    def __repr__(self):
        return f"Unmoved({self.form})"


class Focus:
    """The last key moved the keyboard focus to `control`, as the screen shows it: of
    the window's controls, only the one that lost the focus and the one that took it
    look different from before the key."""

    def __init__(self, control):
        self.control = control

    def run(self, ctx):
        form, name = design.split(self.control)
        if ctx.before is None:
            raise Failed("Focus needs a key before it")
        w = ctx.window(form)

        def changed():
            after = ctx.view.shot()
            counts = {}
            for y in range(w.height):
                a = after.region(w.x, w.y + y, w.width, 1)
                b = ctx.before.region(w.x, w.y + y, w.width, 1)
                if a == b:
                    continue
                for x in range(w.width):
                    if a[3 * x:3 * x + 3] != b[3 * x:3 * x + 3]:
                        c = design.control_at(form, x, y) or "(window)"
                        counts[c] = counts.get(c, 0) + 1
            return {c for c, n in counts.items() if n >= 3}

        def check():
            got = changed()
            if name in got and (got <= {name, ctx.focus} or (ctx.focus is None and len(got) <= 2)):
                return None
            if not got:
                return f"no focus mark moved (expected one on {name})"
            return f"the controls that changed look are {sorted(got)}, expected {name}" + (
                f" (and {ctx.focus}, which had the focus)" if ctx.focus else "")

        poll(check, timeout=2.0, interval=0.2)
        ctx.focus = name

    def __repr__(self):
        return f"Focus({self.control})"


class FocusFrom:
    """Says which control has the focus now (one checked another way), so that the
    next Focus knows which control will lose it."""

    def __init__(self, control):
        self.control = control

    def run(self, ctx):
        ctx.focus = design.split(self.control)[1]

    def __repr__(self):
        return f"FocusFrom({self.control})"


class Colours:
    """Whether a control shows a colour (within a few units, as smoothed text does) on
    at least a few of its pixels: the letters of a text, a mark."""

    def __init__(self, control, rgb, present=True, near=20, least=8, part=None):
        self.control, self.rgb, self.present, self.near, self.least = control, tuple(rgb), present, near, least
        self.part = part  # (top, bottom) as fractions of the control's height, for one line of a text

    def run(self, ctx):
        form, _ = design.split(self.control)
        x, y, cw, ch = (round(v) for v in design.rect(self.control))
        if self.part:
            y, ch = y + round(ch * self.part[0]), round(ch * (self.part[1] - self.part[0]))
        w = ctx.window(form)

        def check():
            data = ctx.view.shot().region(w.x + x, w.y + y, cw, ch)
            n = sum(1 for i in range(0, len(data), 3)
                    if all(abs(data[i + j] - self.rgb[j]) <= self.near for j in range(3)))
            if (n >= self.least) == self.present:
                return None
            return f"{self.control} shows {n} pixels near {_rgb(self.rgb)}, expected {'at least' if self.present else 'fewer than'} {self.least}"

        poll(check)

    def __repr__(self):
        return f"Colours({self.control}, {_rgb(self.rgb)}{'' if self.present else ', none'})"


class MenuImage:
    """Opens a menu with keys and remembers how the pop-up that the last key opened
    looks, then closes the menus with Esc."""

    def __init__(self, name, *keys, close=3):
        self.name, self.keys, self.close = name, keys, close

    def run(self, ctx):
        v = ctx.view
        v.activate(ctx.window("frmColor"))
        if len(self.keys) > 1:
            v.key(*self.keys[:-1])
            time.sleep(0.2)
        before = set(v.popups())
        v.key(self.keys[-1])
        time.sleep(0.3)
        opened = [p for p in v.popups() if p not in before]
        shot = v.shot()
        for _ in range(self.close):
            v.key("Escape")
        if not opened:
            raise Failed(f"{' '.join(self.keys)} opened no menu")
        box = opened[-1]
        ctx.images[self.name] = (box[2:], shot.region(*box))

    def __repr__(self):
        return f"MenuImage({self.name}: {' '.join(self.keys)})"


class SameImage:
    def __init__(self, a, b, same=True):
        self.a, self.b, self.same = a, b, same

    def run(self, ctx):
        equal = ctx.images[self.a] == ctx.images[self.b]
        if equal != self.same:
            raise Failed(f"the menus {self.a} and {self.b} look {'different' if self.same else 'the same'}")

    def __repr__(self):
        return f"{'Same' if self.same else 'Different'}Image({self.a}, {self.b})"


def DifferentImage(a, b):
    return SameImage(a, b, same=False)


class Command:
    """The program run from a command line with `args`: its exit status and what it
    printed, and no window shown meanwhile."""

    def __init__(self, args, status, output):
        self.args, self.status, self.output = args, status, output

    def run(self, ctx):
        status, out = ctx.view.command_line(self.args)
        if status != self.status or out != self.output:
            raise Failed(f"{' '.join(self.args)} ended with status {status} and printed {out!r}, expected "
                         f"{self.status} and {self.output!r}")

    def __repr__(self):
        return f"Command({' '.join(self.args)})"


class Ended:
    """The program ended within `timeout` seconds (with `status` when given)."""

    def __init__(self, status=None, timeout=8):
        self.status, self.timeout = status, timeout

    def run(self, ctx):
        rc = ctx.view.exit_status(self.timeout)
        if rc is None:
            raise Failed(f"the program did not end within {self.timeout} s")
        if self.status is not None and rc != self.status:
            raise Failed(f"the program ended with status {rc}, expected {self.status}")

    def __repr__(self):
        return f"Ended({self.status})"


class Running:
    def run(self, ctx):
        time.sleep(0.3)
        if not ctx.view.running():
            raise Failed("the program ended")

    def __repr__(self):
        return "Running()"


class Settings:
    """The settings file, once the program has ended: exactly these lines (in the
    platform's form: the view's line ends and code page), or no file for None."""

    def __init__(self, lines):
        self.lines = lines

    def run(self, ctx):
        v = ctx.view
        data = v.settings()
        if self.lines is None:
            if data is not None:
                raise Failed(f"a settings file was written: {data[:200]!r}")
            return
        if data is None:
            raise Failed("no settings file")
        want = "".join(line + v.line_end for line in self.lines).encode(v.encoding)
        if data != want:
            raise Failed(f"the settings file holds {data[:300]!r}, expected {want[:300]!r}")

    def __repr__(self):
        return f"Settings({self.lines if self.lines is None or len(self.lines) < 5 else str(len(self.lines)) + ' lines'})"
