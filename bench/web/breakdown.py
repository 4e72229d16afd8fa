#!/usr/bin/env python3
"""Where a page's load to ready goes: cold loads traced over the DevTools protocol, the
renderer's main thread from the navigation's start to the page's ready, its time split
by what it was doing (each trace event's own time, given to the nearest kind below it
belongs to), and the time it waited (for the network, or for work on other threads).
The page and the minimal emscripten page alternately, as bench/web/load.py loads them;
tracing costs a little, so these times run a little above load.py's.

    bench/web/breakdown.py PAGE_FOLDER MINIMAL_FOLDER [RUNS]"""

import os
import statistics
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "conformance"))

import web  # noqa: E402
from load import WATCH  # noqa: E402

CATEGORIES = "devtools.timeline,disabled-by-default-devtools.timeline,v8,v8.execute,v8.wasm,blink,loading,blink.user_timing"

# The kinds, by the trace event names that start them (the innermost one wins).
KINDS = [
    ("WebAssembly: lazy compile of functions on first call", ("wasm.CompileLazy",)),
    ("WebAssembly: streaming compile's end and instantiation", ("v8.wasm.compileConsume", "wasm.FinishStreaming",
                                                                 "wasm.AsyncInstantiate", "v8.wasm.instantiate")),
    ("style and layout", ("UpdateLayoutTree", "Layout", "Document::UpdateStyleAndLayout",
                          "LocalFrameView::UpdateStyleAndLayout")),
    ("paint and commit", ("Paint", "Blink.Paint.UpdateTime", "Commit", "PrePaint", "Layerize")),
    ("HTML parsing and navigation", ("ParseHTML", "DocumentLoader::CommitNavigation", "Frame::Detach",
                                     "HTMLDocumentParser::PumpTokenizer")),
    ("JavaScript compile", ("v8.compile", "V8.CompileCode", "v8.compileModule", "V8.ScriptCompiler")),
    ("garbage collection", ("MajorGC", "MinorGC", "V8.GCScavenger", "V8.GC_MARK_COMPACTOR", "V8.GCFinalizeMC")),
    ("script: the page's JavaScript, the program's WebAssembly, the DOM calls they make",
     ("v8.run", "EvaluateScript", "FunctionCall", "V8.Execute", "v8.callFunction", "RunMicrotasks", "V8.RunMicrotasks", "v8.callModuleMethod")),
]
OTHER = "other work (tasks' own time, events, timers)"


def trace_once(browser, origin):
    ctx = browser.call("Target.createBrowserContext")["browserContextId"]
    try:
        tab = web.Tab(browser, ctx)
        tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
        with browser.cond:
            browser.events.clear()
        browser.call("Tracing.start", {"categories": CATEGORIES, "transferMode": "ReportEvents"})
        tab.navigate(f"{origin}/index.html")
        ready = tab.wait("window.__readyAt", 60)
        browser.call("Tracing.end")
        deadline = time.time() + 30
        while time.time() < deadline and not browser.seen(None, "Tracing.tracingComplete"):
            time.sleep(0.05)
        events = []
        with browser.cond:
            for _, method, params in browser.events:
                if method == "Tracing.dataCollected":
                    events += params["value"]
            browser.counts.pop((None, "Tracing.tracingComplete"), None)
        if not ready:
            raise RuntimeError(f"{origin}/index.html did not get ready within 60 s")
        return ready, events
    finally:
        browser.call("Target.disposeBrowserContext", {"browserContextId": ctx})


def split(ready, events):
    """{kind: ms} for the main thread between the navigation's start and ready."""
    threads = {(e["pid"], e["tid"]): e["args"]["name"] for e in events
               if e.get("ph") == "M" and e.get("name") == "thread_name"}
    starts = [e for e in events if e.get("name") == "navigationStart"
              and e.get("args", {}).get("data", {}).get("documentLoaderURL", "").endswith("/index.html")]
    if not starts:
        raise RuntimeError("the trace has no navigation start of the page")
    t0, pid = starts[-1]["ts"], starts[-1]["pid"]
    t1 = t0 + ready * 1000
    main = sorted((e for e in events if e.get("ph") == "X" and e["pid"] == pid
                   and threads.get((pid, e["tid"])) == "CrRendererMain" and e.get("dur", 0) > 0
                   and t0 <= e["ts"] < t1), key=lambda e: (e["ts"], -e["dur"]))
    kind_of = {name: kind for kind, names in KINDS for name in names}
    out = {kind: 0.0 for kind, _ in KINDS}
    out[OTHER] = 0.0
    busy = 0.0
    stack = []  # [event, kind, own time left]

    def close(entry):
        out[entry[1]] += max(entry[2], 0) / 1000

    for e in main:
        while stack and e["ts"] >= stack[-1][0]["ts"] + stack[-1][0]["dur"]:
            close(stack.pop())
        end = min(e["ts"] + e["dur"], t1)
        dur = end - e["ts"]
        if stack:
            stack[-1][2] -= dur
        else:
            busy += dur / 1000
        kind = kind_of.get(e["name"], stack[-1][1] if stack else OTHER)
        stack.append([e, kind, dur])
    while stack:
        close(stack.pop())
    out["waiting (the main thread idle: the network, other threads)"] = max(ready - busy, 0.0)
    return out


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    folders = {"velmora": sys.argv[1], "minimal": sys.argv[2]}
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    work = tempfile.mkdtemp(prefix="velmora-bench-web-trace-")
    servers = {k: web.Server(f) for k, f in folders.items()}
    browser = web.Browser(work)
    got = {k: [] for k in folders}
    try:
        for k in folders:  # one load each first, not counted: the browser's own start-up
            trace_once(browser, servers[k].origin)
        for i in range(runs):
            for k in (list(folders) if i % 2 == 0 else list(reversed(folders))):
                got[k].append(trace_once(browser, servers[k].origin))
    finally:
        browser.close()
        for s in servers.values():
            s.close()
        web.remove(work)
    for k, loads in got.items():
        parts = [split(ready, events) for ready, events in loads]
        print(f"web load to ready, traced, {k}: median {statistics.median(r for r, _ in loads):.1f} ms "
              f"({runs} runs); the main thread's time, medians:")
        for kind in parts[0]:
            print(f"  {statistics.median(p[kind] for p in parts):6.1f} ms  {kind}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
