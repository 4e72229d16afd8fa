"""The driver for the web view: the page of build-web/ in Debian's chromium, headless,
driven over the DevTools protocol (--remote-debugging-pipe: JSON messages ended by a
NUL byte over file descriptors 3 and 4; stdlib only).

The page is served from 127.0.0.1 by a server the driver starts. Every start of the
program is a tab in a browser context of its own (its own storage: the "folder of its
own"), its settings file the bytes kept in localStorage["velmora.ini"] as base64,
seeded on a blank page of the same origin before the program's page loads. Input goes
through the Input domain (real key and mouse events, as a user's), pixels come from
Page.captureScreenshot, the windows from the page's DOM (its vm-window elements), and
the clipboard through the Clipboard API of a second tab in another context, which
plays the other program. The session end is the tab closed."""

import base64
import fcntl
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import tempfile
import threading
import time
import zlib

from view import Shot, View, Window

SCREEN = (1024, 768)
CHROMIUM = os.environ.get("CHROMIUM", "chromium")


class NotApplicable(Exception):
    """What a view does not have at all (the web page has no command line)."""


# ---- the DevTools protocol over a pipe ----

class CdpError(RuntimeError):
    pass


class Browser:
    """A headless chromium and its DevTools pipe: call(method, params, session) sends a
    command and waits for its answer; events are kept per session for wait_event."""

    def __init__(self, profile, extra_args=(), ratio=1):
        def high(fd):  # away from 3 and 4, which the child's shell sets up
            n = fcntl.fcntl(fd, fcntl.F_DUPFD, 10)
            os.close(fd)
            return n

        to_r, self.to_w = map(high, os.pipe())
        self.from_r, from_w = map(high, os.pipe())
        args = [CHROMIUM, "--headless=new", "--remote-debugging-pipe", f"--user-data-dir={profile}",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions", "--disable-sync",
                "--disable-background-networking", "--disable-component-update", "--mute-audio",
                "--password-store=basic", "--use-mock-keychain", f"--window-size={SCREEN[0]},{SCREEN[1]}",
                f"--force-device-scale-factor={ratio:g}", "--disable-renderer-backgrounding",
                "--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows",
                *extra_args]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
        args.append("about:blank")
        shell = f'exec 3<&{to_r} 4>&{from_w} {to_r}<&- {from_w}>&-; exec "$@"'
        self.log = open(os.path.join(profile, "chromium.log"), "w")
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        self.proc = subprocess.Popen(["bash", "-c", shell, "chromium"] + args, pass_fds=(to_r, from_w),
                                     stdout=self.log, stderr=subprocess.STDOUT, env=env, start_new_session=True)
        os.close(to_r)
        os.close(from_w)
        self.next_id = 0
        self.lock = threading.Lock()
        self.cond = threading.Condition()
        self.answers = {}
        self.events = []  # the last events: (sessionId, method, params)
        self.counts, self.last = {}, {}  # per (sessionId, method): how many came, the last one's params
        self.closed = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.call("Browser.getVersion", timeout=60)

    def _read(self):
        buf = b""
        while True:
            try:
                data = os.read(self.from_r, 1 << 20)
            except OSError:
                data = b""
            if not data:
                break
            buf += data
            while b"\0" in buf:
                msg, _, buf = buf.partition(b"\0")
                m = json.loads(msg)
                with self.cond:
                    if "id" in m:
                        self.answers[m["id"]] = m
                    else:
                        key = (m.get("sessionId"), m["method"])
                        self.counts[key] = self.counts.get(key, 0) + 1
                        self.last[key] = m.get("params", {})
                        self.events.append((m.get("sessionId"), m["method"], m.get("params", {})))
                        del self.events[:-2000]
                    self.cond.notify_all()
        with self.cond:
            self.closed = True
            self.cond.notify_all()

    def call(self, method, params=None, session=None, timeout=30, wait=True):
        with self.lock:
            self.next_id += 1
            mid = self.next_id
            m = {"id": mid, "method": method, "params": params or {}}
            if session:
                m["sessionId"] = session
            os.write(self.to_w, json.dumps(m).encode() + b"\0")
        if not wait:
            return None
        deadline = time.time() + timeout
        with self.cond:
            while mid not in self.answers:
                if self.closed:
                    raise CdpError(f"{method}: the browser went away")
                left = deadline - time.time()
                if left <= 0:
                    raise CdpError(f"{method}: no answer within {timeout} s")
                self.cond.wait(left)
            a = self.answers.pop(mid)
        if "error" in a:
            raise CdpError(f"{method}: {a['error'].get('message')} {a['error'].get('data', '')}".strip())
        return a.get("result", {})

    def seen(self, session, method):
        with self.cond:
            return self.counts.get((session, method), 0) > 0

    def close(self):
        try:
            self.call("Browser.close", timeout=5)
        except CdpError:
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, 9)
            self.proc.wait()
        for fd in (self.to_w, self.from_r):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()


class Tab:
    """A page target attached with a flat session."""

    def __init__(self, browser, context, url="about:blank", width=SCREEN[0], height=SCREEN[1], ratio=1):
        self.b = browser
        self.context = context
        self.target = browser.call("Target.createTarget", {"url": "about:blank", "browserContextId": context})[
            "targetId"]
        self.session = browser.call("Target.attachToTarget", {"targetId": self.target, "flatten": True})["sessionId"]
        for m in ("Page.enable", "Runtime.enable", "Inspector.enable"):
            self.call(m)
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": False})
        # Every tab takes the keyboard as the window in front would (headless has no
        # windows to activate); the Clipboard API needs a focused document.
        self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})
        self.closed = False
        if url != "about:blank":
            self.navigate(url)

    def call(self, method, params=None, timeout=30):
        return self.b.call(method, params, self.session, timeout)

    def navigate(self, url):
        r = self.call("Page.navigate", {"url": url})
        if r.get("errorText"):
            raise CdpError(f"{url}: {r['errorText']}")

    def eval(self, expression, timeout=30):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True, "awaitPromise": True},
                      timeout=timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CdpError(d.get("exception", {}).get("description") or d.get("text"))
        return r.get("result", {}).get("value")

    def wait(self, expression, timeout):
        """Polls `expression` until it is true; returns its last value."""
        deadline = time.time() + timeout
        while True:
            try:
                v = self.eval(expression)
            except CdpError:
                v = None  # the document is between pages
            if v or time.time() > deadline:
                return v
            time.sleep(0.05)

    def crashed(self):
        return self.b.seen(self.session, "Inspector.targetCrashed") or self.b.seen(self.session, "Inspector.detached")

    def close(self):
        if not self.closed:
            self.closed = True
            try:
                self.b.call("Target.closeTarget", {"targetId": self.target})
            except CdpError:
                pass


# ---- PNG, as chromium writes its screenshots ----

def decode_png(data):
    """(width, height, rgb bytes) of an 8-bit RGB or RGBA PNG. The Up and None filters,
    which chromium's fast encoding writes, are decoded in bulk; the others byte by byte."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat = 8, []
    width = height = bpp = None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError(f"a PNG of depth {depth}, colour type {colour}, interlace {interlace}")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    raw = zlib.decompress(b"".join(idat))
    stride = width * bpp
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        at = y * (stride + 1)
        f, line = raw[at], raw[at + 1:at + 1 + stride]
        if f == 0:
            cur = bytearray(line)
        elif f == 2:
            # Bytewise sums of two rows: each byte in a 16-bit lane of one big
            # integer, so that no carry reaches the next byte.
            a = bytearray(2 * stride)
            a[0::2] = line
            b = bytearray(2 * stride)
            b[0::2] = prev
            s = (int.from_bytes(a, "little") + int.from_bytes(b, "little")).to_bytes(2 * stride + 1, "little")
            cur = bytearray(s[0:2 * stride:2])
        else:
            cur = bytearray(line)
            for j in range(stride):
                left = cur[j - bpp] if j >= bpp else 0
                up = prev[j]
                if f == 1:
                    p = left
                elif f == 3:
                    p = (left + up) >> 1
                else:
                    corner = prev[j - bpp] if j >= bpp else 0
                    e = left + up - corner
                    da, db, dc = abs(e - left), abs(e - up), abs(e - corner)
                    p = left if da <= db and da <= dc else (up if db <= dc else corner)
                cur[j] = (cur[j] + p) & 255
        out[y * stride:(y + 1) * stride] = cur
        prev = cur
    if bpp == 4:
        rgb = bytearray(width * height * 3)
        for c in range(3):
            rgb[c::3] = out[c::4]
        out = rgb
    return width, height, bytes(out)


class ScaledShot(Shot):
    """A screenshot of a page shown at a device-pixel ratio `ratio`, read in the
    scenarios' pixels (CSS pixels, the design's pixels at a ratio of 1): pixel x, y is
    the device pixel at the top-left corner of the ratio-by-ratio block it covers, so
    that whatever lies on a half pixel of the design is still read where it is drawn."""

    def __init__(self, width, height, rgb, ratio):
        super().__init__(width, height, rgb)
        self.ratio = ratio

    def _device(self, v):
        return int(v * self.ratio + 1e-6)

    def pixel(self, x, y):
        return super().pixel(self._device(x), self._device(y))

    def region(self, x, y, w, h):
        w, h = int(round(w)), int(round(h))
        out = bytearray()
        s = self.ratio
        for row in range(h):
            dy = self._device(y + row)
            if not 0 <= dy < self.height:
                continue
            # Device columns of the design pixels that lie on the shot, every `s`-th one
            # when the ratio is whole (a slice), else one by one.
            cols = [c for c in (self._device(x + i) for i in range(w)) if 0 <= c < self.width]
            if not cols:
                continue
            base = dy * self.width * 3
            if s == int(s) and len(cols) > 1 and cols[-1] - cols[0] == (len(cols) - 1) * int(s):
                seg = self.rgb[base + cols[0] * 3:base + cols[-1] * 3 + 3]
                part = bytearray(len(cols) * 3)
                step = 3 * int(s)
                for c in range(3):
                    part[c::3] = seg[c::step]
                out += part
            else:
                for c in cols:
                    out += self.rgb[base + c * 3:base + c * 3 + 3]
        return bytes(out)


# ---- the page's server ----

BLANK = "/__velmora_driver_blank"


class Server:
    """Serves `root` on 127.0.0.1 (a free port), and an empty page at BLANK on which
    the driver reaches the origin's storage before the program's page loads."""

    def __init__(self, root):
        root = os.path.abspath(root)

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                              ".js": "text/javascript", ".html": "text/html"}

            def __init__(self, *a, **kw):
                super().__init__(*a, directory=root, **kw)

            def do_GET(self):
                if self.path.split("?")[0] == BLANK:
                    body = b"<!doctype html><title>blank</title>"
                    self.send_response(200)
                    self.send_header("Content-Type", "text/html")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                    return
                super().do_GET()

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        class Threaded(socketserver.ThreadingMixIn, http.server.HTTPServer):
            daemon_threads = True
            allow_reuse_address = True

        self.httpd = Threaded(("127.0.0.1", 0), Handler)
        self.origin = f"http://127.0.0.1:{self.httpd.server_address[1]}"
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ---- keys: X keysym names to the browser's key events ----

# keysym: (key, code, Windows virtual-key code, text)
_NAMED = {
    "Return": ("Enter", "Enter", 13, "\r"), "KP_Enter": ("Enter", "NumpadEnter", 13, "\r"),
    "Tab": ("Tab", "Tab", 9, None), "ISO_Left_Tab": ("Tab", "Tab", 9, None),
    "Escape": ("Escape", "Escape", 27, None), "BackSpace": ("Backspace", "Backspace", 8, None),
    "Delete": ("Delete", "Delete", 46, None), "Insert": ("Insert", "Insert", 45, None),
    "Home": ("Home", "Home", 36, None), "End": ("End", "End", 35, None),
    "Prior": ("PageUp", "PageUp", 33, None), "Page_Up": ("PageUp", "PageUp", 33, None),
    "Next": ("PageDown", "PageDown", 34, None), "Page_Down": ("PageDown", "PageDown", 34, None),
    "Left": ("ArrowLeft", "ArrowLeft", 37, None), "Up": ("ArrowUp", "ArrowUp", 38, None),
    "Right": ("ArrowRight", "ArrowRight", 39, None), "Down": ("ArrowDown", "ArrowDown", 40, None),
    "space": (" ", "Space", 32, " "), "Menu": ("ContextMenu", "ContextMenu", 93, None),
    "minus": ("-", "Minus", 189, "-"), "plus": ("+", "Equal", 187, "+"), "equal": ("=", "Equal", 187, "="),
    "comma": (",", "Comma", 188, ","), "period": (".", "Period", 190, "."), "slash": ("/", "Slash", 191, "/"),
    "numbersign": ("#", "Digit3", 51, "#"), "ampersand": ("&", "Digit7", 55, "&"),
    "parenleft": ("(", "Digit9", 57, "("), "parenright": (")", "Digit0", 48, ")"),
}
for _n in range(1, 13):
    _NAMED[f"F{_n}"] = (f"F{_n}", f"F{_n}", 111 + _n, None)

# modifier: (key, code, virtual-key code, the protocol's modifier bit)
_MODIFIERS = {
    "alt": ("Alt", "AltLeft", 18, 1), "ctrl": ("Control", "ControlLeft", 17, 2),
    "control": ("Control", "ControlLeft", 17, 2), "super": ("Meta", "MetaLeft", 91, 4),
    "shift": ("Shift", "ShiftLeft", 16, 8),
}

_SHIFTED_DIGITS = dict(zip(")!@#$%^&*(", "0123456789"))
_PUNCT = {"-": ("Minus", 189), "=": ("Equal", 187), ",": ("Comma", 188), ".": ("Period", 190),
          "/": ("Slash", 191), ";": ("Semicolon", 186), "'": ("Quote", 222), "[": ("BracketLeft", 219),
          "]": ("BracketRight", 221), "\\": ("Backslash", 220), "`": ("Backquote", 192),
          "_": ("Minus", 189), "+": ("Equal", 187), "<": ("Comma", 188), ">": ("Period", 190),
          "?": ("Slash", 191), ":": ("Semicolon", 186), '"': ("Quote", 222), "{": ("BracketLeft", 219),
          "}": ("BracketRight", 221), "|": ("Backslash", 220), "~": ("Backquote", 192)}


def key_event(name):
    """(key, code, virtual-key code, text, shift implied) of a keysym name or a character."""
    if name in _NAMED:
        return _NAMED[name] + (False,)
    if len(name) == 1:
        c = name
        if c.isascii() and c.isalpha():
            return c, "Key" + c.upper(), ord(c.upper()), c, c.isupper()
        if c.isdigit():
            return c, "Digit" + c, ord(c), c, False
        if c in _SHIFTED_DIGITS:
            d = _SHIFTED_DIGITS[c]
            return c, "Digit" + d, ord(d), c, True
        if c in _PUNCT:
            code, vk = _PUNCT[c]
            return c, code, vk, c, c in '_+<>?:"{}|~'
        if c == " ":
            return _NAMED["space"] + (False,)
        return c, "", 0, c, False  # a character no key of the US layout types
    raise ValueError(f"no key for the keysym {name!r}")


# ---- the view ----

_WINDOWS_JS = r"""(() => {
  const r = devicePixelRatio, out = [];
  const box = e => { const b = e.getBoundingClientRect();
    return [Math.round(b.left * r), Math.round(b.top * r), Math.round(b.width * r), Math.round(b.height * r)]; };
  let n = window.__velmoraDriverIds || 0;
  for (const w of document.querySelectorAll('.vm-window')) {
    if (!w.__velmoraDriverId) { w.__velmoraDriverId = ++n; }
    const client = w.querySelector('.vm-client'), cap = w.querySelector('.vm-caption');
    const shown = w.getClientRects().length > 0 && getComputedStyle(w).visibility !== 'hidden';
    const state = w.dataset.state || 'normal';
    if (!shown && state !== 'minimised') continue;
    out.push({id: w.__velmoraDriverId, form: w.dataset.form || '', caption: cap ? cap.textContent : '',
              state, outer: box(w), client: client ? box(client) : box(w)});
  }
  window.__velmoraDriverIds = n;
  return out;
})()"""

_RECT_JS = r"""((sel) => {
  const e = %s; if (!e) return null;
  const b = e.getBoundingClientRect(), r = devicePixelRatio;
  return [Math.round(b.left * r), Math.round(b.top * r), Math.round(b.width * r), Math.round(b.height * r)];
})()"""

_BUTTONS = {1: ("left", 1), 2: ("middle", 4), 3: ("right", 2), 4: ("back", 8), 5: ("forward", 16)}


class WebView(View):
    name = "web"
    line_end = "\n"
    encoding = "utf-8"
    settle = 0.03
    menu_settle = 0.1
    start_timeout = 30
    # What the page has no form of: the scenarios that need it are not applicable.
    lacks = {"command_line"}

    def __init__(self, root, work, page="index.html", ratio=1):
        self.root = os.path.abspath(root)
        # The page's device-pixel ratio. Whatever the driver reports or takes is in the
        # scenarios' pixels (the design's at a ratio of 1, which are the page's CSS
        # pixels): the windows' and pop-ups' places, the pointer, the screenshot's pixels.
        self.ratio = ratio
        self.work = work
        self.page = page
        self.browser = self.server = None
        self.tab = self.context = None
        self.other = None  # the other program's tab, for the clipboard
        self.ended = None  # how the program's tab ended: "closed" (the session end), "killed"
        self.pointer = (0, 0)
        self.held = 0
        self.launches = 0
        self.folder = None

    # ---- the browser ----
    def open(self):
        if not os.path.exists(os.path.join(self.root, self.page)):
            raise RuntimeError(f"{os.path.join(self.root, self.page)} is missing")
        profile = os.path.join(self.work, "chromium")
        os.makedirs(profile, exist_ok=True)
        self.server = Server(self.root)
        # The browser itself at the ratio, as on a screen of that many pixels per CSS pixel:
        # an emulated ratio over a browser at 1 places boxes on whole CSS pixels only.
        self.browser = Browser(profile, ratio=self.ratio)
        ctx = self.browser.call("Target.createBrowserContext")["browserContextId"]
        self.grant(ctx)
        self.other = Tab(self.browser, ctx, self.server.origin + BLANK, width=64, height=64)

    def close(self):
        if self.browser:
            self.kill()
            self.browser.close()
            self.browser = None
        if self.server:
            self.server.close()
            self.server = None

    def grant(self, context):
        self.browser.call("Browser.grantPermissions", {
            "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"],
            "origin": self.server.origin, "browserContextId": context})

    # ---- the program ----
    def launch(self, settings=None):
        self.kill()
        if self.context:
            try:
                self.browser.call("Target.disposeBrowserContext", {"browserContextId": self.context})
            except CdpError:
                pass
        self.launches += 1
        # The program's folder: where the browser saves its downloads, and where the
        # files a user would choose lie.
        self.folder = os.path.join(self.work, f"run{self.launches}")
        os.makedirs(self.folder, exist_ok=True)
        self.context = self.browser.call("Target.createBrowserContext")["browserContextId"]
        self.grant(self.context)
        self.browser.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.folder,
                                                          "browserContextId": self.context})
        self.ended = None
        self.held = 0
        tab = Tab(self.browser, self.context, self.server.origin + BLANK, ratio=self.ratio)
        # The browser's file chooser comes to the driver, which answers it as a user would.
        tab.call("Page.setInterceptFileChooserDialog", {"enabled": True})
        self.choosers_seen = 0
        tab.wait("document.readyState === 'complete' && location.pathname === %s" % json.dumps(BLANK), 10)
        seed = "localStorage.clear();"
        if settings is not None:
            data = base64.b64encode(settings.replace("\n", self.line_end).encode(self.encoding)).decode()
            seed += f"localStorage.setItem('velmora.ini', {json.dumps(data)});"
        tab.eval(seed + "true")
        self.tab = tab
        tab.navigate(f"{self.server.origin}/{self.page}")
        ready = tab.wait("document.documentElement.dataset.ready === '1' || "
                         "document.documentElement.dataset.exit !== undefined", self.start_timeout)
        if not ready or not self.running():
            raise RuntimeError(f"the page did not get ready within {self.start_timeout} s" + self.console())
        # The pointer away from the windows, so that no tooltip covers what is looked at.
        self.move(None, 0, 0)

    def console(self):
        msgs = [p for s, m, p in list(self.browser.events) if self.tab and s == self.tab.session and
                m in ("Runtime.exceptionThrown", "Runtime.consoleAPICalled")]
        if not msgs:
            return ""
        return " (the page said: " + "; ".join(json.dumps(p)[:300] for p in msgs[-5:]) + ")"

    def command_line(self, args):
        raise NotApplicable("the web page has no command line")

    def kill(self):
        """Ends the page without asking it: its renderer crashed, so no pagehide runs."""
        if self.tab and not self.tab.closed:
            # No answer comes from a crashed renderer: the command is only sent.
            self.browser.call("Page.crash", session=self.tab.session, wait=False)
            time.sleep(0.05)
            self.tab.close()
            if self.ended is None:
                self.ended = "killed"

    def running(self):
        if not self.tab or self.tab.closed or self.tab.crashed():
            return False
        try:
            return self.tab.eval("document.documentElement.dataset.exit === undefined", timeout=10) is True
        except CdpError:
            return False

    def exit_status(self, timeout):
        deadline = time.time() + timeout
        while True:
            if self.ended == "closed":
                return 0  # the tab closed: the page's end, with no status of its own
            if self.tab and not self.tab.closed and not self.tab.crashed():
                try:
                    v = self.tab.eval("document.documentElement.dataset.exit ?? null")
                except CdpError:
                    v = None
                if v is not None:
                    return int(v)
            elif self.ended == "killed" or (self.tab and self.tab.crashed()):
                return -9
            if time.time() > deadline:
                return None
            time.sleep(0.1)

    def settings(self):
        expr = "localStorage.getItem('velmora.ini')"
        if self.tab and not self.tab.closed and not self.tab.crashed():
            v = self.tab.eval(expr)
        else:
            # The program's tab is gone: the storage is read from another of its context.
            t = Tab(self.browser, self.context, self.server.origin + BLANK, width=64, height=64)
            try:
                t.wait("document.readyState === 'complete' && location.pathname === %s" % json.dumps(BLANK), 10)
                v = t.eval(expr)
            finally:
                t.close()
        return None if v is None else base64.b64decode(v)

    # ---- windows ----
    def windows(self):
        if not self.tab or self.tab.closed:
            return []
        try:
            found = self.tab.eval(_WINDOWS_JS, timeout=10) or []
        except CdpError:
            return []
        out = []
        for w in found:
            x, y, cw, ch = self.design(w["client"])
            out.append(Window(w["form"], w["caption"], x, y, round(cw), round(ch),
                              "minimised" if w["state"] == "minimised" else "normal", id=str(w["id"]),
                              outer=self.design(w["outer"])))
        return out

    def design(self, r):
        """A rectangle in device pixels (as the page's scripts report it) in the
        scenarios' pixels: whole ones at a ratio of 1, else in steps of 1 / ratio."""
        if r is None or self.ratio == 1:
            return tuple(r) if r else r
        return tuple(v / self.ratio for v in r)

    def rect(self, selector_js):
        return self.design(self.tab.eval(_RECT_JS % selector_js))

    def part_of(self, window, cls):
        """The rectangle of an element of class `cls` in `window`."""
        js = ("[...document.querySelectorAll('.vm-window')].find(w => String(w.__velmoraDriverId) === %s)"
              "?.querySelector('.%s')") % (json.dumps(window.id), cls)
        r = self.rect(js)
        if not r or r[2] <= 0 or r[3] <= 0:
            raise RuntimeError(f"{window!r} shows no .{cls}")
        return r

    def click_at(self, r, button=1):
        self.move(None, r[0] + r[2] // 2, r[1] + r[3] // 2)
        self.click(button)

    def activate(self, window):
        # As a user does: a click on the window's title.
        self.click_at(self.part_of(window, "vm-caption"))
        self.move(None, 0, 0)

    # ---- input ----
    def modifiers_of(self, parts):
        bits = 0
        for m in parts:
            bits |= _MODIFIERS[m][3]
        return bits

    def send_key(self, kind, key, code, vk, text, modifiers):
        p = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": vk, "nativeVirtualKeyCode": vk,
             "modifiers": modifiers}
        if text is not None and kind == "keyDown":
            p["text"] = p["unmodifiedText"] = text
        if code.startswith("Numpad"):
            p["location"] = 3
        self.tab.call("Input.dispatchKeyEvent", p)

    def press(self, combo):
        parts = combo.split("+") if combo != "+" else ["+"]
        name, mods = parts[-1], [m.lower() for m in parts[:-1]]
        for m in mods:
            if m not in _MODIFIERS:
                raise ValueError(f"no modifier {m!r} in {combo!r}")
        key, code, vk, text, shifted = key_event(name)
        if shifted and "shift" not in mods:
            mods.append("shift")
        bits = 0
        for m in mods:
            k = _MODIFIERS[m]
            bits |= k[3]
            self.send_key("rawKeyDown", k[0], k[1], k[2], None, bits)
        if bits & 3:
            text = None  # with Ctrl or Alt a key types nothing
        if text is None:
            self.send_key("rawKeyDown", key, code, vk, None, bits)
        else:
            if bits & 8 and len(key) == 1:
                key = text = key.upper() if key.isalpha() else key
            self.send_key("keyDown", key, code, vk, text, bits)
        self.send_key("keyUp", key, code, vk, None, bits)
        for m in reversed(mods):
            k = _MODIFIERS[m]
            bits &= ~k[3]
            self.send_key("keyUp", k[0], k[1], k[2], None, bits)

    def key(self, *combos):
        in_menu = False
        for c in combos:
            self.press(c)
            in_menu = in_menu or c.startswith("alt+")
            time.sleep(self.menu_settle if in_menu else self.settle)

    def type(self, text):
        for c in text:
            if c == "\n":
                self.press("Return")
            else:
                self.press(c)
            time.sleep(0.01)
        time.sleep(self.settle)

    def mouse(self, kind, button=None, count=0):
        x, y = self.pointer
        p = {"type": kind, "x": x, "y": y, "buttons": self.held, "modifiers": 0}
        if button is not None:
            p["button"] = _BUTTONS[button][0]
            p["clickCount"] = count
        else:
            # A move with a button held names it, as a real mouse's does: chromium starts
            # a drag only from such moves.
            p["button"] = next((n for n, bit in _BUTTONS.values() if self.held & bit), "none")
        self.tab.call("Input.dispatchMouseEvent", p)

    def move(self, window, x, y):
        if window is not None:
            x, y = window.x + x, window.y + y
        # The scenarios' pixels are the page's CSS pixels, which the Input domain takes.
        self.pointer = (x, y)
        self.mouse("mouseMoved")
        time.sleep(0.01)

    def button(self, button, down, count=1):
        name, bit = _BUTTONS[button]
        if down:
            self.held |= bit
            self.mouse("mousePressed", button, count)
        else:
            self.held &= ~bit
            self.mouse("mouseReleased", button, count)
        time.sleep(self.settle)

    def click(self, button, count=1):
        for i in range(1, count + 1):
            name, bit = _BUTTONS[button]
            self.held |= bit
            self.mouse("mousePressed", button, i)
            self.held &= ~bit
            self.mouse("mouseReleased", button, i)
            time.sleep(0.03)
        time.sleep(self.settle)

    def popups(self):
        if not self.tab or self.tab.closed:
            return []
        js = ("[...document.querySelectorAll('.vm-popup')].filter(e => e.getClientRects().length)"
              ".map(e => { const b = e.getBoundingClientRect(), r = devicePixelRatio;"
              " return [b.left, b.top, b.width, b.height].map(v => Math.round(v * r)); })")
        return [self.design(p) for p in self.tab.eval(js) or []]

    # ---- what shows ----
    def shot(self):
        r = self.tab.call("Page.captureScreenshot", {"format": "png", "optimizeForSpeed": True,
                                                      "captureBeyondViewport": False})
        w, h, rgb = decode_png(base64.b64decode(r["data"]))
        return Shot(w, h, rgb) if self.ratio == 1 else ScaledShot(w, h, rgb, self.ratio)

    def clipboard(self):
        try:
            return self.other.eval("navigator.clipboard.readText()", timeout=10)
        except CdpError:
            return None

    def set_clipboard(self, text):
        self.other.eval(f"navigator.clipboard.writeText({json.dumps(text)}).then(() => true)", timeout=10)

    def close_window(self, window):
        self.click_at(self.part_of(window, "vm-close"))
        self.move(None, 0, 0)

    def minimise(self, window):
        self.click_at(self.part_of(window, "vm-minimise"))
        self.move(None, 0, 0)
        time.sleep(self.settle * 2)

    def restore(self, window):
        # As a task bar does: its button for the window.
        js = ("(() => { const bs = [...document.querySelectorAll('.vm-taskbar button, .vm-taskbar [data-form]')];"
              " return bs.find(b => b.dataset.form === %s) || bs.find(b => b.textContent.trim() === %s) || null; })()"
              ) % (json.dumps(window.form), json.dumps(window.caption))
        r = self.rect(js)
        if not r:
            raise RuntimeError(f"the task bar shows no button for {window!r}")
        self.click_at(r)
        self.move(None, 0, 0)
        time.sleep(self.settle * 2)

    def answer_file_dialog(self, title, path, timeout=5.0):
        """The browser's file chooser that the program opened answered with the file at
        `path` (a file to open). A file the page saves is a download into the program's
        folder, named by the page, with no dialog: nothing to answer then."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            key = (self.tab.session, "Page.fileChooserOpened")
            with self.browser.cond:
                count, last = self.browser.counts.get(key, 0), self.browser.last.get(key)
            if count > self.choosers_seen:
                self.choosers_seen = count
                self.tab.call("DOM.setFileInputFiles", {"files": [path], "backendNodeId": last["backendNodeId"]})
                time.sleep(self.settle)
                return True
            time.sleep(0.05)
        return False

    def set_scheme(self, scheme):
        # The browser's preferred scheme, as a desktop's light or dark setting gives it to
        # the page (each start is a tab of its own, in the light scheme).
        self.tab.call("Emulation.setEmulatedMedia",
                      {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
        time.sleep(self.settle * 2)

    def drop(self, window, x, y, items):
        """Another program's drag, carrying `items` ({MIME type: data as text}), comes over
        client point x, y of `window` and is dropped there, as the browser hands a drag
        from outside the page to it (Input.dispatchDragEvent). A colour as
        application/x-color is its bytes, one char each."""
        if window is not None:
            x, y = window.x + x, window.y + y
        data = {"items": [{"mimeType": m, "data": d} for m, d in items.items()], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            self.tab.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data, "modifiers": 0})
            time.sleep(self.settle)

    def end_session(self):
        # Closing the tab is the page's session end (pagehide).
        self.ended = "closed"
        self.tab.close()


def temp_folder():
    return tempfile.mkdtemp(prefix="velmora-web-")


def remove(folder):
    shutil.rmtree(folder, ignore_errors=True)
