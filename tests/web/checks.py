"""What the web page's check scripts share: named checks run in turn against one
driver (tests/conformance/web.py), the waits they use, and the last line each prints,
"LABEL: N passed, M failed"."""

import os
import sys
import time
import traceback

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "conformance"))

import web  # noqa: E402

results = []


def check(name):
    def wrap(f):
        results.append((name, f))
        return f
    return wrap


def poll(what, timeout=5.0):
    """What `what` returns once it is true, or its last answer after `timeout` seconds."""
    deadline = time.time() + timeout
    while True:
        got = what()
        if got or time.time() > deadline:
            return got
        time.sleep(0.1)


def main_window(v):
    ws = [w for w in v.windows() if w.form == "frmColor"]
    assert ws, f"no main window: {v.windows()}"
    return ws[0]


def run(root, label):
    """Every check against the page in `root`; the exit status for the script."""
    work = web.temp_folder()
    v = web.WebView(root, work)
    passed = failed = 0
    try:
        v.open()
        for name, f in results:
            start = time.time()
            try:
                f(v)
                passed += 1
                print(f"ok {name} ({time.time() - start:.1f} s)", flush=True)
            except Exception as e:  # a failed check, or the browser's fault: both fail it
                failed += 1
                detail = traceback.format_exc() if not isinstance(e, AssertionError) else f"{e}"
                print(f"FAILED {name}: {detail}", flush=True)
    except Exception as e:
        print(f"the browser could not be driven: {e}")
        failed += len(results) - passed
    finally:
        v.close()
        web.remove(work)
    print(f"{label}: {passed} passed, {failed} failed")
    return 0 if failed == 0 else 1
