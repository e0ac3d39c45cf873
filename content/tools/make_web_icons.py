#!/usr/bin/env python3
"""Writes the web page's icons into OUTDIR: the application icon (make_icons.py's drawing) at the
sizes a web app manifest asks for (192 and 512 pixels). Written at build time (make web), not
committed.

  make_web_icons.py OUTDIR
"""
import os
import sys

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
import make_icons  # noqa: E402

SIZES = (192, 512)


def main():
    if len(sys.argv) != 2:
        print("usage: make_web_icons.py OUTDIR", file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # The drawing is slow in pure Python at 512 pixels; an icon already written by this same
    # tool is kept.
    stamp = os.path.getmtime(os.path.abspath(__file__))
    stamp = max(stamp, os.path.getmtime(make_icons.__file__))
    make_icons.SS = 2  # 2x2 supersampling is smooth at these sizes
    for size in SIZES:
        path = os.path.join(out, "icon-%d.png" % size)
        if os.path.exists(path) and os.path.getmtime(path) >= stamp:
            continue
        data = make_icons.draw(size)
        with open(path + ".tmp", "wb") as f:
            f.write(data)
        os.replace(path + ".tmp", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
