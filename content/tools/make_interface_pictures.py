#!/usr/bin/env python3
"""Writes the interface pictures that a generated panel cannot say on its own: the padlocks of
locked things. content/textures/NAME.png is drawn in place of the generated panel NAME.

  level_locked   a level tile that cannot be played yet: dimmed, striped, a padlock in its corner
  lock_badge     the padlock on a gun the player does not own
  chapter_lock   a whole page of levels locked: a big padlock on a dark veil
  promo_background  an opaque backdrop for a panel that covers a whole menu
  hit_marker     the crosshair's mark of a body hit: four short diagonal ticks (white)
  head_marker    a head hit: longer ticks round a small diamond (gold)
  kill_marker    a kill: thick long ticks inside a ring (red)
  damage_arc     the HUD's arc at the screen's edge towards whoever hit the player (red, fading
                 to its ends); the HUD turns it

Only the standard library (zlib for PNG), drawn with 4x4 supersampling. --check fails when a
committed file differs from what this writes.
"""
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
import outputs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "textures")
SS = 4  # samples per pixel side


def png(width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgba(hex_colour, alpha=255):
    return ((hex_colour >> 16) & 255, (hex_colour >> 8) & 255, hex_colour & 255, alpha)


def in_round_rect(x, y, x0, y0, x1, y1, r):
    if x < x0 or x > x1 or y < y0 or y > y1:
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def padlock(u, v):
    """What the padlock is at (u, v) of its unit box: 'body', 'hole', 'shackle' or None."""
    if in_round_rect(u, v, 0.16, 0.44, 0.84, 0.94, 0.1):
        hole = (u - 0.5) ** 2 + (v - 0.62) ** 2 <= 0.075 ** 2 or (0.465 <= u <= 0.535 and 0.62 <= v <= 0.8)
        return "hole" if hole else "body"
    d = ((u - 0.5) ** 2 + (v - 0.44) ** 2) ** 0.5
    if v <= 0.46 and 0.17 <= d <= 0.27:
        return "shackle"
    return None


def draw(width, height, shade):
    """shade(x, y) -> (r, g, b, a) at a point in pixels; averaged over SS x SS samples."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    r, g, b, a = shade(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if acc[3] > 0:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(alpha)]
            else:
                row += [0, 0, 0, 0]
        rows.append(row)
    return png(width, height, rows)


LOCK_METAL = rgba(0xD9DEE6)
LOCK_EDGE = rgba(0x15181D)
LOCK_HOLE = rgba(0x2A2E36)


def lock_shade(box, background):
    """A padlock in `box` (x, y, size) with a dark edge, over `background(x, y)`."""
    bx, by, size = box
    edge = 0.05

    def shade(x, y):
        u, v = (x - bx) / size, (y - by) / size
        part = padlock(u, v)
        if part == "body" or part == "shackle":
            return LOCK_METAL
        if part == "hole":
            return LOCK_HOLE
        # A dark outline so the lock reads on any tile.
        for du, dv in ((edge, 0), (-edge, 0), (0, edge), (0, -edge)):
            if padlock(u + du, v + dv):
                return LOCK_EDGE
        return background(x, y)

    return shade


def level_locked():
    w, h = 320, 210

    def tile(x, y):
        # Dim diagonal stripes: the tile is there but cannot be played.
        return rgba(0x2B2F37) if int((x + y) / 18) % 2 == 0 else rgba(0x23262D)

    return draw(w, h, lock_shade((w - 92, 10, 82), tile))


def lock_badge():
    return draw(72, 72, lock_shade((4, 2, 64), lambda x, y: (0, 0, 0, 0)))


def chapter_lock():
    w, h = 400, 220
    return draw(w, h, lock_shade(((w - 150) / 2, (h - 150) / 2, 150), lambda x, y: rgba(0x0B0D11, 200)))


def promo_background():
    w, h = 16, 90

    def shade(x, y):
        k = y / h  # a little lighter at the top
        return (round(0x1C - 8 * k), round(0x22 - 9 * k), round(0x2C - 11 * k), 255)

    return draw(w, h, shade)


def seg_dist(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return ((x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2) ** 0.5


def marker(size, inner, outer, width, fill, ring=None, diamond=None):
    """Four diagonal ticks from `inner` to `outer` (fractions of the half size) with a dark edge;
    optionally a ring (radius fraction) and a centre diamond (half size fraction)."""
    c = size / 2
    edge = rgba(0x101215, 200)

    def shade(x, y):
        u, v = (x - c) / c, (y - c) / c
        d = min(seg_dist(u, v, sx * inner, sy * inner, sx * outer, sy * outer)
                for sx in (-0.7071, 0.7071) for sy in (-0.7071, 0.7071))
        if ring is not None:
            d = min(d, abs((u * u + v * v) ** 0.5 - ring))
        if diamond is not None:
            d = min(d, max(0.0, abs(u) + abs(v) - diamond))
        if d <= width:
            return fill
        if d <= width + 0.07:
            return edge
        return (0, 0, 0, 0)

    return draw(size, size, shade)


def hit_marker():
    return marker(64, 0.35, 0.8, 0.07, rgba(0xFFFFFF))


def head_marker():
    return marker(64, 0.3, 0.95, 0.08, rgba(0xFFC83D), diamond=0.12)


def kill_marker():
    return marker(64, 0.3, 0.95, 0.12, rgba(0xFF3B30), ring=0.55)


def damage_arc():
    # A flat crescent: the middle of a wide ring's top, brightest at its centre.
    w, h = 256, 48
    cx, cy, radius = w / 2, 360.0, 340.0

    def shade(x, y):
        d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5 - radius
        across = abs(x - cx) / (w / 2)
        if -14 <= d <= 14 and across < 1:
            a = (1 - across ** 2) * (1 - abs(d) / 14) ** 0.5
            return (255, 48, 40, round(235 * a))
        return (0, 0, 0, 0)

    return draw(w, h, shade)


PICTURES = {"hit_marker": hit_marker, "head_marker": head_marker, "kill_marker": kill_marker,
            "damage_arc": damage_arc, "promo_background": promo_background, "level_locked": level_locked, "lock_badge": lock_badge, "chapter_lock": chapter_lock}


def main(argv):
    check = "--check" in argv
    os.makedirs(OUT, exist_ok=True)
    wanted = {os.path.join(OUT, name + ".png"): make() for name, make in PICTURES.items()}
    return outputs.sync(wanted, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
