#!/usr/bin/env python3
"""Pictures of the guns in their skins for the armory: content/textures/gun_icon_<gun>.png (the
gun list, the factory finish) and skin_<gun>_<skin>.png (the skin tiles), drawn from the same
models make_models.py builds, seen from the right side and a little above, lit from above the
muzzle, with a dark outline so they read on any tile. The interface draws a texture of a
picture's name in place of its generated panel, so these replace the colour swatches.

Only the standard library: a small z-buffered rasteriser with 2x2 supersampling.
Run from anywhere:   python3 content/tools/make_gun_icons.py
Check only:          python3 content/tools/make_gun_icons.py --check
"""
import math
import os
import struct
import sys
import zlib

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gltf  # noqa: E402
import make_models  # noqa: E402
import outputs  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "textures")
W, H, SS = 216, 120, 2
GUNS = ["m9", "mp5", "ak47", "m4a1", "spas12", "m249", "awm"]
LIGHT = gltf.normalize((0.35, 0.8, 0.5))
VIEW_YAW, VIEW_PITCH = -90.0, 14.0  # the gun's right side, seen from a little above


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def triangles(node, q=(0.0, 0.0, 0.0, 1.0), t=(0.0, 0.0, 0.0), s=1.0):
    """Every triangle of the node tree in model space, with its material name."""
    nq = gltf.quat_mul(q, node.r) if node.r else q
    nt = gltf.add(t, gltf.scale(gltf.rotate(q, node.t), s))
    ns = s * (node.s[0] if node.s else 1.0)
    out = []
    if node.mesh:
        for mat, tris in node.mesh.groups.items():
            for tri in tris:
                out.append((mat, [gltf.add(nt, gltf.scale(gltf.rotate(nq, p), ns)) for p in tri]))
    for c in node.children:
        out += triangles(c, nq, nt, ns)
    return out


def view(p):
    """Model space to view space: x right, y up, z towards the viewer."""
    yaw, pitch = math.radians(VIEW_YAW), math.radians(VIEW_PITCH)
    x, y, z = p
    x, z = x * math.cos(yaw) + z * math.sin(yaw), -x * math.sin(yaw) + z * math.cos(yaw)
    y, z = y * math.cos(pitch) - z * math.sin(pitch), y * math.sin(pitch) + z * math.cos(pitch)
    return (x, y, z)


def surface(material, p, n):
    """The material's colour at a point (its texture sampled as the model's UVs place it)."""
    c = material.color
    if material.texture:
        u, v = gltf._uv(p, n, material.tile)
        tex = material.texture
        px = tex.pixels[(int(math.floor(v * tex.height)) % tex.height) * tex.width +
                         int(math.floor(u * tex.width)) % tex.width]
        c = (c[0] * px[0] / 255, c[1] * px[1] / 255, c[2] * px[2] / 255)
    return c


def backdrop(x, y):
    """A soft light behind the gun, brighter in the middle, so a black rifle reads on it."""
    u, v = (x + 0.5) / W - 0.5, (y + 0.5) / H - 0.5
    k = max(0.0, 1 - (u * u * 2.2 + v * v * 3.0))
    return (0.16 + 0.22 * k, 0.19 + 0.24 * k, 0.23 + 0.26 * k)


def render(model, variant):
    mats = {m.name: m for m in model.materials}
    swap = model.variants.get(variant, {})
    tris = triangles(model.root)
    projected = [(mat, pts, [view(p) for p in pts]) for mat, pts in tris]
    xs = [v[0] for _, _, vs in projected for v in vs]
    ys = [v[1] for _, _, vs in projected for v in vs]
    sw, sh = W * SS, H * SS
    margin = 0.08
    k = min(sw * (1 - 2 * margin) / (max(xs) - min(xs)), sh * (1 - 2 * margin) / (max(ys) - min(ys)))
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    depth = [-1e9] * (sw * sh)
    colour = [None] * (sw * sh)
    for mat, pts, vs in projected:
        m = mats[swap.get(mat, mat)]
        n = gltf.normalize(gltf.cross(gltf.sub(pts[1], pts[0]), gltf.sub(pts[2], pts[0])))
        vn = view(n)
        if vn[2] <= 0:
            continue  # faces away
        # A bright studio light: the guns' dark metals and polymers still show their shapes.
        lit = 0.75 + 0.9 * max(0.0, sum(n[i] * LIGHT[i] for i in range(3)))
        spec = m.metallic * max(0.0, vn[1]) ** 4 * 0.5
        centre = tuple(sum(p[i] for p in pts) / 3 for i in range(3))
        base = surface(m, centre, n)
        rgb = tuple(min(1.0, base[i] * lit + spec) for i in range(3))
        textured = m.texture is not None
        sx = [(v[0] - cx) * k + sw / 2 for v in vs]
        sy = [sh / 2 - (v[1] - cy) * k for v in vs]
        sz = [v[2] for v in vs]
        area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0])
        if abs(area) < 1e-9:
            continue
        x0, x1 = max(0, int(min(sx))), min(sw - 1, int(max(sx)) + 1)
        y0, y1 = max(0, int(min(sy))), min(sh - 1, int(max(sy)) + 1)
        for py in range(y0, y1 + 1):
            fy = py + 0.5
            for px in range(x0, x1 + 1):
                fx = px + 0.5
                w0 = ((sx[1] - fx) * (sy[2] - fy) - (sx[2] - fx) * (sy[1] - fy)) / area
                w1 = ((sx[2] - fx) * (sy[0] - fy) - (sx[0] - fx) * (sy[2] - fy)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                z = w0 * sz[0] + w1 * sz[1] + w2 * sz[2]
                i = py * sw + px
                if z > depth[i]:
                    depth[i] = z
                    if textured:  # the skin's pattern, where this sample lands on the part
                        at = tuple(w0 * pts[0][j] + w1 * pts[1][j] + w2 * pts[2][j] for j in range(3))
                        b = surface(m, at, n)
                        colour[i] = tuple(min(1.0, b[j] * lit + spec) for j in range(3))
                    else:
                        colour[i] = rgb
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            acc, n = [0.0, 0.0, 0.0], 0
            edge = False
            for dy in range(SS):
                for dx in range(SS):
                    c = colour[(y * SS + dy) * sw + x * SS + dx]
                    if c:
                        acc = [acc[i] + c[i] for i in range(3)]
                        n += 1
            if n:
                a = n / (SS * SS)
                gun = [acc[i] / n for i in range(3)]
                back = backdrop(x, y)
                row += [round(255 * (gun[i] * a + back[i] * (1 - a))) for i in range(3)] + [255]
                continue
            # A dark outline one pixel round the gun.
            for ny in (y - 1, y, y + 1):
                for nx in (x - 1, x, x + 1):
                    if 0 <= nx < W and 0 <= ny < H and colour[(ny * SS) * sw + nx * SS]:
                        edge = True
            if edge:
                row += [12, 14, 18, 255]
            else:
                row += [round(255 * c) for c in backdrop(x, y)] + [255]
        rows.append(row)
    return png(W, H, rows)


def main(argv):
    check = "--check" in argv
    wanted = {}
    for name in GUNS:
        model = getattr(make_models, name)()
        wanted[os.path.join(OUT, "gun_icon_%s.png" % name)] = render(model, "factory")
        for skin in model.variants:
            wanted[os.path.join(OUT, "skin_%s_%s.png" % (name, skin))] = render(model, skin)
    return outputs.sync(wanted, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
