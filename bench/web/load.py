#!/usr/bin/env python3
"""The web page's load time next to a minimal emscripten page's, in the same headless
chromium, the two loaded alternately: each run a fresh browser context (nothing cached),
timed from the navigation's start (performance's time origin) to the moment the page
sets document.documentElement.dataset.ready to "1" (the program: its main window
drawn and taking keys; the minimal page: its main() run). Prints the medians, their
spread and the ratio against the target of 1.5.

    bench/web/load.py PAGE_FOLDER MINIMAL_FOLDER [RUNS]"""

import json
import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "conformance"))

import web  # noqa: E402

# Notes the time at which the page says it is ready, as soon as it says so.
WATCH = r"""
new MutationObserver((_, obs) => {
  if (document.documentElement.dataset.ready === '1' && window.__readyAt === undefined) {
    window.__readyAt = performance.now(); obs.disconnect();
  }
}).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-ready']});
"""


def load_once(browser, origin, page):
    ctx = browser.call("Target.createBrowserContext")["browserContextId"]
    try:
        tab = web.Tab(browser, ctx)
        tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        tab.navigate(f"{origin}/{page}")
        at = tab.wait("window.__readyAt", 60)
        if not at:
            raise RuntimeError(f"{origin}/{page} did not get ready within 60 s")
        return at
    finally:
        browser.call("Target.disposeBrowserContext", {"browserContextId": ctx})


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    folders = {"velmora": (sys.argv[1], "index.html"), "minimal": (sys.argv[2], "index.html")}
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    work = tempfile.mkdtemp(prefix="velmora-bench-web-")
    servers = {k: web.Server(f) for k, (f, _) in folders.items()}
    browser = web.Browser(work)
    times = {k: [] for k in folders}
    try:
        for k in folders:  # one load each first, not counted: the browser's own start-up
            load_once(browser, servers[k].origin, folders[k][1])
        for i in range(runs):
            order = list(folders) if i % 2 == 0 else list(reversed(folders))
            for k in order:
                times[k].append(load_once(browser, servers[k].origin, folders[k][1]))
    finally:
        browser.close()
        for s in servers.values():
            s.close()
        web.remove(work)
    med = {k: statistics.median(v) for k, v in times.items()}
    for k, v in times.items():
        q = statistics.quantiles(v, n=4)
        print(f"web load to ready, {k}: median {med[k]:.1f} ms (quartiles {q[0]:.1f}-{q[2]:.1f}, "
              f"range {min(v):.1f}-{max(v):.1f}, {len(v)} runs)")
    ratio = med["velmora"] / med["minimal"]
    print(f"web load to ready: velmora / minimal emscripten page = {ratio:.2f} (target <= 1.5)"
          f"{'' if ratio <= 1.5 else '  NOT MET'}")
    print(json.dumps({"velmora_ms": times["velmora"], "minimal_ms": times["minimal"]}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
