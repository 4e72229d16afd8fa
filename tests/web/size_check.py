#!/usr/bin/env python3
"""The web page's download: its own files (the page, its scripts, its WebAssembly and any
data file beside them; the fonts aside) compressed with gzip -9 must stay within
1.5 MB (1,500,000 bytes). Fails naming each file's share when over the limit.

    tests/web/size_check.py [WEB_BUILD_DIR] [--report]    (--report: print, never fail)"""

import gzip
import os
import sys

LIMIT = 1_500_000
KINDS = (".html", ".js", ".mjs", ".wasm", ".data", ".css")


def sizes(folder):
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path) and name.endswith(KINDS):
            with open(path, "rb") as f:
                raw = f.read()
            out[name] = (len(raw), len(gzip.compress(raw, compresslevel=9, mtime=0)))
    return out


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    report = "--report" in sys.argv
    folder = args[0] if args else "build-web"
    files = sizes(folder)
    if "index.html" not in files or not any(n.endswith(".wasm") for n in files):
        print(f"web-size: {folder} holds no page (index.html and its .wasm)")
        print("web-size: 0 passed, 1 failed")
        return 0 if report else 1
    total = sum(z for _, z in files.values())
    parts = ", ".join(f"{n} {raw:,} -> {z:,}" for n, (raw, z) in files.items())
    ok = total <= LIMIT
    print(f"web page size, gzip -9, fonts aside: {total:,} bytes of at most {LIMIT:,} ({parts})"
          f"{'' if ok else '  OVER THE LIMIT'}")
    if report:
        return 0
    print(f"web-size: {1 if ok else 0} passed, {0 if ok else 1} failed")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
