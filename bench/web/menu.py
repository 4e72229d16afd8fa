#!/usr/bin/env python3
"""How long the page takes to open the Favourites menu and each of its two lists of
favourites the first time, with 32,767 favourites (the most the settings file holds),
in headless chromium: from the key's event (its timeStamp) to the first frame drawn
with the new pop-up in it (the animation frame that shows it, then a task after it).
Each run is a fresh start of the page (a browser context of its own) opening, by keys
as a user does, the menu (Alt+A), its "choose" list (S), and after Esc its "delete"
list (D). The reference, in runs alternating with those: the same openings with a short
list of favourites (FEW), whose pop-ups come to the page whole. The first key comes a
second after the page is ready, as a user's does (PAUSE), which the target is held to; the
same runs with the first key at once after ready show what the load's tail (its first
paint, its faces) adds. Prints the medians, their spread and the target (20 ms).

    bench/web/menu.py PAGE_FOLDER [RUNS] [--ratio R]"""

import os
import statistics
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "conformance"))

import web  # noqa: E402

MANY = 32767
FEW = 16
PAUSE = 1.0
TARGET_MS = 20.0

# Notes, for every pop-up the page adds, the time from the last key's event to the
# frame that shows it.
WATCH = r"""(() => {
  window.__menuTimes = [];
  window.__menuParts = [];
  addEventListener('keydown', ev => { window.__keyAt = ev.timeStamp; window.__startAt = performance.now(); }, true);
  addEventListener('keydown', () => { window.__handledAt = performance.now(); });
  new MutationObserver(muts => {
    for (const m of muts) for (const n of m.addedNodes) {
      if (!n.classList || !n.classList.contains('vm-popup')) continue;
      const t0 = window.__keyAt;
      requestAnimationFrame(() => {
        const frame = performance.now(), handled = window.__handledAt, start = window.__startAt;
        const ch = new MessageChannel();
        ch.port1.onmessage = () => {
          const t = performance.now();
          window.__menuTimes.push(t - t0);
          // the key's way to the page, its handling (the program's and the page's
          // scripts), the wait for the frame, the frame's style, layout and paint
          window.__menuParts.push([start - t0, handled - start, frame - handled, t - frame]);
        };
        ch.port2.postMessage(0);
      });
    }
  }).observe(document.body, {childList: true});
  return true;
})()"""


def favourites(count):
    lines = ["[Favorites]"] + [f"No.{n}=RGB({n % 256},{n // 256 % 256},7)" for n in range(1, count + 1)]
    return "\n".join(lines) + "\n"


def opened(v, count, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        got = v.tab.eval("window.__menuTimes")
        if len(got) >= count:
            return got[count - 1]
        time.sleep(0.02)
    raise RuntimeError(f"pop-up {count} did not open within {timeout} s")


def run_once(v, settings, pause):
    v.launch(settings)
    time.sleep(pause)
    v.tab.eval(WATCH)
    v.key("alt+a")
    menu = opened(v, 1)
    v.key("s")
    choose = opened(v, 2)
    v.key("Escape")
    time.sleep(0.1)
    v.key("d")
    delete = opened(v, 3)
    v.key("Escape", "Escape")
    # A second opening of the list, for reference.
    v.key("alt+a", "s")
    again = opened(v, 5)
    v.key("Escape", "Escape")
    return {"first opening of the menu": menu, "first opening of the choose list": choose,
            "first opening of the delete list": delete, "second opening of the choose list": again}


def main():
    args = [a for a in sys.argv[1:]]
    ratio = 1
    if "--ratio" in args:
        i = args.index("--ratio")
        ratio = float(args[i + 1])
        del args[i:i + 2]
    if not args:
        print(__doc__)
        return 2
    root = args[0]
    runs = int(args[1]) if len(args) > 1 else 11
    work = web.temp_folder()
    v = web.WebView(root, work, ratio=ratio)
    settings = {MANY: favourites(MANY), FEW: favourites(FEW)}
    kinds = [(count, pause) for pause in (PAUSE, 0) for count in (MANY, FEW)]
    times = {kind: {} for kind in kinds}
    try:
        v.open()
        run_once(v, settings[MANY], 0)  # not counted: the browser's own first use of the page
        for i in range(runs):
            # Alternately, in both orders, so that none always follows another.
            for count, pause in (kinds if i % 2 == 0 else kinds[::-1]):
                for k, t in run_once(v, settings[count], pause).items():
                    times[(count, pause)].setdefault(k, []).append(t)
    finally:
        v.close()
        web.remove(work)
    worst = 0.0
    for pause in (PAUSE, 0):
        when = f"first key {pause:g} s after ready" if pause else "first key at once after ready"
        for k in times[(MANY, pause)]:
            for count in (MANY, FEW):
                ts = times[(count, pause)][k]
                q = statistics.quantiles(ts, n=4) if len(ts) > 1 else [ts[0]] * 3
                med = statistics.median(ts)
                if count == MANY and pause == PAUSE and k.startswith("first"):
                    worst = max(worst, med)
                print(f"web favourites menu ({count:,} favourites, ratio {ratio:g}, {when}), {k}: median "
                      f"{med:.1f} ms (quartiles {q[0]:.1f}-{q[2]:.1f}, range {min(ts):.1f}-{max(ts):.1f}, "
                      f"{len(ts)} runs)")
    print(f"web favourites menu: slowest median of a first opening {worst:.1f} ms, first key {PAUSE:g} s after "
          f"ready (target < {TARGET_MS:g} ms)"
          f"{'' if worst < TARGET_MS else '  NOT MET'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
