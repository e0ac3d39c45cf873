#!/usr/bin/env python3
"""Writes the game's application icon: content/icons/hicolor/SIZExSIZE/apps/com.tarvello.wavestrike.png at the
sizes desktops look for. A crosshair over a rising wave on a dark rounded square, readable from
the 48-pixel size of a launcher list up to a store page's 256.

Only the standard library (zlib for PNG), 4x4 supersampling. --check fails when a committed file
differs from what this writes.
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
import outputs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "icons", "hicolor")
SIZES = (48, 64, 128, 256)
SS = 4


def png(size, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def in_round_rect(u, v, r):
    cx = min(max(u, r), 1 - r)
    cy = min(max(v, r), 1 - r)
    return (u - cx) ** 2 + (v - cy) ** 2 <= r * r


def sample(u, v):
    """(r, g, b, a) of the icon at (u, v) in [0, 1]^2, v down."""
    if not (0.04 <= u <= 0.96 and 0.04 <= v <= 0.96) or not in_round_rect((u - 0.04) / 0.92, (v - 0.04) / 0.92, 0.2):
        return (0, 0, 0, 0)
    # Night sky to a warm horizon.
    t = v
    col = (int(18 + 40 * t), int(24 + 22 * t), int(44 + 10 * t))
    # The wave: a sine crest rising to the right, orange with a lighter lip.
    crest = 0.70 - 0.10 * math.sin((u - 0.1) * math.pi * 1.6) - 0.08 * u
    if v > crest:
        depth = v - crest
        col = (255, 196, 92) if depth < 0.035 else (int(236 - 80 * depth), int(120 - 60 * depth), 36)
    # The crosshair: a ring, four ticks and a dot, white.
    d = math.hypot(u - 0.5, v - 0.44)
    ring = 0.215 <= d <= 0.255
    tick = (abs(u - 0.5) <= 0.02 and (0.12 <= v <= 0.30 or 0.58 <= v <= 0.76)) or \
           (abs(v - 0.44) <= 0.02 and (0.18 <= u <= 0.36 or 0.64 <= u <= 0.82))
    dot = d <= 0.035
    if ring or tick or dot:
        col = (245, 245, 240)
    return col + (255,)


def draw(size):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = sample((x + (sx + 0.5) / SS) / size, (y + (sy + 0.5) / SS) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if acc[3]:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return png(size, rows)


def main():
    check = "--check" in sys.argv[1:]
    wanted = {}
    for s in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (s, s), "apps")
        if not check:
            os.makedirs(folder, exist_ok=True)
        wanted[os.path.join(folder, "com.tarvello.wavestrike.png")] = draw(s)
    return outputs.sync(wanted, check)


if __name__ == "__main__":
    sys.exit(main())
