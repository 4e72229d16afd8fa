#!/usr/bin/env python3
"""Runs every scenario of scenarios.py against every view given, through its real
windows, and reports per view. A scenario that fails on any view fails the suite,
unless known_failures.py lists it for that view; a listed scenario that passes fails
the suite too, so the table always says exactly what is missing.

    run.py --view qt=build/velmora --view win32=build-win/velmora.exe [--view web=build-web] [--only REGEX]
           [--ratio 2]   (the web page shown at a device-pixel ratio of 2)

The views run side by side, each on a display of its own (the web view: a headless
browser of its own). A scenario that needs what a view has no form of (the web page
has no command line) is not applicable to it: reported as such, neither passed nor
failed. The last line reads "conformance: N passed, M failed"; the exit status is 0
only when M is 0."""

import argparse
import os
import re
import shutil
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import known_failures  # noqa: E402
import scenarios  # noqa: E402
import steps  # noqa: E402
import x11  # noqa: E402


class Result:
    def __init__(self, scenario, view, ok, why="", seconds=0.0, applicable=True):
        self.scenario, self.view, self.ok, self.why, self.seconds = scenario, view, ok, why, seconds
        self.applicable = applicable


# What a view may lack (its `lacks`), and the steps that need it.
NEEDS = {"command_line": steps.Command}


def lacking(view, sc):
    """What of the view's lacks the scenario needs, or an empty list."""
    return [n for n in sorted(getattr(view, "lacks", ())) if any(isinstance(s, NEEDS[n]) for s in sc.steps)]


def make_view(kind, program, work, ratio=1):
    if kind == "web":
        import web
        return web.WebView(program, work, ratio=ratio)
    return x11.make(kind, program, work)


def run_scenario(view, sc, state):
    """Runs one scenario; returns (ok, why). `state` says whether the program that runs
    can be used as it is (the last scenario ended well and this one needs no fresh start)."""
    ctx = steps.Context(view)
    ctx.track_focus = any(isinstance(s, steps.Focus) for s in sc.steps)
    if sc.fresh or not state.get("usable") or not view.running():
        view.launch(sc.settings)
        state["given"] = None
    state["usable"] = False
    todo = list(sc.steps)
    if sc.given and state.get("given") != sc.given[0]:
        todo = list(sc.given[1]) + todo
    for i, step in enumerate(todo):
        try:
            step.run(ctx)
        except steps.Failed as e:
            return False, f"step {i + 1} {step!r}: {e}"
        except Exception as e:  # a fault of the driver or of the view's environment
            return False, f"step {i + 1} {step!r}: {type(e).__name__}: {e}\n{traceback.format_exc()}"
    state["usable"] = view.running() and not sc.leaves_state
    state["given"] = sc.given[0] if sc.given and sc.keeps else None
    return True, ""


def run_view(kind, program, chosen, results, lock, ratio=1):
    work = x11.temp_folder()
    view = make_view(kind, program, work, ratio)
    state = {}
    try:
        view.open()
        for sc in chosen:
            start = time.time()
            missing = lacking(view, sc)
            if missing:
                r = Result(sc.name, kind, False, f"the view has no {', '.join(missing)}", applicable=False)
                with lock:
                    results.append(r)
                    print(f"{kind}: not applicable {sc.name} ({r.why})", flush=True)
                continue
            listed = sc.name in known_failures.KNOWN.get(kind, {})
            first = None
            for attempt in (1, 2):
                try:
                    ok, why = run_scenario(view, sc, state)
                except Exception as e:
                    ok, why = False, f"{type(e).__name__}: {e}"
                    state["usable"] = False
                # A real desktop under load can lose a step's timing: a failure is tried
                # once more from a fresh start, and a pass at the second try is reported.
                if ok or listed or attempt == 2:
                    break
                first = why
                state["usable"] = False
            if ok and first:
                why = f"passed at the second try; the first failed at {first}"
            r = Result(sc.name, kind, ok, why, time.time() - start)
            with lock:
                results.append(r)
                mark = ("ok, but listed as a known failure" if listed else "ok") if ok else (
                    "failed, a known failure" if listed else "FAILED")
                print(f"{kind}: {mark} {sc.name} ({r.seconds:.1f} s)" + (f"\n    {why}" if why else ""), flush=True)
    except Exception as e:
        with lock:
            print(f"{kind}: the view could not be driven: {e}", flush=True)
            for sc in chosen:
                if not any(r.scenario == sc.name and r.view == kind for r in results):
                    results.append(Result(sc.name, kind, False, f"not run: {e}"))
    finally:
        view.close()
        if not os.environ.get("CONFORMANCE_KEEP"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"{kind}: its files are kept in {work}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--view", action="append", default=[],
                    help="KIND=PROGRAM, KIND qt or win32, or web=FOLDER (the page's folder, build-web)")
    ap.add_argument("--only", help="run only the scenarios whose name matches this regular expression")
    ap.add_argument("--shards", action="append", default=[],
                    help="KIND=N: run KIND's scenarios as N programs side by side, each on a display of its own "
                         "(default win32=2, as wine is the slower)")
    ap.add_argument("--ratio", type=float, default=1,
                    help="the web page's device-pixel ratio (the scenarios' pixels are mapped by it)")
    args = ap.parse_args()
    views = [v.split("=", 1) for v in args.view]
    shards = {"win32": 2}
    shards.update({k: int(n) for k, n in (s.split("=", 1) for s in args.shards)})
    chosen = [s for s in scenarios.SCENARIOS if not args.only or re.search(args.only, s.name)]
    names = [s.name for s in scenarios.SCENARIOS]
    if len(set(names)) != len(names):
        print("conformance: two scenarios share a name")
        return 2
    stale = [(k, n) for k, table in known_failures.KNOWN.items() for n in table if n not in names]
    results, lock = [], threading.Lock()
    start = time.time()
    threads = []
    for k, p in views:
        n = max(1, min(shards.get(k, 1), len(chosen)))
        # Contiguous parts, so that scenarios that build on the one before stay together.
        size = -(-len(chosen) // n)
        for i in range(n):
            part = chosen[i * size:(i + 1) * size]
            threads.append(threading.Thread(target=run_view, args=(k, p, part, results, lock, args.ratio)))
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    passed = failed = known = na = 0
    print()
    print("scenario".ljust(60) + "".join(k.ljust(16) for k, _ in views))
    for sc in chosen:
        row = sc.name[:59].ljust(60)
        for kind, _ in views:
            r = next((r for r in results if r.scenario == sc.name and r.view == kind), None)
            listed = sc.name in known_failures.KNOWN.get(kind, {})
            if r is None:
                cell, bad = "not run", True
            elif not r.applicable:
                cell, bad = "n/a", None
                na += 1
            elif r.ok and listed:
                cell, bad = "PASSES-LISTED", True
            elif r.ok:
                cell, bad = "pass", False
            elif listed:
                cell, bad = "known failure", None
                known += 1
            else:
                cell, bad = "FAIL", True
            if bad:
                failed += 1
            elif bad is False:
                passed += 1
            row += cell.ljust(16)
        print(row)
    for kind, name in stale:
        print(f"known_failures.py lists '{name}' for {kind}, which is no scenario")
        failed += 1
    listed_passing = [(r.view, r.scenario) for r in results
                      if r.ok and r.scenario in known_failures.KNOWN.get(r.view, {})]
    for kind, name in listed_passing:
        print(f"{kind}: '{name}' passes now: remove it from known_failures.py")
    for r in results:
        if r.ok and r.why:
            print(f"{r.view}: '{r.scenario}' {r.why}")
    print(f"conformance: {len(views)} views, {time.time() - start:.0f} s")
    for r in results:
        if not r.applicable and r.scenario in known_failures.KNOWN.get(r.view, {}):
            print(f"{r.view}: '{r.scenario}' is not applicable: remove it from known_failures.py")
            failed += 1
    print(f"conformance: {passed} passed, {failed} failed, {known} known failures, {na} not applicable")
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
