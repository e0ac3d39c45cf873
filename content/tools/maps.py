"""The dressed maps of the three gameplay scenes: what stands where, its colliders, and each
mode's light, sky and fog. Used by make_gameplay_scenes.py.

The levels' start points lie on a ring of 120 m around the middle of the map, and each level's
enemies come in ahead of its start point, so each level plays in its own area of the map. Every
area gets a layout of its own (a theme picks which props it is built from, a seeded scatter where
they stand) around a clear middle; nothing is placed within reach of a start point, an enemy's
spawn point or anything else the levels place, so those stay on open ground. Every prop that can
be walked into has a box collider the size of its model.
"""
import math

import make_models

# ---- what the models measure ------------------------------------------------------------------

_BOUNDS = None


def bounds(model):
    global _BOUNDS
    if _BOUNDS is None:
        _BOUNDS = {m.name: make_models.bounds(m) for m in make_models.all_models()}
    return _BOUNDS[model]


# Models whose bounding box is not what blocks: trees and lamps block only at the trunk; flat
# things and the sky block nothing.
TRUNKS = {"palm_tree": (0.5, 6.0), "tree_dead": (0.6, 4.0), "street_lamp": (0.3, 5.0), "lamp_floor": (0.3, 1.6)}
NOT_SOLID = {"road", "ground_sand", "ground_deck", "ground_street", "ceiling_station"}


def collider(model):
    if model in NOT_SOLID:
        return []
    if model in TRUNKS:
        w, h = TRUNKS[model]
        return [{"type": "BoxCollider", "size": [w, h, w], "center": [0, h / 2, 0]}]
    lo, hi = bounds(model)
    return [{"type": "BoxCollider", "size": [round(hi[i] - lo[i], 3) for i in range(3)],
             "center": [round((hi[i] + lo[i]) / 2, 3) for i in range(3)]}]


def footprint(model):
    """Radius on the ground that the prop covers."""
    if model in TRUNKS:
        return TRUNKS[model][0]
    lo, hi = bounds(model)
    return math.hypot(hi[0] - lo[0], hi[2] - lo[2]) / 2


def prop(name, model, pos, yaw=0.0):
    return {"name": name, "position": [round(float(v), 3) for v in pos], "rotation": [0, round(yaw, 1), 0],
            "components": [{"type": "Renderer", "model": model}] + collider(model)}


# ---- per mode ---------------------------------------------------------------------------------

ENVIRONMENT = {
    # a hazy desert noon
    "sandstorm": {"skyColor": "#d9c29a", "fogColor": "#d4bd94", "fogStart": 45.0, "fogEnd": 230.0,
                  "sunDirection": [-0.35, -0.85, -0.4], "sunColor": "#fff0d0", "ambientColor": "#7a6a58"},
    # the station's hangar deck under its lights: the light falls at a slant, so the enemies' fronts are lit and not only the
    # deck, with a brighter ambient and a fog a little lighter than the dark panels
    "scifi": {"skyColor": "#0a0e18", "fogColor": "#1a2538", "fogStart": 40.0, "fogEnd": 230.0,
              "sunDirection": [0.35, -0.75, 0.55], "sunColor": "#f4f8ff", "ambientColor": "#6c7aa2"},
    # a moonlit street: a dark sky, but a bright blue moon and ambient so the street reads, and a
    # fog lighter than what stands in it so silhouettes separate from the distance
    "zombie": {"skyColor": "#141c34", "fogColor": "#36425e", "fogStart": 16.0, "fogEnd": 110.0,
               "sunDirection": [0.35, -0.85, 0.15], "sunColor": "#b4c4f8", "ambientColor": "#6a7694"},
}

SOUNDS = {
    "sandstorm": {"footsteps": ["step_sand_1", "step_sand_2"], "enemyAlert": "soldier_alert", "enemyAttack": "soldier_fire"},
    "scifi": {"footsteps": ["step_metal_1", "step_metal_2"], "enemyAlert": "trooper_alert", "enemyAttack": "trooper_fire"},
    "zombie": {"footsteps": ["step_street_1", "step_street_2"], "enemyAlert": "zombie_groan", "enemyAttack": "zombie_attack"},
}

GROUND = {"sandstorm": "ground_sand", "scifi": "ground_deck", "zombie": "ground_street"}

# Per mode: the themes of the areas, each a list of (model, how many); area i uses theme
# i % len(themes), turned and scattered differently for each level.
THEMES = {
    "sandstorm": [
        [("house_desert", 2), ("wall_mud", 3), ("palm_tree", 3), ("crate_wood", 3), ("rock_desert", 1)],  # village
        [("barrel_oil", 6), ("truck_military", 2), ("sandbags", 3), ("crate_wood", 2)],  # fuel depot
        [("rock_desert", 6), ("palm_tree", 2), ("sandbags", 2)],  # canyon
        [("sandbags", 5), ("wall_mud", 2), ("crate_wood", 4), ("truck_military", 1)],  # outpost
        [("house_desert", 3), ("palm_tree", 4), ("barrel_oil", 2)],  # oasis
    ],
    "scifi": [
        [("crate_metal", 6), ("cargo_loader", 2), ("fuel_tank", 2)],  # cargo bay
        [("console", 4), ("pillar", 2), ("lamp_floor", 4), ("wall_panel", 2)],  # control room
        [("fuel_tank", 6), ("pillar", 2), ("crate_metal", 2)],  # generator
        [("wall_panel", 3), ("door_bulkhead", 2), ("crate_metal", 3), ("lamp_floor", 2)],  # corridors
        [("cargo_loader", 3), ("crate_metal", 4), ("console", 1)],  # hangar
    ],
    "zombie": [
        [("car_wreck", 3), ("street_lamp", 3), ("trash_bags", 3), ("dumpster", 1)],  # crash site
        [("barricade", 4), ("car_wreck", 2), ("street_lamp", 2), ("fence_chain", 1)],  # checkpoint
        [("tree_dead", 5), ("fence_chain", 2), ("trash_bags", 2)],  # park
        [("dumpster", 3), ("trash_bags", 4), ("street_lamp", 2), ("barricade", 1)],  # back alley
        [("car_wreck", 4), ("street_lamp", 2), ("tree_dead", 2)],  # parking lot
    ],
}

# Each mode's frame around the levels' ring: how many pieces line the edge, which, and what stands
# in front of every n-th piece (model, every, how far in).
EDGE = {"sandstorm": (64, ["house_desert", "wall_mud", "rock_desert", "house_desert", "palm_tree", "wall_mud"], None),
        "scifi": (100, ["hangar_wall"], ("door_bulkhead", 10, 1.0)),
        "zombie": (110, ["house_terrace"], ("street_lamp", 4, 7.0))}
EDGE_RADIUS = 185.0


class Rng:
    def __init__(self, seed):
        self.s = seed * 747796405 % 2**32 or 1

    def next(self):
        self.s = (self.s * 1664525 + 1013904223) % 2**32
        return self.s / 2**32


LANE_CLEARANCE = 1.5


def _to_segment(x, z, seg):
    (ax, az), (bx, bz) = seg
    dx, dz = bx - ax, bz - az
    t = max(0.0, min(1.0, ((x - ax) * dx + (z - az) * dz) / max(1e-9, dx * dx + dz * dz)))
    return math.hypot(x - ax - t * dx, z - az - t * dz)


class Layout:
    """Where props stand so far, so new ones keep clear of them, of the levels' spots and of the
    lanes between a start point and its enemies (an enemy walks that lane toward the player, and
    a wave that starts behind cover on both sides would never meet)."""

    def __init__(self, keep_clear, lanes):
        self.taken = [(x, z, r) for x, z, r in keep_clear]
        self.lanes = list(lanes)
        self.objects = []

    def free(self, x, z, r):
        return (all(math.hypot(x - a, z - b) >= r + c for a, b, c in self.taken) and
                all(_to_segment(x, z, s) >= r + LANE_CLEARANCE for s in self.lanes))

    def put(self, name, model, x, z, yaw, force=False):
        r = footprint(model)
        if not force and not self.free(x, z, r):
            return False
        if model not in NOT_SOLID:
            self.taken.append((x, z, r))
        self.objects.append(prop(name, model, (x, 0, z), yaw))
        return True


def area(layout, mode, index, centre, facing_yaw):
    """One level's area: its theme's props scattered 8 to 45 m around the area's middle."""
    theme = THEMES[mode][index % len(THEMES[mode])]
    rng = Rng(1000 * index + len(mode))
    n = 0
    for model, count in theme:
        for _ in range(count):
            for _attempt in range(40):
                a = rng.next() * 2 * math.pi
                d = 8 + rng.next() * 37
                x, z = centre[0] + math.sin(a) * d, centre[1] + math.cos(a) * d
                # big buildings face the area's middle, the rest stand at random angles
                yaw = math.degrees(math.atan2(centre[0] - x, centre[1] - z)) if footprint(model) > 3 else rng.next() * 360
                if layout.put("Area %d %s %d" % (index + 1, model, n + 1), model, x, z, round(yaw / 15) * 15):
                    n += 1
                    break


def edge(layout, mode):
    """A ring of the mode's big pieces around everything: the town's outskirts, the hangar's
    walls, the street's houses."""
    count, pieces, extra = EDGE[mode]
    for k in range(count):
        a = 2 * math.pi * k / count
        yaw = math.degrees(a) + 180  # the front faces the middle
        model = pieces[k % len(pieces)]
        layout.put("Edge %d %s" % (k + 1, model), model, math.sin(a) * EDGE_RADIUS, math.cos(a) * EDGE_RADIUS, yaw,
                   force=True)
        if extra and k % extra[1] == 0:
            r = EDGE_RADIUS - extra[2]
            layout.put("Edge %d %s" % (k + 1, extra[0]), extra[0], math.sin(a) * r, math.cos(a) * r, yaw, force=True)


def middle(layout, mode):
    """The landmark in the middle of the ring, seen across the map from every start point."""
    rng = Rng(77 + len(mode))
    if mode == "sandstorm":
        pieces = [("house_desert", 14, 0), ("house_desert", 14, 90), ("house_desert", 14, 180),
                  ("house_desert", 14, 270), ("palm_tree", 5, 45), ("palm_tree", 5, 225), ("truck_military", 7, 135)]
    elif mode == "scifi":
        pieces = [("pillar", 10, a) for a in range(0, 360, 45)] + [("cargo_loader", 4, 30), ("console", 3, 200)]
    else:
        pieces = [("car_wreck", 6, 20), ("car_wreck", 8, 160), ("barricade", 10, 90), ("barricade", 10, 270),
                  ("street_lamp", 12, 45), ("street_lamp", 12, 135), ("street_lamp", 12, 225), ("street_lamp", 12, 315)]
    for k, (model, d, a) in enumerate(pieces):
        x, z = math.sin(math.radians(a)) * d, math.cos(math.radians(a)) * d
        layout.put("Middle %d %s" % (k + 1, model), model, x, z, a + 180 + rng.next() * 10)


# What lines both sides of the four streets that run from the middle out to the levels' ring.
STREET = {"sandstorm": ["house_desert", "house_desert", "wall_mud", "house_desert", "palm_tree"],
          "scifi": ["wall_panel", "crate_metal", "wall_panel", "console", "wall_panel", "lamp_floor"],
          "zombie": ["house_terrace", "house_terrace", "street_lamp", "house_terrace", "car_wreck"]}


def streets(layout, mode):
    for s in range(4):
        a = math.pi / 2 * s + math.pi / 4
        along, across = (math.sin(a), math.cos(a)), (math.cos(a), -math.sin(a))
        for k in range(6):
            d = 28 + k * 13
            for side in (1, -1):
                model = STREET[mode][(k + (side > 0) + s) % len(STREET[mode])]
                off = 13 if footprint(model) > 3 else 7
                x = along[0] * d + across[0] * off * side
                z = along[1] * d + across[1] * off * side
                # the front faces the street
                yaw = math.degrees(math.atan2(-across[0] * side, -across[1] * side))
                layout.put("Street %d %d %s" % (s + 1, k * 2 + (side > 0) + 1, model), model, x, z, yaw)


def roads(layout):
    """The night street's roads: a ring road through the levels' areas and four spokes."""
    tile = 10.0
    count = int(2 * math.pi * 120 / tile)
    for k in range(count):
        a = 2 * math.pi * k / count
        layout.put("Road ring %d" % (k + 1), "road", math.sin(a) * 120, math.cos(a) * 120, math.degrees(a) + 90,
                   force=True)
    for s in range(4):
        a = math.pi / 2 * s + math.pi / 4
        for k in range(2, 11):
            d = k * tile
            layout.put("Road %d %d" % (s + 1, k), "road", math.sin(a) * d, math.cos(a) * d, math.degrees(a), force=True)


def dress(mode, level_centres, keep_clear, lanes):
    """The map's root object. `level_centres`: per level, the middle of its area (x, z);
    `keep_clear`: (x, z, radius) spots that must stay open ground; `lanes`: ((x, z), (x, z))
    stretches that must stay open."""
    layout = Layout(keep_clear, lanes)
    if mode == "scifi":
        layout.put("Ceiling", "ceiling_station", 0, 0, 0, force=True)
    if mode == "zombie":
        roads(layout)
    middle(layout, mode)
    streets(layout, mode)
    for i, c in enumerate(level_centres):
        area(layout, mode, i, c, 0)
    edge(layout, mode)
    return {"name": "Map", "children": layout.objects}


def ground(mode):
    """Solid ground under the whole map (dropped pickups come to rest where they fell), drawn
    with the mode's ground; its top is at height 0."""
    return {"name": "Ground", "position": [0.0, 0.0, 0.0], "components": [
        {"type": "Renderer", "model": GROUND[mode]},
        {"type": "BoxCollider", "size": [600.0, 2.0, 600.0], "center": [0.0, -1.0, 0.0]}]}


def environment(mode):
    """The mode's light, sky and fog, its sounds, and its ambience playing from the start."""
    return {"name": "Environment", "components": [
        dict({"type": "Environment"}, **ENVIRONMENT[mode], **SOUNDS[mode]),
        {"type": "AudioSource", "clip": "ambient_" + mode, "loop": True, "playOnAwake": True, "volume": 0.6}]}


# Which model each enemy wears: per mode, cycled through the level's enemies.
ENEMY_MODELS = {"sandstorm": ["soldier"], "scifi": ["trooper"],
                "zombie": ["zombie_walker", "zombie_walker", "zombie_runner", "zombie_brute"]}


def enemy_look(enemy, mode, k):
    models = ENEMY_MODELS[mode]
    enemy["components"].append({"type": "Renderer", "model": models[k % len(models)]})
    for c in enemy["components"]:
        if c["type"] == "AudioSource":  # a zombie's groan, heard from where it walks
            c.update(playOnAwake=True, spatialBlend=1.0)
    return enemy
