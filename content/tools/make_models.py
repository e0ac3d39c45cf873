#!/usr/bin/env python3
"""Builds the game's low-poly models (content/models/*.glb) from primitives.

Every model faces +Z with +Y up, in metres, its origin on the ground (characters, props) or at the
grip (guns). Node names are what the front-end looks for: guns have "kick" (moved by the recoil
and reload clips), "magazine" and "muzzle" (where the flash shows); characters have "hips",
"torso", "head", "arm_l", "arm_r", "leg_l", "leg_r" and the clips idle, walk, run, attack, flinch
and fall. Gun skins are material variants (KHR_materials_variants) named after the skin.

Run from anywhere:   /usr/bin/python3 content/tools/make_models.py
Check only:          /usr/bin/python3 content/tools/make_models.py --check
(--check exits 1 when a checked-in model differs from what this script builds.)
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gltf  # noqa: E402
import outputs  # noqa: E402
from gltf import Animation, Material, Mesh, Model, Node, Texture, quat_axis, quat_euler  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
MODELS = os.path.join(os.path.dirname(HERE), "models")

IDENTITY = (0.0, 0.0, 0.0, 1.0)


def rgb(hexcode, a=1.0):
    return (int(hexcode[0:2], 16) / 255, int(hexcode[2:4], 16) / 255, int(hexcode[4:6], 16) / 255, a)


def mat(name, hexcode, **kw):
    return Material(name, rgb(hexcode), **kw)


def rx(deg):
    return quat_axis((1, 0, 0), deg)


def ry(deg):
    return quat_axis((0, 1, 0), deg)


def rz(deg):
    return quat_axis((0, 0, 1), deg)


# ---- skin textures ------------------------------------------------------------------------------


class Noise:
    """Smooth value noise on a wrapping grid, so a tiled texture has no seams."""

    def __init__(self, seed, cells):
        self.cells = cells
        state = seed * 2654435761 % 2**32 or 1
        self.values = []
        for _ in range(cells * cells):
            state = (state * 1103515245 + 12345) % 2**31
            self.values.append(state / 2**31)

    def at(self, u, v):
        c = self.cells
        x, y = u * c, v * c
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)

        def g(i, j):
            return self.values[(j % c) * c + (i % c)]

        top = g(x0, y0) * (1 - fx) + g(x0 + 1, y0) * fx
        bottom = g(x0, y0 + 1) * (1 - fx) + g(x0 + 1, y0 + 1) * fx
        return top * (1 - fy) + bottom * fy


def _px(c):
    return tuple(max(0, min(255, int(round(x * 255)))) for x in c[:3]) + (255,)


def texture(name, fn, size=32):
    return Texture(name, size, size, [_px(fn(x / size, y / size)) for y in range(size) for x in range(size)])


def mix(a, b, t):
    return tuple(a[i] * (1 - t) + b[i] * t for i in range(3))


def camo(colors, seed, cells=4):
    n1, n2 = Noise(seed, cells), Noise(seed + 7, cells * 2)

    def f(u, v):
        x = n1.at(u, v) * 0.7 + n2.at(u, v) * 0.3
        x = min(0.999, max(0.0, (x - 0.25) * 2))  # stretched, so every colour gets patches
        return rgb(colors[int(x * len(colors))])

    return f


def digital(colors, seed):
    n = Noise(seed, 4)

    def f(u, v):
        u, v = math.floor(u * 8) / 8, math.floor(v * 8) / 8
        return rgb(colors[int(n.at(u, v) * len(colors) * 0.999)])

    return f


def stripes(base, stripe, seed, count=3):
    n = Noise(seed, 4)

    def f(u, v):
        w = math.sin((u * count + n.at(u, v) * 0.8) * 2 * math.pi)
        return rgb(stripe) if w > 0.45 else rgb(base)

    return f


def scales(base, edge):
    def f(u, v):
        row = math.floor(v * 4)
        uu = (u * 4 + (0.5 if row % 2 else 0)) % 1
        vv = (v * 4) % 1
        d = math.hypot(uu - 0.5, vv)
        return rgb(edge) if abs(d - 0.5) < 0.09 else mix(rgb(base), rgb(edge), 0.3 * vv)

    return f


def circuit(base, line, seed):
    n = Noise(seed, 8)

    def f(u, v):
        cx, cy = (u * 8) % 1, (v * 8) % 1
        on = (cy < 0.18 and n.at(u, v) > 0.45) or (cx < 0.18 and n.at(v, u) > 0.55)
        return rgb(line) if on else rgb(base)

    return f


def sheen(base, light, seed):
    n = Noise(seed, 3)

    def f(u, v):
        t = (math.sin((u + v) * 2 * math.pi) * 0.5 + 0.5) * 0.6 + n.at(u, v) * 0.4
        return mix(rgb(base), rgb(light), t)

    return f


def flames(seed):
    n = Noise(seed, 4)

    def f(u, v):
        t = min(1.0, max(0.0, (1 - v) * 0.8 + n.at(u, v * 0.5) * 0.6 - 0.2))
        return mix(rgb("2a0600"), rgb("ff4a10"), t) if t < 0.7 else mix(rgb("ff4a10"), rgb("ffd23a"), (t - 0.7) / 0.3)

    return f


# Per gun: the factory colour of its painted parts and its two extra skins as pattern makers.
SKINS = {
    "m9": [("urban_digital", digital(["5a5f66", "8a9098", "b8bcc2", "33373c"], 11), 0.2),
           ("gold_plated", sheen("b8860b", "ffe27a", 12), 0.9)],
    "mp5": [("night_ops", camo(["15171c", "23262e", "2f3440"], 21), 0.3),
            ("neon_circuit", circuit("101620", "22f0ff", 22), 0.3)],
    "ak47": [("desert_tiger", stripes("c9a66b", "6b4a22", 31), 0.1),
             ("dragon_scale", scales("8e1010", "e0a030"), 0.5)],
    "m4a1": [("woodland", camo(["4b5320", "6b4f2a", "2b2b1a", "7d8a46"], 41), 0.1),
             ("arctic_frost", camo(["e8eef2", "b9cfe0", "8fb3cf"], 42), 0.2)],
    "spas12": [("rust_bucket", camo(["6a2e12", "a0522d", "3c1d0c", "c06a35"], 51, 6), 0.2),
               ("hellfire", flames(52), 0.3)],
    "m249": [("jungle_stripe", stripes("3c5a1e", "18240c", 61, 4), 0.1),
             ("chrome", sheen("8c9196", "f4f6f8", 62), 1.0)],
    "awm": [("ghillie", camo(["3e4a1c", "5b6b2a", "2c3314", "7a7a3a"], 71, 8), 0.0),
            ("royal_gold", sheen("6a1b9a", "ffd54a", 72), 0.8)],
}

# ---- guns ---------------------------------------------------------------------------------------


def gun(name, paint, build, muzzle_z, mag_at, mag_build, recoil=1.0):
    """A gun: `build(mesh)` adds the body, `mag_build(mesh)` the magazine (its own node, so the
    reload clip can drop it). The grip is at the origin, the barrel along +Z."""
    materials = [mat(name + "_paint", paint, roughness=0.6), mat("metal", "2a2c30", metallic=0.6, roughness=0.45),
                 mat("polymer", "17181a", roughness=0.9), mat("wood", "7a4a24", roughness=0.8),
                 mat("glass", "3a6a8a", metallic=0.2, roughness=0.1, emissive=(0.05, 0.12, 0.18))]
    variants = {"factory": {}}
    for skin, pattern, metallic in SKINS[name]:
        tex = texture("%s_%s" % (name, skin), pattern)
        materials.append(Material("%s_%s" % (name, skin), (1, 1, 1, 1), metallic=metallic,
                                  roughness=0.35 if metallic > 0.5 else 0.7, texture=tex, tile=0.12))
        variants[skin] = {name + "_paint": "%s_%s" % (name, skin)}
    body, mag = Mesh(), Mesh()
    build(body)
    mag_build(mag)
    kick = Node("kick", children=[Node("body", mesh=body), Node("magazine", t=mag_at, mesh=mag),
                                  Node("muzzle", t=(0, 0.05, muzzle_z))])
    root = Node(name, children=[kick])
    k = 0.04 * recoil
    recoil_clip = Animation("recoil").channel("kick", "translation", [
        (0, (0, 0, 0)), (0.04, (0, 0.004, -k)), (0.14, (0, 0, 0))]).channel("kick", "rotation", [
            (0, IDENTITY), (0.04, rx(-6 * recoil)), (0.14, IDENTITY)])
    down = (mag_at[0], mag_at[1] - 0.25, mag_at[2] - 0.05)
    reload_clip = Animation("reload").channel("kick", "rotation", [
        (0, IDENTITY), (0.25, quat_euler(x=10, z=-25)), (1.25, quat_euler(x=10, z=-25)), (1.5, IDENTITY)]).channel(
            "magazine", "translation", [(0, mag_at), (0.3, mag_at), (0.55, down), (0.9, down), (1.15, mag_at),
                                        (1.5, mag_at)])
    return Model(name, root, materials, [recoil_clip, reload_clip], variants)


def m9():
    def body(m):
        m.box("m9_paint", (0, 0.07, 0.08), (0.032, 0.04, 0.2))  # slide
        m.box("metal", (0, 0.035, 0.07), (0.028, 0.03, 0.17))  # frame
        m.cylinder("metal", (0, 0.07, 0.185), 0.008, 0.02, 6, axis="z")
        m.box("polymer", (0, -0.02, 0.0), (0.03, 0.1, 0.04), rot=rx(-12))  # grip
        m.box("metal", (0, 0.005, 0.045), (0.006, 0.03, 0.03))  # trigger guard
        m.box("metal", (0, 0.094, 0.17), (0.006, 0.008, 0.008))  # front sight

    def mag(m):
        m.box("metal", (0, 0, 0), (0.024, 0.03, 0.03))

    return gun("m9", "3b3f45", body, 0.2, (0, -0.07, -0.01), mag, recoil=1.2)


def mp5():
    def body(m):
        m.box("mp5_paint", (0, 0.06, 0.1), (0.05, 0.06, 0.3))  # receiver
        m.cylinder("mp5_paint", (0, 0.06, 0.3), 0.022, 0.12, 8, axis="z")  # handguard
        m.cylinder("metal", (0, 0.06, 0.39), 0.01, 0.08, 6, axis="z")
        m.box("polymer", (0, -0.02, 0.0), (0.035, 0.1, 0.045), rot=rx(-15))
        m.box("metal", (0, 0.03, -0.13), (0.02, 0.02, 0.16))  # folding stock rails
        m.box("metal", (0, 0.0, -0.21), (0.03, 0.08, 0.015))
        m.cylinder("metal", (0, 0.11, 0.02), 0.012, 0.03, 6, axis="z")  # rear drum sight
        m.box("metal", (0, 0.1, 0.33), (0.008, 0.03, 0.01))

    def mag(m):
        m.box("metal", (0, -0.02, 0), (0.025, 0.1, 0.035), rot=rx(12), taper=(1, 1))
        m.box("metal", (0, -0.085, 0.012), (0.025, 0.04, 0.035), rot=rx(24))

    return gun("mp5", "2c2f33", body, 0.43, (0, -0.02, 0.11), mag, recoil=0.8)


def ak47():
    def body(m):
        m.box("ak47_paint", (0, 0.06, 0.05), (0.05, 0.065, 0.3))  # receiver
        m.box("metal", (0, 0.098, 0.05), (0.044, 0.012, 0.26))  # dust cover
        m.box("wood", (0, 0.05, 0.28), (0.05, 0.05, 0.17), taper=(0.8, 1))  # handguard
        m.cylinder("metal", (0, 0.085, 0.3), 0.012, 0.15, 6, axis="z")  # gas tube
        m.cylinder("metal", (0, 0.06, 0.45), 0.009, 0.2, 6, axis="z")  # barrel
        m.box("metal", (0, 0.09, 0.52), (0.01, 0.04, 0.012))  # front sight post
        m.box("wood", (0, -0.03, -0.04), (0.035, 0.1, 0.045), rot=rx(-18))  # grip
        m.box("wood", (0, 0.02, -0.25), (0.045, 0.08, 0.22), rot=rx(8), taper=(1, 1))  # stock
        m.box("wood", (0, -0.015, -0.36), (0.045, 0.13, 0.03))  # butt

    def mag(m):
        # the curved banana magazine, in three tilted segments
        m.box("ak47_paint", (0, -0.02, 0), (0.03, 0.07, 0.06), rot=rx(10))
        m.box("ak47_paint", (0, -0.08, 0.02), (0.03, 0.06, 0.06), rot=rx(25))
        m.box("ak47_paint", (0, -0.13, 0.05), (0.03, 0.05, 0.06), rot=rx(40))

    return gun("ak47", "4a4a4a", body, 0.56, (0, 0.02, 0.13), mag)


def m4a1():
    def body(m):
        m.box("m4a1_paint", (0, 0.06, 0.05), (0.048, 0.07, 0.26))  # receiver
        m.box("m4a1_paint", (0, 0.06, 0.3), (0.055, 0.055, 0.24))  # quad-rail handguard
        m.box("metal", (0, 0.12, 0.02), (0.02, 0.035, 0.12))  # carry handle
        m.box("metal", (0, 0.145, 0.02), (0.028, 0.012, 0.14))
        m.box("metal", (0, 0.1, 0.4), (0.01, 0.06, 0.012), taper=(0.5, 1))  # front sight tower
        m.cylinder("metal", (0, 0.06, 0.5), 0.009, 0.18, 6, axis="z")
        m.cylinder("metal", (0, 0.06, 0.6), 0.014, 0.04, 6, axis="z")  # flash hider
        m.box("polymer", (0, -0.03, -0.03), (0.033, 0.1, 0.045), rot=rx(-20))
        m.box("polymer", (0, 0.045, -0.15), (0.025, 0.03, 0.12))  # buffer tube
        m.box("polymer", (0, 0.03, -0.26), (0.04, 0.09, 0.12), taper=(1, 0.8))  # telescoping stock

    def mag(m):
        m.box("metal", (0, -0.05, 0), (0.028, 0.13, 0.06), rot=rx(6))

    return gun("m4a1", "2e3130", body, 0.62, (0, 0.0, 0.12), mag)


def spas12():
    def body(m):
        m.box("spas12_paint", (0, 0.06, 0.05), (0.055, 0.08, 0.28))  # receiver
        m.cylinder("metal", (0, 0.08, 0.38), 0.02, 0.46, 8, axis="z")  # thick barrel
        m.cylinder("metal", (0, 0.035, 0.33), 0.017, 0.36, 8, axis="z")  # magazine tube
        m.box("spas12_paint", (0, 0.045, 0.3), (0.07, 0.06, 0.14))  # pump
        m.box("polymer", (0, -0.03, -0.04), (0.035, 0.1, 0.045), rot=rx(-15))
        m.box("metal", (0, 0.1, -0.2), (0.012, 0.012, 0.24), rot=rx(-8))  # folding stock arms
        m.box("metal", (0, 0.02, -0.31), (0.05, 0.12, 0.015))
        m.cylinder("metal", (0, 0.08, 0.61), 0.024, 0.03, 8, axis="z")

    def mag(m):
        # shells loaded under the receiver
        for i in range(3):
            m.cylinder("wood", (0.0, -0.01, 0.03 * i), 0.01, 0.05, 6, axis="z")

    return gun("spas12", "1f2124", body, 0.63, (0, 0.0, 0.06), mag, recoil=2.0)


def m249():
    def body(m):
        m.box("m249_paint", (0, 0.07, 0.05), (0.07, 0.09, 0.32))  # receiver
        m.box("m249_paint", (0, 0.125, 0.06), (0.072, 0.02, 0.22))  # feed cover
        m.box("metal", (0, 0.06, 0.29), (0.05, 0.05, 0.16))
        m.cylinder("metal", (0, 0.07, 0.5), 0.016, 0.32, 8, axis="z")  # heavy barrel
        m.box("metal", (0, 0.14, 0.32), (0.01, 0.02, 0.12))  # carrying handle
        m.box("metal", (0.03, -0.05, 0.55), (0.008, 0.16, 0.008), rot=rz(-15))  # bipod
        m.box("metal", (-0.03, -0.05, 0.55), (0.008, 0.16, 0.008), rot=rz(15))
        m.box("polymer", (0, -0.03, -0.03), (0.035, 0.1, 0.045), rot=rx(-15))
        m.box("polymer", (0, 0.05, -0.25), (0.05, 0.1, 0.22), taper=(1, 0.9))

    def mag(m):
        m.box("polymer", (0, -0.04, 0), (0.1, 0.11, 0.11))  # ammo box on the side
        m.box("metal", (0.055, 0.02, 0), (0.01, 0.04, 0.03))

    return gun("m249", "3d4426", body, 0.68, (0.03, 0.0, 0.07), mag, recoil=0.9)


def awm():
    def body(m):
        m.box("awm_paint", (0, 0.06, 0.0), (0.06, 0.07, 0.55), taper=(0.9, 1))  # chassis and stock
        m.box("awm_paint", (0, 0.0, -0.25), (0.05, 0.14, 0.06))  # butt
        m.box("metal", (0, 0.1, 0.05), (0.035, 0.03, 0.22))  # action
        m.cylinder("metal", (0, 0.085, 0.5), 0.012, 0.5, 8, axis="z")  # long barrel
        m.box("metal", (0, 0.085, 0.77), (0.03, 0.03, 0.06))  # muzzle brake
        m.cylinder("metal", (0, 0.16, 0.07), 0.02, 0.3, 8, axis="z")  # scope
        m.cylinder("metal", (0, 0.16, 0.23), 0.028, 0.05, 8, axis="z", top_radius=0.02)
        m.cylinder("glass", (0, 0.16, 0.256), 0.024, 0.004, 8, axis="z")
        m.box("metal", (0, 0.13, 0.07), (0.02, 0.04, 0.14))  # scope mounts
        m.box("metal", (0.04, 0.1, -0.02), (0.05, 0.01, 0.01))  # bolt handle
        m.sphere("metal", (0.065, 0.1, -0.02), 0.012, 6, 4)
        m.box("polymer", (0, -0.03, -0.1), (0.035, 0.1, 0.045), rot=rx(-15))

    def mag(m):
        m.box("metal", (0, -0.03, 0), (0.03, 0.06, 0.08))

    return gun("awm", "3e4a2c", body, 0.8, (0, 0.02, 0.06), mag, recoil=2.5)


def player_arms():
    """Both forearms in the camera's space (camera at the origin, looking along +Z). The gun is
    held at the "grip" node."""
    mats = [mat("sleeve", "3d4a2f"), mat("glove", "1e1e1e"), mat("skin", "c8a07a")]
    right, left = Mesh(), Mesh()
    right.box("sleeve", (0, 0, -0.16), (0.09, 0.09, 0.3), taper=(0.9, 0.9))
    right.box("glove", (0, 0.0, 0.02), (0.07, 0.08, 0.09))
    right.box("skin", (0, 0, -0.005), (0.075, 0.075, 0.02))
    left.box("sleeve", (0, 0, -0.2), (0.09, 0.09, 0.34), taper=(0.9, 0.9))
    left.box("glove", (0, 0.01, 0.0), (0.07, 0.06, 0.1))
    left.box("skin", (0, 0, -0.04), (0.075, 0.075, 0.02))
    # glTF's +x is the left of a model that faces +z: the right arm is at -x.
    root = Node("player_arms", children=[
        Node("arm_r", t=(-0.17, -0.23, 0.44), r=quat_euler(x=-10, y=10), mesh=right),
        Node("arm_l", t=(-0.08, -0.21, 0.72), r=quat_euler(x=-6, y=-22), mesh=left),
        Node("grip", t=(-0.17, -0.2, 0.46)),
    ])
    reload_clip = Animation("reload").channel("arm_l", "translation", [
        (0, (-0.08, -0.21, 0.72)), (0.3, (-0.14, -0.34, 0.55)), (0.9, (-0.14, -0.34, 0.55)),
        (1.2, (-0.08, -0.21, 0.72)), (1.5, (-0.08, -0.21, 0.72))])
    return Model("player_arms", root, mats, [reload_clip])


# ---- characters ---------------------------------------------------------------------------------


def character(name, mats, parts, limb=(0.14, 0.14), arm_pose=0.0, lean=0.0, attack="shoot", size=1.0):
    """A figure of seven nodes. `parts(meshes)` fills the meshes of "torso", "head", "arm_l",
    "arm_r", "leg_l", "leg_r" and "hips" (limbs hang from their pivots). `arm_pose` is the arms'
    rest pitch (negative: forward), `lean` the torso's forward lean, both in degrees."""
    meshes = {k: Mesh() for k in ("hips", "torso", "head", "arm_l", "arm_r", "leg_l", "leg_r")}
    parts(meshes)
    hip_y = 0.95 * size
    torso_rest = rx(lean)
    arm_rest = rx(arm_pose)
    head = Node("head", t=(0, 0.55 * size, 0), mesh=meshes["head"])
    arm_l = Node("arm_l", t=(0.26 * size, 0.48 * size, 0), r=arm_rest, mesh=meshes["arm_l"])
    arm_r = Node("arm_r", t=(-0.26 * size, 0.48 * size, 0), r=arm_rest, mesh=meshes["arm_r"])
    torso = Node("torso", t=(0, 0.08 * size, 0), r=torso_rest, mesh=meshes["torso"], children=[head, arm_l, arm_r])
    leg_l = Node("leg_l", t=(0.12 * size, 0, 0), mesh=meshes["leg_l"])
    leg_r = Node("leg_r", t=(-0.12 * size, 0, 0), mesh=meshes["leg_r"])
    hips = Node("hips", t=(0, hip_y, 0), mesh=meshes["hips"], children=[torso, leg_l, leg_r])
    root = Node(name, children=[hips])

    def swing(period, legs, arms, bob, lean_extra=0.0):
        a = Animation("")
        n = 8
        keys = [period * i / n for i in range(n + 1)]
        s = [math.sin(2 * math.pi * i / n) for i in range(n + 1)]
        a.channel("leg_l", "rotation", [(t, rx(legs * v)) for t, v in zip(keys, s)])
        a.channel("leg_r", "rotation", [(t, rx(-legs * v)) for t, v in zip(keys, s)])
        a.channel("arm_l", "rotation", [(t, rx(arm_pose - arms * v)) for t, v in zip(keys, s)])
        a.channel("arm_r", "rotation", [(t, rx(arm_pose + arms * v)) for t, v in zip(keys, s)])
        a.channel("hips", "translation", [(t, (0, hip_y + bob * abs(math.cos(2 * math.pi * i / n)), 0))
                                          for i, t in enumerate(keys)])
        a.channel("torso", "rotation", [(t, rx(lean + lean_extra)) for t in (0, period)])
        return a

    idle = Animation("idle").channel("torso", "rotation", [
        (0, torso_rest), (1.0, rx(lean + 3)), (2.0, torso_rest)]).channel("head", "rotation", [
            (0, IDENTITY), (1.0, ry(8)), (2.0, IDENTITY)])
    walk = swing(1.0, 25, 12 if attack == "shoot" else 8, 0.03)
    walk.name = "walk"
    run = swing(0.6, 45, 30 if attack == "shoot" else 12, 0.06, 12)
    run.name = "run"
    if attack == "shoot":
        aim = rx(-80)
        att = Animation("attack").channel("arm_l", "rotation", [(0, aim), (0.05, rx(-86)), (0.4, aim)]).channel(
            "arm_r", "rotation", [(0, aim), (0.05, rx(-86)), (0.4, aim)]).channel(
                "torso", "rotation", [(0, torso_rest), (0.05, rx(lean - 4)), (0.4, torso_rest)])
    else:
        att = Animation("attack").channel("arm_l", "rotation", [
            (0, arm_rest), (0.35, rx(-150)), (0.6, rx(-40)), (1.0, arm_rest)]).channel("arm_r", "rotation", [
                (0, arm_rest), (0.45, rx(-150)), (0.7, rx(-40)), (1.0, arm_rest)]).channel(
                    "torso", "rotation", [(0, torso_rest), (0.5, rx(lean + 18)), (1.0, torso_rest)])
    flinch = Animation("flinch").channel("torso", "rotation", [
        (0, torso_rest), (0.08, rx(lean - 18)), (0.35, torso_rest)]).channel("head", "rotation", [
            (0, IDENTITY), (0.08, rx(-20)), (0.35, IDENTITY)])
    fall = Animation("fall").channel("hips", "rotation", [
        (0, IDENTITY), (0.3, rx(-30)), (0.8, rx(-90)), (1.0, rx(-88))]).channel("hips", "translation", [
            (0, (0, hip_y, 0)), (0.3, (0, hip_y * 0.8, -0.1)), (0.8, (0, 0.18, -0.5)), (1.0, (0, 0.16, -0.5))])
    return Model(name, root, mats, [idle, walk, run, att, flinch, fall])


def limbs(m, cloth_arm, cloth_leg, hand, boot, size=1.0, thick=1.0):
    for side in ("l", "r"):
        arm, leg = m["arm_" + side], m["leg_" + side]
        arm.box(cloth_arm, (0, -0.22 * size, 0), (0.11 * thick, 0.46 * size, 0.11 * thick), taper=(1.15, 1.15))
        arm.box(hand, (0, -0.5 * size, 0), (0.085 * thick, 0.1 * size, 0.085 * thick))
        leg.box(cloth_leg, (0, -0.42 * size, 0), (0.15 * thick, 0.82 * size, 0.16 * thick), taper=(1.15, 1.1))
        leg.box(boot, (0, -0.89 * size, 0.03), (0.15 * thick, 0.12 * size, 0.24 * thick))


def rifle_in_hands(m, metal, furniture):
    """A rifle held across the right hand (the arms point forward when aiming)."""
    m["arm_r"].box(metal, (0.12, -0.5, 0.05), (0.05, 0.06, 0.7), rot=rx(90))
    m["arm_r"].box(furniture, (0.12, -0.55, -0.2), (0.05, 0.1, 0.08), rot=rx(90))


def soldier():
    mats = [mat("uniform", "b59a6a"), mat("vest", "5b5a3a"), mat("wrap", "d8c9a3"), mat("skin", "a8754f"),
            mat("boots", "3a2a1a"), mat("goggles", "1a1a1a", metallic=0.4, roughness=0.2), mat("gunmetal", "262626"),
            mat("wood", "6b4020")]

    def parts(m):
        m["hips"].box("uniform", (0, 0, 0), (0.4, 0.18, 0.24))
        m["torso"].box("uniform", (0, 0.26, 0), (0.44, 0.5, 0.26), taper=(1.1, 1.0))
        m["torso"].box("vest", (0, 0.27, 0.0), (0.48, 0.38, 0.3))
        m["torso"].box("vest", (0.1, 0.2, 0.17), (0.1, 0.12, 0.05))  # pouches
        m["torso"].box("vest", (-0.1, 0.2, 0.17), (0.1, 0.12, 0.05))
        m["head"].box("skin", (0, 0.12, 0.01), (0.2, 0.24, 0.22))
        m["head"].box("wrap", (0, 0.19, 0), (0.23, 0.16, 0.25))  # shemagh
        m["head"].box("wrap", (0, 0.05, 0.02), (0.22, 0.08, 0.24))
        m["head"].box("goggles", (0, 0.15, 0.12), (0.18, 0.05, 0.03))
        limbs(m, "uniform", "uniform", "skin", "boots")
        rifle_in_hands(m, "gunmetal", "wood")

    return character("soldier", mats, parts, arm_pose=-55)


def trooper():
    mats = [mat("armour", "d7dde4", metallic=0.3, roughness=0.4), mat("undersuit", "2a3240"),
            mat("accent", "2d6cdf", roughness=0.5), mat("visor", "0b1a2a", metallic=0.6, roughness=0.1,
                                                         emissive=(0.1, 0.75, 1.0)),
            mat("boots", "1c2028"), mat("gunmetal", "3a4050", metallic=0.5), mat("glow", "30e0ff", emissive=(0.2, 0.9, 1.0))]

    def parts(m):
        m["hips"].box("undersuit", (0, 0, 0), (0.4, 0.2, 0.26))
        m["torso"].box("undersuit", (0, 0.25, 0), (0.4, 0.5, 0.24))
        m["torso"].box("armour", (0, 0.3, 0.02), (0.5, 0.4, 0.32), taper=(1.1, 0.9))
        m["torso"].box("accent", (0, 0.3, 0.185), (0.08, 0.28, 0.02))
        m["torso"].box("armour", (0, 0.3, -0.22), (0.34, 0.42, 0.14))  # backpack
        m["torso"].box("glow", (0, 0.38, -0.295), (0.2, 0.04, 0.01))
        m["torso"].box("armour", (0.3, 0.45, 0), (0.16, 0.1, 0.2))  # shoulder plates
        m["torso"].box("armour", (-0.3, 0.45, 0), (0.16, 0.1, 0.2))
        m["head"].sphere("armour", (0, 0.14, 0), 0.15, 8, 5, squash=(1.0, 1.1, 1.1))
        m["head"].box("visor", (0, 0.15, 0.1), (0.22, 0.08, 0.1))
        m["head"].box("accent", (0, 0.3, -0.02), (0.04, 0.04, 0.24))
        limbs(m, "undersuit", "undersuit", "armour", "boots")
        for side in ("l", "r"):
            m["arm_" + side].box("armour", (0, -0.34, 0), (0.13, 0.16, 0.13))
            m["leg_" + side].box("armour", (0, -0.46, 0.02), (0.17, 0.22, 0.18))
        m["arm_r"].box("gunmetal", (0.12, -0.5, 0.05), (0.07, 0.08, 0.62), rot=rx(90))
        m["arm_r"].box("glow", (0.12, -0.5, 0.1), (0.075, 0.02, 0.3), rot=rx(90))

    return character("trooper", mats, parts, arm_pose=-55)


def zombie(name, shirt, trousers, skin, size, thick, lean, extra):
    mats = [mat("shirt", shirt), mat("trousers", trousers), mat("skin", skin), mat("boots", "2a2420"),
            mat("blood", "6a0a0a", roughness=0.4), mat("eyes", "f0e060", emissive=(0.9, 0.8, 0.2))]

    def parts(m):
        m["hips"].box("trousers", (0, 0, 0), (0.4 * thick, 0.2, 0.24 * thick))
        m["torso"].box("shirt", (0, 0.26 * size, 0), (0.44 * thick, 0.52 * size, 0.26 * thick), taper=(1.1, 1.05))
        m["torso"].box("blood", (0.08, 0.2 * size, 0.131 * thick), (0.14, 0.18, 0.01))
        m["torso"].box("skin", (0, 0.5 * size, 0), (0.14, 0.08, 0.14))
        m["head"].box("skin", (0, 0.12, 0.02), (0.21, 0.25, 0.23), rot=rz(8))
        m["head"].box("eyes", (0.05, 0.15, 0.135), (0.04, 0.025, 0.01))
        m["head"].box("eyes", (-0.05, 0.15, 0.135), (0.04, 0.025, 0.01))
        m["head"].box("blood", (0, 0.05, 0.135), (0.1, 0.03, 0.01))
        limbs(m, "skin", "trousers", "skin", "boots", size, thick)
        for side in ("l", "r"):
            m["arm_" + side].box("shirt", (0, -0.08 * size, 0), (0.13 * thick, 0.18 * size, 0.13 * thick))
        extra(m)

    return character(name, mats, parts, arm_pose=-75, lean=lean, attack="claw", size=size)


def zombies():
    def walker_extra(m):
        m["torso"].box("shirt", (-0.2, 0.05, 0.0), (0.08, 0.14, 0.28))  # a torn flap

    def brute_extra(m):
        m["torso"].box("skin", (0, 0.18, 0.16), (0.4, 0.3, 0.12))  # belly
        m["torso"].box("blood", (-0.1, 0.35, 0.23), (0.12, 0.2, 0.01))

    def runner_extra(m):
        m["head"].box("shirt", (0, 0.26, 0), (0.22, 0.05, 0.24))  # cap
        m["head"].box("shirt", (0, 0.245, 0.15), (0.2, 0.02, 0.1))

    return [zombie("zombie_walker", "9a6a3a", "4a3b2a", "8aa070", 1.0, 1.0, 12, walker_extra),
            zombie("zombie_brute", "7a2a20", "2e3238", "8c8c7a", 1.12, 1.35, 6, brute_extra),
            zombie("zombie_runner", "b8a040", "30302a", "b0b898", 0.95, 0.85, 25, runner_extra)]


# ---- pickups, bomb ------------------------------------------------------------------------------


def spinning(name, mats, mesh, height, period=2.0, bob=0.05):
    spin = Node("spin", t=(0, height, 0), mesh=mesh)
    root = Node(name, children=[spin])
    clip = Animation("spin").channel("spin", "rotation", [
        (period * i / 4, ry(90 * i)) for i in range(5)]).channel("spin", "translation", [
            (0, (0, height, 0)), (period / 2, (0, height + bob, 0)), (period, (0, height, 0))])
    return Model(name, root, mats, [clip])


def medkit():
    mats = [mat("case", "eeeeee", roughness=0.5), mat("cross", "d01818", emissive=(0.3, 0.0, 0.0)),
            mat("handle", "333333")]
    m = Mesh()
    m.box("case", (0, 0, 0), (0.4, 0.25, 0.4))
    for s in (1, -1):
        m.box("cross", (0, 0, 0.2 * s + 0.002 * s), (0.2, 0.06, 0.01))
        m.box("cross", (0, 0, 0.2 * s + 0.002 * s), (0.06, 0.2, 0.01))
    m.box("cross", (0, 0.126, 0), (0.22, 0.01, 0.07))
    m.box("cross", (0, 0.126, 0), (0.07, 0.01, 0.22))
    m.box("handle", (0, 0.15, 0), (0.16, 0.05, 0.04))
    return spinning("medkit", mats, m, 0.0, period=4.0, bob=0.0)


def cash(name, big):
    mats = [mat("gold", "f0b020", metallic=0.9, roughness=0.3, emissive=(0.35, 0.25, 0.0)),
            mat("note", "3e9a4a", emissive=(0.05, 0.15, 0.05)), mat("band", "f4f0e0")]
    m = Mesh()
    if big:  # a bundle of notes and a coin: the head-shot reward
        m.box("note", (0, 0, 0), (0.3, 0.08, 0.16))
        m.box("band", (0, 0, 0), (0.06, 0.085, 0.165))
        m.cylinder("gold", (0.0, 0.0, 0.12), 0.09, 0.025, 10, axis="z")
    else:  # one coin standing up: a body hit's reward
        m.cylinder("gold", (0, 0, 0), 0.12, 0.03, 12, axis="z")
        m.box("band", (0, 0, 0.016), (0.03, 0.12, 0.005))
    return spinning(name, mats, m, 0.2)


def bomb():
    mats = [mat("charge", "6b6a45"), mat("wire", "c01010"), mat("timer", "111111"),
            mat("light", "ff2020", emissive=(1.0, 0.1, 0.1))]
    m = Mesh()
    for i in range(3):
        m.box("charge", (0.11 * (i - 1), 0.06, 0), (0.1, 0.12, 0.22))
    m.box("timer", (0, 0.13, 0.0), (0.16, 0.03, 0.12))
    m.box("wire", (0.05, 0.13, 0.07), (0.01, 0.01, 0.06), rot=rx(30))
    m.box("wire", (-0.05, 0.13, 0.07), (0.01, 0.01, 0.06), rot=rx(-30))
    light = Mesh()
    light.box("light", (0, 0, 0), (0.03, 0.02, 0.03))
    root = Node("bomb", children=[Node("charge", mesh=m), Node("light", t=(0.05, 0.155, 0.03), mesh=light)])
    clip = Animation("blink").channel("light", "scale", [
        (0, (1, 1, 1)), (0.49, (1, 1, 1)), (0.5, (0.01, 0.01, 0.01)), (1.0, (0.01, 0.01, 0.01))])
    return Model("bomb", root, mats, [clip])


def bomb_zone():
    mats = [mat("paint", "f0c020", emissive=(0.3, 0.22, 0.0)), mat("stripe", "1a1a1a"), mat("post", "c02020")]
    ring = Mesh()
    n = 24
    for i in range(n):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        m_ = "paint" if i % 2 == 0 else "stripe"
        p = [(math.cos(a) * r, 0.02, math.sin(a) * r) for a, r in ((a0, 2.8), (a0, 3.0), (a1, 3.0), (a1, 2.8))]
        ring.quad(m_, p[0], p[3], p[2], p[1])
    posts = Mesh()
    for i in range(4):
        a = math.pi / 4 + i * math.pi / 2
        posts.cylinder("post", (math.cos(a) * 3.0, 0.5, math.sin(a) * 3.0), 0.05, 1.0, 6)
        posts.box("paint", (math.cos(a) * 3.0, 1.02, math.sin(a) * 3.0), (0.14, 0.06, 0.14))
    root = Node("bomb_zone", children=[Node("ring", mesh=ring), Node("posts", mesh=posts)])
    clip = Animation("pulse").channel("ring", "scale", [(0, (1, 1, 1)), (0.75, (1.04, 1, 1.04)), (1.5, (1, 1, 1))])
    return Model("bomb_zone", root, mats, [clip])


# ---- props --------------------------------------------------------------------------------------


def prop(name, mats, build):
    m = Mesh()
    build(m)
    return Model(name, Node(name, mesh=m), mats)


def sand_tex(name, a, b, seed):
    n = Noise(seed, 8)
    return texture(name, lambda u, v: mix(rgb(a), rgb(b), n.at(u, v)))


def ground(name, a, b, seed, lines=None):
    """A 600 m square of ground with a tiled texture."""
    tex = sand_tex(name + "_tex", a, b, seed)
    mats = [Material("ground", (1, 1, 1, 1), texture=tex, tile=6.0)]

    def build(m):
        h = 300
        m.quad("ground", (-h, 0, -h), (-h, 0, h), (h, 0, h), (h, 0, -h))

    return prop(name, mats, build)


def sandstorm_props():
    wood = mat("wood", "9a6a3a")
    dark = mat("dark", "5a3c20")
    mud = Material("mud", (1, 1, 1, 1), texture=sand_tex("mud_tex", "c9a477", "b08a5a", 5), tile=1.5)
    trim = mat("trim", "8a6a48")
    hole = mat("hole", "2a1c12")
    out = []
    out.append(prop("crate_wood", [wood, dark], lambda m: (
        m.box("wood", (0, 0.5, 0), (1, 1, 1)),
        [m.box("dark", (0, 0.5, 0.505 * s), (1.02, 0.12, 0.02)) for s in (1, -1)],
        [m.box("dark", (0.505 * s, 0.5, 0), (0.02, 0.12, 1.02)) for s in (1, -1)])))
    out.append(prop("barrel_oil", [mat("rust", "8a3a20", metallic=0.4), mat("band", "4a2a18")], lambda m: (
        m.cylinder("rust", (0, 0.45, 0), 0.3, 0.9, 10),
        m.cylinder("band", (0, 0.3, 0), 0.31, 0.05, 10), m.cylinder("band", (0, 0.62, 0), 0.31, 0.05, 10))))
    out.append(prop("sandbags", [mat("bag", "b8a070"), mat("seam", "8a7850")], lambda m: [
        m.box("bag" if (i + row) % 3 else "seam", (-1.2 + i * 0.6 + row * 0.3, 0.15 + row * 0.28, 0),
              (0.58, 0.28, 0.5), taper=(0.92, 0.9)) for row in range(3) for i in range(4 - row % 2)]))

    def wall(m):
        m.box("mud", (0, 1.25, 0), (6, 2.5, 0.5))
        for i in range(6):
            m.box("mud", (-2.5 + i, 2.6, 0), (0.5, 0.2, 0.5))
    out.append(prop("wall_mud", [mud], wall))

    def house(m):
        m.box("mud", (0, 2.5, 0), (8, 5, 8))
        m.box("trim", (0, 5.1, 0), (8.4, 0.2, 8.4))
        m.box("mud", (0, 5.5, -3.8), (8.4, 0.6, 0.4))
        m.box("hole", (0, 1.2, 4.01), (1.4, 2.4, 0.02))
        m.box("trim", (0, 2.5, 4.03), (1.8, 0.2, 0.05))
        for x in (-2.6, 2.6):
            m.box("hole", (x, 3.0, 4.01), (1.0, 1.0, 0.02))
            m.box("hole", (4.01, 3.0, x), (0.02, 1.0, 1.0))
            m.box("hole", (-4.01, 3.0, x), (0.02, 1.0, 1.0))
        m.box("wood", (2.6, 2.45, 4.2), (1.2, 0.08, 0.4))
    out.append(prop("house_desert", [mud, trim, hole, wood], house))

    def palm(m):
        for i in range(6):
            m.cylinder("trunk", (0.04 * i * i / 5, 0.5 + i * 0.9, 0), 0.2 - 0.015 * i, 0.95, 6, top_radius=0.18 - 0.015 * i)
        top = (0.32, 5.6, 0)
        for k in range(7):
            a = k * 2 * math.pi / 7
            d = (math.cos(a), math.sin(a))
            tip = (top[0] + d[0] * 2.4, top[1] - 0.9, top[2] + d[1] * 2.4)
            mid = (top[0] + d[0] * 1.2, top[1] + 0.3, top[2] + d[1] * 1.2)
            side = (-d[1] * 0.45, 0, d[0] * 0.45)
            left, right = gltf.add(mid, side), gltf.sub(mid, side)
            # both windings, so a leaf is seen from above and below
            for a_, b_ in ((left, tip), (tip, right), (tip, left), (right, tip)):
                m.tri("leaf", top, a_, b_)
    out.append(prop("palm_tree", [mat("trunk", "7a5a38"), mat("leaf", "4f7a2a")], palm))
    out.append(prop("rock_desert", [mat("rock", "a07850")], lambda m: (
        m.sphere("rock", (0, 0.4, 0), 1.0, 7, 4, squash=(1.3, 0.7, 1.0)),
        m.sphere("rock", (0.9, 0.25, 0.4), 0.6, 6, 3, squash=(1.0, 0.8, 1.1)))))

    def truck(m):
        m.box("olive", (0, 1.3, -0.6), (2.3, 1.4, 3.6))  # cargo bed cover
        m.box("olive", (0, 1.2, 2.0), (2.2, 1.4, 1.6), taper=(1, 0.8))  # cab
        m.box("glass", (0, 1.6, 2.75), (1.9, 0.5, 0.05))
        m.box("dark", (0, 0.6, 0.5), (2.0, 0.3, 6.0))  # chassis
        for z in (-1.8, -0.6, 2.1):
            for x in (-1.05, 1.05):
                m.cylinder("tyre", (x, 0.5, z), 0.5, 0.35, 10, axis="x")
        m.box("tyre", (0, 0.6, 2.95), (2.2, 0.3, 0.1))
    out.append(prop("truck_military", [mat("olive", "6b6a3a"), mat("dark", "2a2a22"),
                                       mat("tyre", "1a1a1a"), mat("glass", "405868", metallic=0.3, roughness=0.1)],
                    truck))
    out.append(ground("ground_sand", "d8b882", "c8a470", 3))
    return out


def scifi_props():
    panel = mat("panel", "7d8794", metallic=0.5, roughness=0.45)
    dark = mat("darkpanel", "363c46", metallic=0.4, roughness=0.5)
    glow = mat("glow", "28e0ff", emissive=(0.15, 0.85, 1.0))
    warn = mat("warn", "f0a020", emissive=(0.3, 0.2, 0.0))
    red = mat("red", "ff3040", emissive=(0.9, 0.1, 0.15))
    out = []
    out.append(prop("crate_metal", [panel, dark, glow], lambda m: (
        m.box("darkpanel", (0, 0.55, 0), (1.1, 1.1, 1.1)),
        m.box("panel", (0, 0.55, 0), (1.16, 0.9, 0.9)), m.box("panel", (0, 0.55, 0), (0.9, 0.9, 1.16)),
        m.box("glow", (0, 1.111, 0), (0.6, 0.01, 0.08)))))
    out.append(prop("fuel_tank", [panel, warn, dark], lambda m: (
        m.cylinder("panel", (0, 0.7, 0), 0.45, 1.4, 10), m.cylinder("warn", (0, 0.95, 0), 0.46, 0.15, 10),
        m.cylinder("darkpanel", (0, 1.45, 0), 0.2, 0.1, 8))))

    def wall(m):
        m.box("darkpanel", (0, 3.0, 0), (6, 6, 0.6))
        for x in (-2, 0, 2):
            m.box("panel", (x, 3.0, 0.31), (1.8, 5.0, 0.05))
        m.box("glow", (0, 5.7, 0.34), (5.8, 0.08, 0.02))
        m.box("glow", (0, 0.3, 0.34), (5.8, 0.08, 0.02))
    out.append(prop("wall_panel", [panel, dark, glow], wall))

    def door(m):
        m.box("darkpanel", (0, 2.5, 0), (4.4, 5.0, 0.8))
        m.box("panel", (-0.9, 1.9, 0.41), (1.75, 3.6, 0.06))
        m.box("panel", (0.9, 1.9, 0.41), (1.75, 3.6, 0.06))
        m.box("warn", (0, 4.0, 0.42), (3.6, 0.25, 0.05))
        m.box("red", (1.9, 2.0, 0.43), (0.2, 0.3, 0.05))
    out.append(prop("door_bulkhead", [panel, dark, warn, red], door))

    def console(m):
        m.box("darkpanel", (0, 0.5, 0), (1.6, 1.0, 0.7))
        m.box("panel", (0, 1.05, -0.1), (1.6, 0.1, 0.9), rot=gltf.quat_axis((1, 0, 0), 20))
        m.box("glow", (0, 1.12, -0.05), (1.2, 0.02, 0.5), rot=gltf.quat_axis((1, 0, 0), 20))
        m.box("red", (0.6, 1.08, 0.25), (0.1, 0.05, 0.1))
    out.append(prop("console", [panel, dark, glow, red], console))
    out.append(prop("pillar", [panel, dark, glow], lambda m: (
        m.box("darkpanel", (0, 5.0, 0), (1.2, 10.0, 1.2)), m.box("panel", (0, 0.4, 0), (1.6, 0.8, 1.6)),
        m.box("panel", (0, 9.6, 0), (1.6, 0.8, 1.6)),
        [m.box("glow", (0.61 * s, 5.0, 0), (0.02, 6.0, 0.12)) for s in (1, -1)],
        [m.box("glow", (0, 5.0, 0.61 * s), (0.12, 6.0, 0.02)) for s in (1, -1)])))
    out.append(prop("lamp_floor", [dark, glow], lambda m: (
        m.cylinder("darkpanel", (0, 0.75, 0), 0.08, 1.5, 6), m.box("glow", (0, 1.6, 0), (0.3, 0.2, 0.3)))))

    def loader(m):
        m.box("warn", (0, 1.2, 0), (2.4, 1.2, 3.2))
        m.box("darkpanel", (0, 2.2, -0.4), (2.0, 0.9, 1.6), taper=(0.9, 0.8))
        m.box("glow", (0, 2.3, 0.42), (1.6, 0.4, 0.02))
        for x in (-1.3, 1.3):
            m.box("darkpanel", (x, 0.45, 0), (0.4, 0.5, 3.4))
            m.box("glow", (x, 0.2, 0), (0.42, 0.06, 3.0))
        for x in (-0.6, 0.6):
            m.box("panel", (x, 0.9, 2.2), (0.2, 0.2, 1.4))
    out.append(prop("cargo_loader", [panel, dark, glow, warn], loader))
    def hangar_wall(m):
        m.box("darkpanel", (0, 7.0, -0.4), (12.2, 14.0, 0.8))
        for x in (-4.5, -1.5, 1.5, 4.5):
            m.box("panel", (x, 4.5, 0.05), (2.8, 8.0, 0.1))
        m.box("panel", (0, 11.5, 0.05), (12.0, 3.0, 0.2), taper=(1, 0.5))
        m.box("glow", (0, 9.2, 0.12), (12.0, 0.12, 0.04))
        m.box("warn", (0, 0.25, 0.1), (12.0, 0.5, 0.2))
    out.append(prop("hangar_wall", [panel, dark, glow, warn], hangar_wall))

    # The ceiling's lights: short soft panels in a grid, not strips running the whole hall, which
    # streaked across every view and drew the eye away from the enemies.
    ceiling_light = mat("ceiling_light", "8fb8c8", emissive=(0.3, 0.42, 0.48))

    def ceiling(m):
        h, y = 200.0, 14.0
        m.quad("darkpanel", (-h, y, -h), (h, y, -h), (h, y, h), (-h, y, h))  # faces down
        for i in range(-9, 10):
            for k in range(-9, 10):
                cx, cz = i * 20.0, k * 20.0 + 10.0
                m.quad("ceiling_light", (cx - 1.2, y - 0.05, cz - 0.5), (cx + 1.2, y - 0.05, cz - 0.5),
                       (cx + 1.2, y - 0.05, cz + 0.5), (cx - 1.2, y - 0.05, cz + 0.5))
    out.append(prop("ceiling_station", [dark, ceiling_light], ceiling))
    out.append(ground("ground_deck", "4c5462", "3e4652", 13))  # a dark deck under the slanting light
    return out


def zombie_props():
    brick = Material("brick", (1, 1, 1, 1), texture=texture("brick_tex", lambda u, v: rgb("3a2a26") if (
        (v * 8) % 1 < 0.12 or ((u * 4 + (0.5 if int(v * 8) % 2 else 0)) % 1) < 0.06) else mix(rgb("7a3a2a"), rgb(
            "8a4a34"), Noise(9, 8).at(u, v))), tile=2.0)
    window = mat("window", "e8c060", emissive=(0.7, 0.5, 0.15))
    dark_window = mat("darkwindow", "101418", metallic=0.3, roughness=0.2)
    trim = mat("trim", "3a3a3e")
    out = []

    def house(m):
        m.box("brick", (0, 4.0, 0), (10, 8, 7))
        m.box("trim", (0, 8.1, 0), (10.4, 0.3, 7.4))
        m.box("trim", (0, 8.8, 0), (10.4, 1.4, 7.0), taper=(1, 0.2))  # roof
        m.box("darkwindow", (0, 1.2, 3.51), (1.4, 2.4, 0.02))  # door
        for i, x in enumerate((-3.5, -1.4, 1.4, 3.5)):
            for y in (2.0, 5.5):
                if abs(x) < 2 and y < 3:
                    continue
                lit = (i + int(y)) % 3 == 0
                m.box("window" if lit else "darkwindow", (x, y, 3.51), (1.1, 1.4, 0.02))
    out.append(prop("house_terrace", [brick, window, dark_window, trim], house))

    def car(m):
        m.box("paint", (0, 0.75, 0), (1.9, 0.6, 4.3))
        m.box("paint", (0, 1.3, -0.3), (1.7, 0.55, 2.2), taper=(0.85, 0.8))
        m.box("darkwindow", (0, 1.32, -0.3), (1.72, 0.4, 2.0), taper=(0.85, 0.8))
        m.box("rust", (0.5, 1.06, 1.3), (0.7, 0.02, 0.8))
        for z in (-1.4, 1.4):
            for x in (-0.9, 0.9):
                m.cylinder("tyre", (x, 0.38, z), 0.36, 0.25, 10, axis="x")
        m.box("window", (0.7, 0.8, 2.16), (0.3, 0.15, 0.02))
    out.append(prop("car_wreck", [mat("paint", "4a5a6a", metallic=0.4), mat("rust", "6a3a1a"),
                                  mat("tyre", "151515"), dark_window, mat("window", "ffe0a0", emissive=(0.8, 0.6, 0.3))],
                    car))

    def lamp(m):
        m.cylinder("pole", (0, 2.5, 0), 0.08, 5.0, 6)
        m.box("pole", (0, 5.0, 0.6), (0.1, 0.1, 1.3))
        m.box("bulb", (0, 4.9, 1.2), (0.35, 0.12, 0.5))
        # the pool of warm light on the street below, cheaper than a light: a faint glow fading
        # out in two rings
        m.cylinder("pool_outer", (0, 0.03, 1.2), 3.4, 0.01, 16)
        m.cylinder("pool", (0, 0.04, 1.2), 2.0, 0.01, 16)
    out.append(prop("street_lamp", [mat("pole", "2a2e32", metallic=0.5), mat("bulb", "fff0b0", emissive=(1.0, 0.85, 0.5)),
                                    mat("pool", "3c3e38", emissive=(0.17, 0.13, 0.05)),
                                    mat("pool_outer", "3a3e38", emissive=(0.08, 0.06, 0.025))],
                    lamp))
    out.append(prop("dumpster", [mat("green", "2e5a3a", metallic=0.3), mat("lid", "1e2a22")], lambda m: (
        m.box("green", (0, 0.65, 0), (2.0, 1.3, 1.2), taper=(1.0, 1.1)), m.box("lid", (0, 1.36, 0.05), (2.05, 0.1, 1.4)))))

    def barricade(m):
        for x in (-1.4, 1.4):
            m.box("wood", (x, 0.55, 0), (0.12, 1.1, 0.6), taper=(1, 0.3))
        for i, y in enumerate((0.5, 0.9)):
            m.box("stripe_w" if i else "stripe_r", (0, y, 0.0), (3.2, 0.22, 0.06))
        m.box("light", (1.4, 1.15, 0), (0.12, 0.1, 0.12))
    out.append(prop("barricade", [mat("wood", "5a4030"), mat("stripe_r", "c02020", emissive=(0.2, 0.0, 0.0)),
                                  mat("stripe_w", "e8e8e8"), mat("light", "ff6010", emissive=(1.0, 0.4, 0.1))],
                    barricade))
    out.append(prop("trash_bags", [mat("bag", "1a1c1e", roughness=0.3)], lambda m: (
        m.sphere("bag", (0, 0.3, 0), 0.4, 7, 4, squash=(1, 0.8, 1)), m.sphere("bag", (0.55, 0.25, 0.2), 0.32, 6, 4),
        m.sphere("bag", (0.2, 0.25, -0.5), 0.35, 6, 4))))

    def tree(m):
        m.cylinder("bark", (0, 2.0, 0), 0.25, 4.0, 6, top_radius=0.12)
        for k, (a, h, l) in enumerate(((0, 3.0, 1.8), (2.1, 3.5, 1.5), (4.2, 2.6, 1.6), (5.3, 3.8, 1.2))):
            d = (math.cos(a), math.sin(a))
            m.cylinder("bark", (d[0] * l / 2, h + 0.5, d[1] * l / 2), 0.08, l * 1.2, 5, top_radius=0.03,
                       rot=gltf.quat_mul(gltf.quat_axis((0, 1, 0), -math.degrees(a)), gltf.quat_axis((0, 0, 1), -55)))
    out.append(prop("tree_dead", [mat("bark", "3a3028")], tree))

    def fence(m):
        for i in range(7):
            m.box("fence", (-3 + i, 0.9, 0), (0.1, 1.8, 0.1))
        for y in (0.5, 1.5):
            m.box("fence", (0, y, 0), (6.2, 0.08, 0.05))
        m.box("mesh", (0, 1.0, 0), (6.0, 1.6, 0.01))
    out.append(prop("fence_chain", [mat("fence", "6a6e72", metallic=0.6), mat("mesh", "8a8e92", metallic=0.5, alpha=False)],
                    fence))

    def road(m):
        m.quad("asphalt", (-5, 0.01, -5), (-5, 0.01, 5), (5, 0.01, 5), (5, 0.01, -5))
        for z in (-3.5, 1.5):
            m.quad("line", (-0.12, 0.02, z), (-0.12, 0.02, z + 2), (0.12, 0.02, z + 2), (0.12, 0.02, z))
        for x in (-5.5, 5.5):
            m.box("kerb", (x, 0.1, 0), (1.0, 0.2, 10))
    out.append(prop("road", [mat("asphalt", "2a2c30", roughness=0.95), mat("line", "d8c860", emissive=(0.15, 0.13, 0.05)),
                             mat("kerb", "6a6a6a")], road))
    out.append(ground("ground_street", "3a3e38", "2e322e", 23))
    return out


def all_models():
    models = [player_arms(), m9(), mp5(), ak47(), m4a1(), spas12(), m249(), awm(), soldier(), trooper()]
    models += zombies()
    models += [medkit(), cash("cash_bundle", True), cash("cash_coin", False), bomb(), bomb_zone()]
    models += sandstorm_props() + scifi_props() + zombie_props()
    names = [m.name for m in models]
    assert len(set(names)) == len(names)
    return models


def bounds(model):
    """The model's box (min, max) in its own space at rest, for colliders that match it."""
    lo, hi = [math.inf] * 3, [-math.inf] * 3

    def visit(node, t, r):
        pos = gltf.add(t, gltf.rotate(r, node.t))
        rot = gltf.quat_mul(r, node.r or IDENTITY)
        if node.mesh:
            for tris in node.mesh.groups.values():
                for tri in tris:
                    for p in tri:
                        w = gltf.add(pos, gltf.rotate(rot, p))
                        for i in range(3):
                            lo[i], hi[i] = min(lo[i], w[i]), max(hi[i], w[i])
        for c in node.children:
            visit(c, pos, rot)

    visit(model.root, (0, 0, 0), IDENTITY)
    return lo, hi


def main(argv):
    check = "--check" in argv
    os.makedirs(MODELS, exist_ok=True)
    wanted = {os.path.join(MODELS, m.name + ".glb"): gltf.write_glb(m) for m in all_models()}
    return outputs.sync(wanted, check, MODELS, ".glb")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
