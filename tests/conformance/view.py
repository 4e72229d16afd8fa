"""What the scenarios need of a view: the driver interface.

A driver starts the program as a user would (a folder of its own, a settings file or
none), feeds it real input and reports what a user can see: the windows shown and
where, the pixels of the screen, the clipboard, the settings file after the program
ended, its exit status. Forms and controls are named as in design.py; positions are
pixels of a window's client area. Key names are X keysym names ("Tab", "shift+Tab",
"alt+q", "Return", "Escape", "space", "Up", "Prior", "Next", "End"), which a driver
for another kind of view translates into its own key events.

Nothing here knows of X, wine or a browser: the X drivers are in x11.py, and a driver
for a browser page would implement the same methods over the DevTools protocol."""


class Window:
    """A shown top-level window: its client area on the screen (x, y, width, height),
    its caption, its state, the driver's handle for it (`id`) and the rectangle of the
    whole window as the driver knows it (`outer`: on X the program's own window, menu
    bar included, without the window manager's frame), by which windows are compared
    and found side by side."""

    def __init__(self, form, caption, x, y, width, height, state, id=None, outer=None):
        self.form, self.caption = form, caption
        self.x, self.y, self.width, self.height = x, y, width, height
        self.state = state  # "normal" or "minimised"
        self.id = id
        self.outer = outer or (x, y, width, height)

    def __repr__(self):
        return f"{self.form} '{self.caption}' {self.width}x{self.height}+{self.x}+{self.y} {self.state}"


class Shot:
    """A picture of the screen: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def region(self, x, y, w, h):
        """The pixels of a rectangle, row by row, as bytes (for comparing two shots)."""
        out = bytearray()
        for row in range(max(y, 0), min(y + h, self.height)):
            a = (row * self.width + max(x, 0)) * 3
            b = (row * self.width + min(x + w, self.width)) * 3
            out += self.rgb[a:b]
        return bytes(out)


class View:
    """The driver interface. `name` names the view in the report."""

    name = "view"
    # How the settings file ends its lines on this view's platform.
    line_end = "\n"

    def open(self):
        """Starts what the view runs on (a display, a prefix); once per suite."""

    def close(self):
        """Stops all of it."""

    def launch(self, settings=None):
        """Starts the program afresh in a folder of its own holding `settings` as its
        velmora.ini (text, or None for no file); returns once its main window shows."""
        raise NotImplementedError

    def command_line(self, args):
        """Runs the program from a command line with `args` in a folder of its own,
        waits for it to end and returns (exit status, standard output as text with its
        line ends as \\n); a window it shows meanwhile is a failure of its own."""
        raise NotImplementedError

    def kill(self):
        """Ends the program if it runs, without asking it."""
        raise NotImplementedError

    def running(self):
        raise NotImplementedError

    def exit_status(self, timeout):
        """The program's exit status once it ended within `timeout` seconds, else None."""
        raise NotImplementedError

    def settings(self):
        """The bytes of velmora.ini in the program's folder, or None when there is none."""
        raise NotImplementedError

    def windows(self):
        """The program's shown windows, minimised ones included: a list of Window,
        each with its form ("frmColor", "frmPal", "frmDel", or "message" for a message
        box) worked out from its caption and size."""
        raise NotImplementedError

    def activate(self, window):
        raise NotImplementedError

    def key(self, *combos):
        """Keys pressed and released one after the other."""
        raise NotImplementedError

    def type(self, text):
        raise NotImplementedError

    def fill(self, window, x, y, text):
        """A click at client point x, y of `window` (a text box), its text selected
        with Home and Shift+End, and `text` typed over it."""
        self.move(window, x, y)
        self.click(1)
        self.key("Home", "shift+End")
        self.type(text)
        self.move(None, 0, 0)

    def popups(self):
        """The rectangles (x, y, width, height on the screen) of the open pop-up menus,
        the one opened last at the end."""
        raise NotImplementedError

    def move(self, window, x, y):
        """The pointer to client point x, y of `window` (or to the screen's top-left
        corner, away from every window, for window None)."""
        raise NotImplementedError

    def button(self, button, down):
        """Presses (down) or releases a mouse button: 1 left, 2 middle, 3 right."""
        raise NotImplementedError

    def click(self, button, count=1):
        """`count` presses and releases in quick succession (2 for a double-click)."""
        raise NotImplementedError

    def shot(self):
        raise NotImplementedError

    def clipboard(self):
        """The clipboard's text, or None."""
        raise NotImplementedError

    def set_clipboard(self, text):
        """Another program puts `text` on the clipboard and keeps offering it."""
        raise NotImplementedError

    def close_window(self, window):
        """The window manager's close request (the close box)."""
        raise NotImplementedError

    def minimise(self, window):
        raise NotImplementedError

    def restore(self, window):
        raise NotImplementedError

    def end_session(self):
        """The user's session ends (log-out or shut-down) while the program runs."""
        raise NotImplementedError

    def scheme_desktop(self):
        """Makes the program just started afresh one whose desktop's colour scheme the
        user can change while it runs (set_scheme), the usual light scheme at first. A
        view where every start is on such a desktop does nothing."""

    def set_scheme(self, scheme):
        """The user switches the desktop's colour scheme through the desktop's own
        setting while the program runs: "dark", a dark scheme whose window text (system
        colour 8) is white, or "light", the scheme of the start again. Returns once the
        desktop has applied it."""
        raise NotImplementedError
