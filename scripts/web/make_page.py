#!/usr/bin/env python3
"""Puts the page around the compiled game: copies web/'s files into OUT and writes the service
worker with the list of every file of this build and a version made from their contents, so a
new build replaces the old cache in one step and an unchanged one is not downloaded again.

  make_page.py WEB_SRC OUT
"""
import hashlib
import json
import os
import shutil
import sys

PAGE = ["index.html", "page.js", "manifest.webmanifest"]
GAME = ["wavestrike.js", "wavestrike.wasm", "wavestrike.worker.js", "wavestrike.data"]


def main():
    if len(sys.argv) != 3:
        print("usage: make_page.py WEB_SRC OUT", file=sys.stderr)
        return 2
    src, out = sys.argv[1], sys.argv[2]
    for name in PAGE:
        shutil.copyfile(os.path.join(src, name), os.path.join(out, name))
    icons = sorted("icons/" + n for n in os.listdir(os.path.join(out, "icons")) if n.endswith(".png"))
    files = PAGE + [g for g in GAME if os.path.exists(os.path.join(out, g))] + icons
    missing = [g for g in GAME if g not in files]
    if missing:
        print("make_page.py: the build made no " + ", ".join(missing), file=sys.stderr)
        return 1
    digest = hashlib.sha256()
    for name in files:
        with open(os.path.join(out, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    version = digest.hexdigest()[:16]
    with open(os.path.join(src, "sw.js")) as f:
        worker = f.read()
    worker = worker.replace("__VERSION__", version).replace(
        "__FILES__", json.dumps(["./"] + files))
    with open(os.path.join(out, "sw.js"), "w") as f:
        f.write(worker)
    print("page: %d files, version %s" % (len(files) + 1, version))
    return 0


if __name__ == "__main__":
    sys.exit(main())
