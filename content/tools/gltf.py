"""A small writer of glTF 2.0 binary files (.glb) for low-poly, flat-shaded models.

Standard library only. A model is a tree of `Node`s; a node may carry a `Mesh`, which is a list of
triangles grouped by material. Every triangle gets its own three vertices with the face normal,
so the model is flat shaded in any viewer. Texture coordinates are projected along the face's
main axis (one texture repeat per `Material.tile` metres), which suits small tiled patterns.

Output is deterministic: the same model gives the same bytes.
"""
import json
import math
import struct
import zlib

# ---- vector helpers -----------------------------------------------------------------------------


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def scale(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def normalize(a):
    n = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (0.0, 1.0, 0.0) if n == 0 else (a[0] / n, a[1] / n, a[2] / n)


def quat_axis(axis, degrees):
    """A rotation as glTF writes it: (x, y, z, w)."""
    ax = normalize(axis)
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (ax[0] * s, ax[1] * s, ax[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(x=0.0, y=0.0, z=0.0):
    """Degrees: turn about z, then x (pitch), then y (heading)."""
    return quat_mul(quat_mul(quat_axis((0, 1, 0), y), quat_axis((1, 0, 0), x)), quat_axis((0, 0, 1), z))


def rotate(q, v):
    x, y, z, w = q
    # v' = q v q*, expanded
    uv = cross((x, y, z), v)
    uuv = cross((x, y, z), uv)
    return add(v, add(scale(uv, 2 * w), scale(uuv, 2)))


# ---- data ---------------------------------------------------------------------------------------


class Texture:
    """An RGBA picture, rows from the top, as a list of (r, g, b, a) tuples of 0..255."""

    def __init__(self, name, width, height, pixels):
        assert len(pixels) == width * height
        self.name, self.width, self.height, self.pixels = name, width, height, pixels

    def png(self):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for p in self.pixels[y * self.width:(y + 1) * self.width]:
                raw.extend(bytes(p))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


class Material:
    def __init__(self, name, color, metallic=0.0, roughness=0.85, emissive=None, texture=None, tile=0.25,
                 alpha=False):
        self.name, self.color, self.metallic, self.roughness = name, color, metallic, roughness
        self.emissive, self.texture, self.tile, self.alpha = emissive, texture, tile, alpha


class Mesh:
    """Triangles by material name; shapes are added in the node's own space."""

    def __init__(self):
        self.groups = {}  # material name -> list of (p0, p1, p2)

    def tri(self, mat, a, b, c):
        self.groups.setdefault(mat, []).append((a, b, c))

    def quad(self, mat, a, b, c, d):
        self.tri(mat, a, b, c)
        self.tri(mat, a, c, d)

    def box(self, mat, center, size, rot=None, taper=(1.0, 1.0)):
        """A box; `taper` scales the top face's x and z (a wedge or a frustum)."""
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        tx, tz = hx * taper[0], hz * taper[1]
        corners = [(-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz), (-hx, -hy, hz),
                   (-tx, hy, -tz), (tx, hy, -tz), (tx, hy, tz), (-tx, hy, tz)]
        p = [add(center, rotate(rot, c) if rot else c) for c in corners]
        faces = [(0, 1, 2, 3), (4, 7, 6, 5), (3, 2, 6, 7), (1, 0, 4, 5), (2, 1, 5, 6), (0, 3, 7, 4)]
        for f in faces:
            self.quad(mat, *(p[i] for i in f))

    def cylinder(self, mat, center, radius, height, segments=8, axis="y", rot=None, top_radius=None, caps=True):
        """A prism along an axis ("x", "y" or "z"); `top_radius` makes a cone or frustum."""
        top = radius if top_radius is None else top_radius

        def place(a, h, b):
            # cyclic permutations only, so faces keep their outward winding
            v = {"y": (a, h, b), "x": (h, b, a), "z": (b, a, h)}[axis]
            return add(center, rotate(rot, v) if rot else v)

        h = height / 2
        ring = []
        for i in range(segments):
            a = 2 * math.pi * i / segments
            ring.append((math.cos(a), math.sin(a)))
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            b0, b1 = place(c0 * radius, -h, s0 * radius), place(c1 * radius, -h, s1 * radius)
            t0, t1 = place(c0 * top, h, s0 * top), place(c1 * top, h, s1 * top)
            if top > 0:
                self.quad(mat, b0, t0, t1, b1)
            else:
                self.tri(mat, b0, t0, b1)
            if caps:
                self.tri(mat, place(0, -h, 0), b0, b1)
                if top > 0:
                    self.tri(mat, place(0, h, 0), t1, t0)

    def sphere(self, mat, center, radius, segments=8, rings=5, squash=(1.0, 1.0, 1.0)):
        def p(i, j):
            th = math.pi * j / rings
            ph = 2 * math.pi * i / segments
            v = (math.sin(th) * math.cos(ph) * squash[0], math.cos(th) * squash[1], math.sin(th) * math.sin(ph) * squash[2])
            return add(center, scale(v, radius))

        for j in range(rings):
            for i in range(segments):
                a, b, c, d = p(i, j), p(i + 1, j), p(i + 1, j + 1), p(i, j + 1)
                if j == 0:
                    self.tri(mat, a, c, d)
                elif j == rings - 1:
                    self.tri(mat, a, b, c)
                else:
                    self.quad(mat, a, b, c, d)


class Node:
    def __init__(self, name, t=(0.0, 0.0, 0.0), r=None, s=None, mesh=None, children=None):
        self.name, self.t, self.r, self.s, self.mesh = name, t, r, s, mesh
        self.children = list(children or [])

    def add(self, child):
        self.children.append(child)
        return child


class Animation:
    """Keyframed node channels: (node name, "rotation"|"translation"|"scale", [(time, value), ...])."""

    def __init__(self, name):
        self.name, self.channels = name, []

    def channel(self, node, path, keys):
        self.channels.append((node, path, keys))
        return self


class Model:
    def __init__(self, name, root, materials, animations=(), variants=None):
        """`variants`: {"variant name": {"material name": "replacement material name"}}; the
        first variant is the model's own look."""
        self.name, self.root, self.materials = name, root, list(materials)
        self.animations, self.variants = list(animations), variants or {}


# ---- writer -------------------------------------------------------------------------------------


def _r(x):
    return round(x, 5) + 0.0  # no negative zero; a tidy value that every machine agrees on


def _uv(p, n, tile):
    ax = max(range(3), key=lambda i: abs(n[i]))
    u, v = [(2, 1), (0, 2), (0, 1)][ax]
    return (_r(p[u] / tile), _r(-p[v] / tile))


class _Bin:
    def __init__(self):
        self.data = bytearray()
        self.views, self.accessors = [], []

    def view(self, payload, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        v = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if target:
            v["target"] = target
        self.data.extend(payload)
        self.views.append(v)
        return len(self.views) - 1

    def floats(self, rows, kind, target=None, bounds=False):
        width = len(rows[0])
        payload = b"".join(struct.pack("<%df" % width, *r) for r in rows)
        acc = {"bufferView": self.view(payload, target), "componentType": 5126, "count": len(rows), "type": kind}
        if bounds:
            acc["min"] = [min(r[i] for r in rows) for i in range(width)]
            acc["max"] = [max(r[i] for r in rows) for i in range(width)]
            # struct packs to float32; the bounds must hold for the stored values
            acc["min"] = [struct.unpack("<f", struct.pack("<f", x))[0] for x in acc["min"]]
            acc["max"] = [struct.unpack("<f", struct.pack("<f", x))[0] for x in acc["max"]]
        self.accessors.append(acc)
        return len(self.accessors) - 1


def write_glb(model):
    b = _Bin()
    mats = {m.name: i for i, m in enumerate(model.materials)}
    textures = []
    gl = {"asset": {"version": "2.0", "generator": "Wavestrike make_models.py"}, "scene": 0,
          "scenes": [{"name": model.name, "nodes": [0]}], "nodes": [], "meshes": [], "materials": []}

    for m in model.materials:
        pbr = {"baseColorFactor": [_r(c) for c in m.color], "metallicFactor": m.metallic,
               "roughnessFactor": m.roughness}
        if m.texture is not None:
            if m.texture.name not in [t.name for t in textures]:
                textures.append(m.texture)
            pbr["baseColorTexture"] = {"index": [t.name for t in textures].index(m.texture.name)}
        entry = {"name": m.name, "pbrMetallicRoughness": pbr}
        if m.emissive:
            entry["emissiveFactor"] = [_r(c) for c in m.emissive]
        if m.alpha:
            entry["alphaMode"] = "BLEND"
        gl["materials"].append(entry)
    if textures:
        gl["samplers"] = [{"magFilter": 9728, "minFilter": 9728, "wrapS": 10497, "wrapT": 10497}]
        gl["images"] = [{"name": t.name, "mimeType": "image/png", "bufferView": b.view(t.png())} for t in textures]
        gl["textures"] = [{"sampler": 0, "source": i} for i in range(len(textures))]

    variant_names = list(model.variants)
    order = []

    def visit(node):
        index = len(order)
        order.append(node)
        gl["nodes"].append(None)
        entry = {"name": node.name}
        if any(node.t):
            entry["translation"] = [_r(x) for x in node.t]
        if node.r is not None:
            entry["rotation"] = [_r(x) for x in node.r]
        if node.s is not None:
            entry["scale"] = [_r(x) for x in node.s]
        if node.mesh is not None and node.mesh.groups:
            prims = []
            for mat_name in sorted(node.mesh.groups, key=lambda n: mats[n]):
                pos, nrm, uvs = [], [], []
                tile = model.materials[mats[mat_name]].tile
                for a, bb, c in node.mesh.groups[mat_name]:
                    n = normalize(cross(sub(bb, a), sub(c, a)))
                    for p in (a, bb, c):
                        pos.append(tuple(_r(x) for x in p))
                        nrm.append(tuple(_r(x) for x in n))
                        uvs.append(_uv(p, n, tile))
                prim = {"attributes": {"POSITION": b.floats(pos, "VEC3", 34962, bounds=True),
                                       "NORMAL": b.floats(nrm, "VEC3", 34962),
                                       "TEXCOORD_0": b.floats(uvs, "VEC2", 34962)},
                        "material": mats[mat_name]}
                mappings = []
                for vi, vname in enumerate(variant_names):
                    target = model.variants[vname].get(mat_name, mat_name)
                    if target != mat_name:
                        mappings.append({"material": mats[target], "variants": [vi]})
                if mappings:
                    prim["extensions"] = {"KHR_materials_variants": {"mappings": mappings}}
                prims.append(prim)
            gl["meshes"].append({"name": node.name, "primitives": prims})
            entry["mesh"] = len(gl["meshes"]) - 1
        kids = [visit(c) for c in node.children]
        if kids:
            entry["children"] = kids
        gl["nodes"][index] = entry
        return index

    visit(model.root)
    names = [n.name for n in order]
    assert len(set(names)) == len(names), (model.name, "node names must be unique")

    if model.animations:
        gl["animations"] = []
        for anim in model.animations:
            samplers, channels = [], []
            for node, path, keys in anim.channels:
                times = [(_r(t),) for t, _ in keys]
                width = {"rotation": 4, "translation": 3, "scale": 3}[path]
                values = [tuple(_r(x) for x in v) for _, v in keys]
                assert all(len(v) == width for v in values), (model.name, anim.name, node)
                samplers.append({"input": b.floats(times, "SCALAR", bounds=True),
                                 "output": b.floats(values, {4: "VEC4", 3: "VEC3"}[width]),
                                 "interpolation": "LINEAR"})
                channels.append({"sampler": len(samplers) - 1, "target": {"node": names.index(node), "path": path}})
            gl["animations"].append({"name": anim.name, "samplers": samplers, "channels": channels})

    if variant_names and any("extensions" in p for m in gl["meshes"] for p in m["primitives"]):
        gl["extensionsUsed"] = ["KHR_materials_variants"]
        gl["extensions"] = {"KHR_materials_variants": {"variants": [{"name": v} for v in variant_names]}}

    while len(b.data) % 4:
        b.data.append(0)
    gl["buffers"] = [{"byteLength": len(b.data)}]
    gl["bufferViews"] = b.views
    gl["accessors"] = b.accessors
    js = json.dumps(gl, separators=(",", ":")).encode("utf-8")
    while len(js) % 4:
        js += b" "
    body = struct.pack("<I4s", len(js), b"JSON") + js + struct.pack("<I4s", len(b.data), b"BIN\x00") + bytes(b.data)
    return struct.pack("<4sII", b"glTF", 2, 12 + len(body)) + body
