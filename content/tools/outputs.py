"""Brings a tool's committed output up to date, or with --check only says what is stale.

Every content tool ends the same way: write each file it makes, drop files of its kind that
it no longer makes, and under --check change nothing but fail naming what differs.
"""

import os
import sys


def _differs(path, data):
    try:
        with open(path, "rb") as f:
            return f.read() != data
    except FileNotFoundError:
        return True


def sync(wanted, check, folder=None, suffix=None):
    """wanted maps each output path to its bytes; with folder and suffix, files of that suffix
    in folder that are not wanted are removed (or reported). Returns the exit code."""
    stale = []
    for path, data in sorted(wanted.items()):
        if check:
            if _differs(path, data):
                stale.append(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if folder is not None:
        made = {os.path.normpath(p) for p in wanted}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith(suffix) or os.path.normpath(path) in made:
                continue
            if check:
                stale.append(path + " (no longer made)")
            else:
                os.remove(path)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0
