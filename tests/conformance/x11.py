"""Drivers for the views that show X windows: the Qt view on a private Xvfb display
with a window manager (openbox), and the Win32 view under wine on a private Xvfb
display (wine's windows are X windows, so the same tools reach both). Input goes
through the X server (xdotool), pixels come from a screenshot of the root window
(ImageMagick's import), the clipboard through xclip."""

import errno
import os
import shutil
import signal
import subprocess
import tempfile
import time

import design
from view import Shot, View, Window

SCREEN = (1024, 768)



def _busy_retry(start):
    """Runs start(), again while the copied program is "text file busy": another thread's
    child, forked while this thread was still writing the copy, holds it open for writing
    until that child's exec, so an exec of the copy can fail for a moment."""
    for _ in range(100):
        try:
            return start()
        except OSError as e:
            if e.errno != errno.ETXTBSY:
                raise
            time.sleep(0.05)
    return start()

class X11View(View):
    def __init__(self, program, work):
        self.program = os.path.abspath(program)
        self.work = work
        self.env = dict(os.environ)
        self.proc = None
        self.folder = None
        self.launches = 0
        self.clip = None
        self.main_id = None

    # ---- the display ----
    def start_environment(self, script):
        """Runs `script` in bash with the project's display helpers sourced and takes
        over the environment it ends with; it starts the X server and the window
        manager (which outlive it) and lists their process ids in $xdisplay_pids."""
        here = os.path.dirname(os.path.abspath(__file__))
        scripts = os.path.normpath(os.path.join(here, "..", "..", "scripts"))
        full = (f'work={self.work!r}; scripts={scripts!r}; {script} >&2 || exit 1; '
                'echo "PIDS=${xdisplay_pids[*]}"; env -0')
        r = subprocess.run(["bash", "-c", full], env=self.env, capture_output=True, timeout=300)
        if r.returncode != 0:
            raise RuntimeError("no display: " + r.stderr.decode(errors="replace")[-2000:])
        first, _, rest = r.stdout.partition(b"\n")
        self.helper_pids = [int(p) for p in first.decode().split("=", 1)[1].split()]
        self.env = dict(item.split("=", 1) for item in rest.decode(errors="replace").split("\0") if "=" in item)

    def close(self):
        self.kill()
        for pid in reversed(getattr(self, "helper_pids", [])):
            try:
                os.kill(pid, signal.SIGTERM)
            except ProcessLookupError:
                pass

    def run(self, *args, timeout=10, check=False):
        try:
            r = subprocess.run(args, env=self.env, capture_output=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            return ""
        if check and r.returncode != 0:
            raise RuntimeError(f"{args[0]} failed: {r.stderr.decode(errors='replace').strip()}")
        return r.stdout.decode(errors="replace")

    # ---- the program ----
    def command(self):
        raise NotImplementedError

    def executable_name(self):
        return os.path.basename(self.program)

    def launch(self, settings=None):
        self.kill()
        self.launches += 1
        self.folder = os.path.join(self.work, f"run{self.launches}")
        os.makedirs(self.folder)
        shutil.copy(self.program, os.path.join(self.folder, self.executable_name()))
        if settings is not None:
            text = settings.replace("\n", self.line_end)
            with open(os.path.join(self.folder, "velmora.ini"), "wb") as f:
                f.write(text.encode(self.encoding))
        self.log = open(os.path.join(self.folder, "out.log"), "w")
        self.proc = _busy_retry(lambda: subprocess.Popen(self.command(), cwd=self.folder, env=self.env,
                                                         stdout=self.log, stderr=subprocess.STDOUT,
                                                         start_new_session=True))
        self.main_id = None
        deadline = time.time() + self.start_timeout
        while time.time() < deadline:
            for w in self.windows():
                if w.form == "frmColor":
                    self.main_id = w.id
                    break
            if self.main_id:
                break
            if self.proc.poll() is not None:
                raise RuntimeError(f"the program ended at start with status {self.proc.returncode}")
            time.sleep(0.1)
        else:
            raise RuntimeError("no main window appeared")
        # The pointer away from the windows, so that no tooltip covers what is looked at.
        self.move(None, 0, 0)
        # The window manager gives the new window the keyboard.
        for _ in range(100):
            if self.active() == int(self.main_id, 16):
                break
            time.sleep(0.05)
        time.sleep(self.settle * 3)
        # The first paint finished: the main window the same in two shots in a row (on a
        # busy machine wine draws the copy labels' texts late, and a step that compares
        # shots would see them change).
        main = next((w for w in self.windows() if w.id == self.main_id), None)
        last = None
        for _ in range(12) if main else ():
            now = self.shot().region(main.x, main.y, main.width, main.height)
            if now == last:
                break
            last = now
            time.sleep(0.25)

    def command_line(self, args):
        folder = os.path.join(self.work, f"cli{self.launches}")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(self.program, os.path.join(folder, self.executable_name()))
        before = {w.id for w in self.windows()}
        r = _busy_retry(lambda: subprocess.run(self.command() + list(args), cwd=folder, env=self.env,
                                               capture_output=True, timeout=60))
        out = r.stdout.decode(self.encoding, errors="replace").replace("\r\n", "\n")
        if any(w.id not in before for w in self.windows()):
            out += " (and it showed a window)"
        return r.returncode, out

    def kill(self):
        if self.clip and self.clip.poll() is None:
            self.clip.kill()
            self.clip.wait()
        self.clip = None
        if self.proc and self.proc.poll() is None:
            try:
                os.killpg(self.proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.proc.wait()

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def exit_status(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def settings(self):
        path = os.path.join(self.folder, "velmora.ini")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    # ---- windows ----
    def windows(self):
        out = []
        listing = self.run("xprop", "-root", "_NET_CLIENT_LIST")
        if "#" not in listing:
            return out
        for wid in listing.split("#", 1)[1].replace(",", " ").split():
            props = self.run("xprop", "-id", wid, "_NET_WM_NAME", "WM_STATE", "_NET_WM_PID")
            caption, state, pid = None, None, None
            for line in props.splitlines():
                if line.startswith("_NET_WM_PID") and "=" in line:
                    pid = int(line.split("=", 1)[1])
                if line.startswith("_NET_WM_NAME") and "=" in line:
                    caption = line.split("=", 1)[1].strip()
                    if caption.startswith('"') and caption.endswith('"'):
                        caption = caption[1:-1].replace('\\"', '"').replace("\\\\", "\\")
                elif "window state:" in line:
                    state = line.split(":", 1)[1].strip()
            if caption is None or state not in ("Normal", "Iconic"):
                continue
            if pid is not None and self.proc is not None and pid != self.proc.pid:
                # A window of an earlier run of the program that is still going away.
                continue
            geo = {}
            for line in self.run("xwininfo", "-id", wid).splitlines():
                line = line.strip()
                for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                    if line.startswith(key + ":"):
                        geo[key] = int(line.split(":")[1])
            if len(geo) < 4:
                continue
            x, y, w, h = geo["Absolute upper-left X"], geo["Absolute upper-left Y"], geo["Width"], geo["Height"]
            form = self.classify(caption, w, h)
            cw, ch = design.CLIENT.get(form, (w, h))
            border = max(0, (w - cw) // 2)
            out.append(Window(form, caption, x + border, y + h - ch - border, cw, ch,
                              "minimised" if state == "Iconic" else "normal", id=wid, outer=(x, y, w, h)))
        return out

    def classify(self, caption, w, h):
        if caption == design.CAPTION["frmColor"] and w == design.CLIENT["frmColor"][0]:
            return "frmColor"
        if caption == design.CAPTION["frmPal"]:
            return "frmPal"
        for form, text in design.CAPTION.items():  # windows a scenarios module registers
            if form not in ("frmColor", "frmPal") and caption == text:
                return form
        if w == design.CLIENT["frmDel"][0] and h >= design.CLIENT["frmDel"][1] and caption != design.CAPTION["frmColor"]:
            return "frmDel"
        return "message"

    def active(self):
        out = self.run("xdotool", "getactivewindow").strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        self.run("xdotool", "windowactivate", "--sync", window.id, timeout=5)
        time.sleep(self.settle)

    # ---- input ----
    def key(self, *combos):
        # One at a time: a key that opens a menu must find it open before the next
        # arrives, as a menu takes the keyboard only once it shows.
        in_menu = False
        for c in combos:
            self.run("xdotool", "key", "--clearmodifiers", c)
            in_menu = in_menu or c.startswith("alt+")
            time.sleep(self.menu_settle if in_menu else self.settle)

    def type(self, text):
        self.run("xdotool", "type", "--delay", "40", text)
        time.sleep(self.settle)

    def move(self, window, x, y):
        if window is not None:
            x, y = window.x + x, window.y + y
        self.run("xdotool", "mousemove", str(x), str(y))
        time.sleep(0.03)

    def fill(self, window, x, y, text):
        self.run("xdotool", "mousemove", str(window.x + x), str(window.y + y), "click", "1")
        time.sleep(self.settle)
        self.run("xdotool", "key", "--clearmodifiers", "Home", "shift+End")
        self.run("xdotool", "type", "--delay", "30", text)
        self.run("xdotool", "mousemove", "0", "0")
        time.sleep(self.settle)

    def popups(self):
        out = []
        for line in self.run("xwininfo", "-root", "-children").splitlines():
            parts = line.split()
            if not parts or not parts[0].startswith("0x"):
                continue
            info = self.run("xwininfo", "-id", parts[0])
            if "Map State: IsViewable" not in info or "Override Redirect State: yes" not in info:
                continue
            geo = {}
            for l in info.splitlines():
                l = l.strip()
                for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
                    if l.startswith(key + ":"):
                        geo[key] = int(l.split(":")[1])
            out.append((geo["Absolute upper-left X"], geo["Absolute upper-left Y"], geo["Width"], geo["Height"]))
        return out

    def button(self, button, down):
        self.run("xdotool", "mousedown" if down else "mouseup", str(button))
        time.sleep(self.settle)

    def click(self, button, count=1):
        self.run("xdotool", "click", "--repeat", str(count), "--delay", "80", str(button))
        time.sleep(self.settle)

    # ---- what shows ----
    def shot(self):
        raw = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], env=self.env,
                             capture_output=True, timeout=20).stdout
        return Shot(SCREEN[0], SCREEN[1], raw)

    def clipboard(self):
        try:
            r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.env, capture_output=True,
                               timeout=5)
        except subprocess.TimeoutExpired:
            return None
        return r.stdout.decode(errors="replace") if r.returncode == 0 else None

    def set_clipboard(self, text):
        if self.clip and self.clip.poll() is None:
            self.clip.kill()
            self.clip.wait()
        self.clip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=self.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.clip.stdin.write(text.encode())
        self.clip.stdin.close()
        for _ in range(40):
            if self.clipboard() == text:
                break
            time.sleep(0.05)
        # The view may take a moment to learn of the new owner (wine opens its own
        # clipboard then, and the program cannot open it meanwhile).
        time.sleep(self.clipboard_settle)

    def close_window(self, window):
        self.activate(window)
        self.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        time.sleep(self.settle)

    def minimise(self, window):
        self.run("xdotool", "windowminimize", "--sync", window.id, timeout=5)
        time.sleep(self.settle * 2)

    def restore(self, window):
        # As a task bar does: the window is activated.
        self.run("xdotool", "windowactivate", window.id, timeout=5)
        time.sleep(self.settle * 2)


class QtView(X11View):
    name = "qt"
    line_end = "\n"
    encoding = "utf-8"
    settle = 0.05
    menu_settle = 0.25
    clipboard_settle = 0
    start_timeout = 20

    def open(self):
        self.start_environment('. "$scripts/xdisplay"; xdisplay_start "$work" && export DISPLAY=$xdisplay && xdisplay_wm')
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        self.env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"), "QT_QPA_PLATFORM": "xcb",
                         "LANG": "C.UTF-8"})
        for k in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "QT_SCALE_FACTOR"):
            self.env.pop(k, None)

    def command(self):
        return ["./" + self.executable_name()]

    def end_session(self):
        # With no session manager on the display, the end of a session reaches the
        # program as the termination signal.
        self.proc.send_signal(signal.SIGTERM)

    # ---- the desktop's colour scheme ----
    # A desktop without Qt integration of its own sets Qt programs' colours through the
    # qt6ct platform theme: a scheme file named by qt6ct.conf, which qt6ct watches and
    # applies to running programs about 3 s after it changes.
    QT6CT_DELAY = 3.0
    # The palette roles in qt6ct's order (QPalette::ColorRole), light and dark; the
    # light one is Qt's own standard palette.
    QT6CT_ROLES = ("WindowText Button Light Midlight Dark Mid Text BrightText ButtonText Base Window Shadow "
                   "Highlight HighlightedText Link LinkVisited AlternateBase NoRole ToolTipBase ToolTipText "
                   "PlaceholderText").split()
    QT6CT_SCHEMES = {
        "light": dict(WindowText="000000", Button="efefef", Light="ffffff", Midlight="cacaca", Dark="9f9f9f",
                      Mid="b8b8b8", Text="000000", BrightText="ffffff", ButtonText="000000", Base="ffffff",
                      Window="efefef", Shadow="767676", Highlight="308cc6", HighlightedText="ffffff",
                      Link="0000ff", LinkVisited="ff00ff", AlternateBase="f7f7f7", NoRole="000000",
                      ToolTipBase="ffffdc", ToolTipText="000000", PlaceholderText="000000"),
        "dark": dict(WindowText="ffffff", Button="3c3c3c", Light="5a5a5a", Midlight="4b4b4b", Dark="1e1e1e",
                     Mid="2d2d2d", Text="ffffff", BrightText="ffffff", ButtonText="ffffff", Base="000000",
                     Window="2d2d2d", Shadow="000000", Highlight="3d7aed", HighlightedText="ffffff",
                     Link="8ab4f8", LinkVisited="c58af9", AlternateBase="1e1e1e", NoRole="000000",
                     ToolTipBase="3c3c3c", ToolTipText="ffffff", PlaceholderText="a0a0a0"),
    }

    def _qt6ct_choose(self, scheme):
        config = os.path.join(self.env["XDG_CONFIG_HOME"], "qt6ct")
        schemes = os.path.join(self.work, "qt6ct-schemes")
        os.makedirs(config, exist_ok=True)
        os.makedirs(schemes, exist_ok=True)
        path = os.path.join(schemes, scheme + ".conf")
        roles = self.QT6CT_SCHEMES[scheme]
        row = ", ".join("#ff" + roles[r] for r in self.QT6CT_ROLES)
        with open(path, "w") as f:
            f.write(f"[ColorScheme]\nactive_colors={row}\ndisabled_colors={row}\ninactive_colors={row}\n")
        # Replaced in one step, as a settings program saves it: qt6ct watches the folder.
        new = os.path.join(config, "qt6ct.conf.new")
        with open(new, "w") as f:
            f.write(f"[Appearance]\ncolor_scheme_path={path}\ncustom_palette=true\n")
        os.replace(new, os.path.join(config, "qt6ct.conf"))

    def scheme_desktop(self):
        if not os.path.exists("/usr/lib/x86_64-linux-gnu/qt6/plugins/platformthemes/libqt6ct.so") and \
                not shutil.which("qt6ct"):
            raise RuntimeError("qt6ct is missing (scripts/install-deps installs it)")
        self._qt6ct_choose("light")
        saved = self.env
        self.env = dict(saved, QT_QPA_PLATFORMTHEME="qt6ct")
        try:
            self.launch()
        finally:
            self.env = saved

    def set_scheme(self, scheme):
        self._qt6ct_choose(scheme)
        time.sleep(self.QT6CT_DELAY + 0.5)


class WineView(X11View):
    name = "win32"
    line_end = "\r\n"
    encoding = "cp932"
    settle = 0.1
    menu_settle = 0.35
    clipboard_settle = 1.0
    start_timeout = 60

    def open(self):
        # The wine prefix and the display as scripts/wine-env makes them.
        self.start_environment('. "$scripts/wine-env"; wine_env_start && xdisplay_wm')
        # wineserver stays up between the program's starts.
        subprocess.run(["wineserver", "-p"], env=self.env)

    def close(self):
        self.kill()
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        X11View.close(self)

    def command(self):
        return ["wine", self.executable_name()]

    def end_session(self):
        subprocess.Popen(["wineboot", "--end-session"], env=self.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)

    # ---- the desktop's colour scheme ----
    # A dark scheme as the desktop's colour settings set it: SetSysColors from another
    # process (build-win/syscolours.exe), which tells every top-level window with
    # WM_SYSCOLORCHANGE. The colours changed are put back before the next start.
    DARK = {5: "000000", 8: "FFFFFF", 15: "3C3C3C", 18: "FFFFFF"}

    def _syscolours(self, *pairs):
        helper = os.path.join(os.path.dirname(self.program), "syscolours.exe")
        if not os.path.exists(helper):
            raise RuntimeError(f"{helper} is missing (make windows builds it)")
        r = subprocess.run(["wine", helper, *pairs], env=self.env, capture_output=True, timeout=60)
        if r.returncode != 0:
            raise RuntimeError(f"syscolours.exe {' '.join(pairs)} failed with status {r.returncode}")
        return r.stdout.decode(errors="replace").split()

    def set_scheme(self, scheme):
        if scheme == "dark":
            before = self._syscolours(*[f"{n}={v}" for n, v in self.DARK.items()])
            if getattr(self, "scheme_before", None) is None:
                self.scheme_before = before
        else:
            self._restore_scheme()
        time.sleep(self.settle * 3)

    def _restore_scheme(self):
        before, self.scheme_before = getattr(self, "scheme_before", None), None
        if before:
            self._syscolours(*before)

    def launch(self, settings=None):
        self.kill()
        self._restore_scheme()
        X11View.launch(self, settings)


def make(kind, program, work):
    return {"qt": QtView, "win32": WineView}[kind](program, work)


def temp_folder():
    return tempfile.mkdtemp(prefix="velmora-conformance-")
