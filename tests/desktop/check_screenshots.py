#!/usr/bin/env python3
"""Coarse checks of the window's screenshots: each model the game says it drew shows pixels of
its own materials' colours inside the rectangle it covers, and the three gameplay modes do not
look alike (their colour histograms differ). Tolerant of renderer differences: colours are
compared by hue and share, never pixel by pixel.

    check_screenshots.py DIR    (DIR holds NAME.png and NAME.png.json for every shot)
"""
import json
import os
import struct
import sys
import zlib


def read_png(path):
    """8-bit RGB or RGBA, not interlaced (what the game writes): rows of (r, g, b) tuples."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            width, height, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and ctype in (2, 6) and not interlace, path
            bpp = 4 if ctype == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        prev = line
    return rows


def chroma(c):
    s = sum(c)
    return (c[0] / s, c[1] / s, c[2] / s) if s else (1 / 3, 1 / 3, 1 / 3)


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) for i in (1, 3, 5))


def model_shows(px, drawn):
    """Pixels inside the model's rectangle with the hue of one of its (coloured) materials."""
    x, y, w, h = [int(v) for v in drawn["rect"]]
    wanted = [chroma(hex_rgb(c)) for c in drawn["colors"] if max(hex_rgb(c)) > 40]
    # Greys carry no hue: a model of greys only is found by being unlike the background.
    wanted = [c for c in wanted if max(c) - min(c) > 0.04] or None
    hits = total = 0
    for yy in range(max(0, y), min(len(px), y + h), 2):
        for xx in range(max(0, x), min(len(px[0]), x + w), 2):
            p = px[yy][xx]
            total += 1
            if sum(p) < 30:
                continue
            if wanted is None:
                hits += 1
            else:
                cp = chroma(p)
                if any(sum(abs(a - b) for a, b in zip(cp, c)) < 0.09 for c in wanted):
                    hits += 1
    return hits, total


def histogram(px):
    h = [0] * 64
    n = 0
    for row in px[::4]:
        for p in row[::4]:
            h[(p[0] // 64) * 16 + (p[1] // 64) * 4 + p[2] // 64] += 1
            n += 1
    return [v / n for v in h]


# Per shot: the models that must show (a name, or a list of which at least one must).
EXPECT = {
    "gameplay_sandstorm": [["soldier"], ["m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"]],
    "gameplay_scifi": [["trooper"], ["m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"]],
    "gameplay_zombie": [["zombie_walker", "zombie_runner", "zombie_brute"], ["m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"]],
    "gun_shop": [["ak47"]],
    "main_menu": [["soldier"]],
}


def main(argv):
    out = argv[1]
    problems, hist = [], {}
    for shot, wants in EXPECT.items():
        png = os.path.join(out, shot + ".png")
        if not os.path.exists(png):
            problems.append(shot + ": no screenshot")
            continue
        px = read_png(png)
        info = json.load(open(png + ".json"))
        for names in wants:
            found = [d for d in info["models"] if d["model"] in names]
            if not found:
                problems.append("%s: none of %s drawn" % (shot, names))
                continue
            best = max((model_shows(px, d) + (d["model"],) for d in found), key=lambda t: t[0])
            hits, total, name = best
            if hits < max(6, total // 300):
                problems.append("%s: %s shows %d of %d sampled pixels in its colours" % (shot, name, hits, total))
            else:
                print("%s: %s shows in %d of %d sampled pixels" % (shot, name, hits, total))
        if shot.startswith("gameplay_"):
            hist[shot] = histogram(px)
    names = sorted(hist)
    for i in range(len(names)):
        for j in range(i + 1, len(names)):
            d = sum(abs(a - b) for a, b in zip(hist[names[i]], hist[names[j]]))
            print("%s vs %s: histogram distance %.2f" % (names[i], names[j], d))
            if d < 0.5:
                problems.append("%s and %s look alike (histogram distance %.2f)" % (names[i], names[j], d))
    for p in problems:
        print("FAIL " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
