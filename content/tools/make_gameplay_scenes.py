#!/usr/bin/env python3
"""Generates the three gameplay scenes (content/scenes/GamePlay *.json).

Each scene holds all 15 levels of its mode: a hidden root per level whose direct children are
that level's enemies (also hidden; the level's spawner, which sits on the root itself, brings
them in one by one), a start point per level, the level records (story, time limit, score), the
mission controller with its panels and buttons, and the player with its weapons.

Run from anywhere:   python3 content/tools/make_gameplay_scenes.py
Check only:          python3 content/tools/make_gameplay_scenes.py --check
(--check exits 1 when a checked-in scene differs from what this script generates.)
"""
import json
import math
import os
import sys

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
import maps  # noqa: E402  (the dressed maps, in their own file)
import interface_layout  # noqa: E402  (where the interface sits on screen)
import settings_panel  # noqa: E402  (the settings screen, shared with the main menu)
import outputs  # noqa: E402

LEVELS = 15
HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(os.path.dirname(HERE), "scenes")

# The guns of the mission, in the shop's gun order (gun number = index), so the gun bought in the
# shop is the gun that fires, looks and sounds like it (model and shot "fire_<model>").
# The magazine follows the shop's Magazine stat (docs/armory.md): a bigger stat never means fewer
# rounds or a quicker reload (docs/kits.md has the table; a content test holds the two together).
GUNS = [
    # name, model, damage, range, seconds between shots, shown name, rounds, reload seconds
    ("M9", "m9", 18, 120, 0.30, "M9 Sidearm", 12, 1.7),
    ("MP5", "mp5", 14, 110, 0.09, "MP5 Submachine", 30, 2.0),
    ("AK47", "ak47", 24, 200, 0.14, "AK-47", 30, 2.0),
    ("M4A1", "m4a1", 28, 220, 0.12, "M4A1 Carbine", 30, 2.0),
    ("SPAS12", "spas12", 45, 40, 0.70, "SPAS-12 Shotgun", 8, 1.6),
    ("M249", "m249", 22, 180, 0.08, "M249 SAW", 100, 3.2),
    ("AWM", "awm", 90, 400, 1.20, "AWM Sniper", 5, 1.5),
]

STORE_DEVELOPER_PAGE = "https://play.google.com/store/apps/developer?id=Tarvello"

MODES = [
    {
        "scene": "GamePlay SandStorm",
        "enemy": "soldier",
        "spawner": "Spawner",
        "enemy_name": "Soldier",
        # enemies in level i
        "count": lambda i: 3 + i + i // 2,
        # seconds of time limit per enemy in level i (falls as the levels go on)
        "per_enemy": lambda i: 40.0 - 1.6 * i,
        "health": lambda i: (80 + 10 * i, 100 + 15 * i),
        "max_active": lambda i: 2 + i // 3,
        "score": lambda i: 500 + 250 * i,
        "stories": [
            # {move}, {aim} and {fire} name the controls the player uses (GamePlay::WithControls).
            "Training ground. {move}, {aim}, and {fire}. Clear the three targets in the dunes.",
            "A patrol was spotted near the old well. Find them before the storm covers their tracks.",
            "The enemy holds the fuel depot. Take it back and leave nobody standing.",
            "Smugglers are moving weapons through the canyon. Stop the convoy guards.",
            "Our outpost went silent at dawn. Retake it from the raiders inside.",
            "A sniper team watches the supply road. Hunt them down one by one.",
            "The storm is rising. Sweep the village before visibility drops to nothing.",
            "Enemy officers meet in the ruined fort tonight. Make sure the meeting never ends.",
            "They dug in around the oasis. Break the line and secure the water.",
            "Reinforcements are landing at the airstrip. Hold them off and clear the runway.",
            "The radar station guides their strikes. Clear the station and its defenders.",
            "A hostage was taken to the quarry. Clear every guard before they move him.",
            "Their armoured column stopped to refuel. Strike now, strike hard.",
            "The warlord's bodyguards hold the palace gates. Break through.",
            "Final assault on the desert stronghold. Every soldier they have is waiting. End this war.",
        ],
    },
    {
        "scene": "GamePlay Scifi",
        "enemy": "soldier",
        "spawner": "Spawner",
        "enemy_name": "Trooper",
        "count": lambda i: 4 + i + i // 2,
        "per_enemy": lambda i: 38.0 - 1.5 * i,
        "health": lambda i: (90 + 12 * i, 120 + 16 * i),
        "max_active": lambda i: 2 + i // 3,
        "score": lambda i: 600 + 250 * i,
        "stories": [
            "Simulation deck. Learn the controls: move, look, fire. Clear the four drones' escorts.",
            "Station Kepler lost contact with its cargo bay. Clear the boarding party.",
            "Hostile troopers cut the power to the habitat ring. Take the generator back.",
            "A raider ship docked at airlock three. Nobody leaves it alive.",
            "The research lab is overrun. Protect the data cores and clear the halls.",
            "Their assault team is heading for the reactor. Intercept them in the service tunnels.",
            "Gravity is failing on deck nine. Clear the hostiles before the lockdown.",
            "A commander coordinates the invasion from the observatory. Silence it.",
            "The hangar is their staging ground. Clear it before the next drop ship lands.",
            "Their elite squad guards the jump gate controls. Take the controls.",
            "The mining colony rose against us, armed by the invaders. Restore order.",
            "Our fleet needs the orbital cannon. Clear its defenders.",
            "They are boarding the flagship. Repel every last one of them.",
            "The enemy mothership's docking ring is open. Go in and clear a path.",
            "The mothership core. Their whole garrison stands between you and the end of the invasion.",
        ],
    },
    {
        "scene": "GamePlay Zombie",
        "enemy": "zombie",
        "spawner": "SpawnerZombie",
        "enemy_name": "Zombie",
        "count": lambda i: 4 + 2 * i,
        "per_enemy": lambda i: 30.0 - 1.2 * i,
        "health": lambda i: (50 + 10 * i, 80 + 12 * i),
        "max_active": lambda i: 3 + i // 3,
        "score": lambda i: 400 + 200 * i,
        "stories": [
            "The first night. Aim for the head, keep moving, and put down the four walkers at the farm.",
            "The town square is crawling with them. Clear it so the survivors can cross.",
            "Something moves in the gas station. Clear it and take the fuel.",
            "The school bus crashed at the bridge. The passengers are not passengers any more.",
            "The hospital sent one last message: do not let them out. Go in.",
            "The horde is drifting toward the camp. Thin it out in the forest.",
            "Supplies were dropped in the stadium. So were a lot of the dead.",
            "The subway tunnels are the only way through the city. Clear them.",
            "The mall has food and the dead know it. Clear the floors.",
            "The military checkpoint fell. Its soldiers still wander there.",
            "A scientist says she has a cure at the lab. Clear the way to her.",
            "The harbour is the last way out. The dead got there first.",
            "Night falls on the highway. They come out of every car.",
            "The cure convoy is stuck at the tunnel. Hold the horde back.",
            "The last stand at the harbour gates. Every one of them is coming. Survive.",
        ],
    },
]


def round_to(value, step):
    return int(step * round(value / step))


def level_table(mode):
    """The per-level numbers of a mode; checks that each level is harder than the last."""
    rows = []
    for i in range(LEVELS):
        n = mode["count"](i)
        total = round_to(n * mode["per_enemy"](i), 5)
        lo, hi = mode["health"](i)
        rows.append(
            {
                "index": i,
                "enemies": n,
                "totaltime": float(total),
                "score": mode["score"](i),
                "minhealth": float(lo),
                "maxhealth": float(hi),
                "max_active": mode["max_active"](i),
                "start_delay": 3 if i < 5 else 2,
                "spawn_delay": 4 if i < 5 else (3 if i < 10 else 2),
                "story": mode["stories"][i],
            }
        )
    add_extras(mode, rows)
    for a, b in zip(rows, rows[1:]):
        assert b["enemies"] > a["enemies"], (mode["scene"], b["index"], "more enemies each level")
        assert b["totaltime"] / b["enemies"] < a["totaltime"] / a["enemies"], (
            mode["scene"], b["index"], "less time per enemy each level")
        assert b["score"] > a["score"]
    for r in rows:
        # Even at the fastest rate the spawner can bring the enemies in, the time is enough.
        bring_in = r["start_delay"] + (r["enemies"] - 1) * r["spawn_delay"]
        assert bring_in < r["totaltime"] / 2, (mode["scene"], r["index"], "time limit too short")
    return rows


# ---- object helpers -------------------------------------------------------------------------


def obj(name, components=None, children=None, active=None, tag=None, position=None, rotation=None, scale=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = [round(float(v), 3) for v in position]
    if rotation is not None:
        o["rotation"] = [round(float(v), 3) for v in rotation]
    if scale is not None:
        o["scale"] = scale
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, **fields):
    c = {"type": type_}
    c.update(fields)
    return c


def call(target, method, args=None, dynamic=None):
    c = {"target": target, "call": method}
    if args is not None:
        c["args"] = args
    if dynamic is not None:
        c["dynamic"] = dynamic
    return c


def text(name, value="", **kw):
    return obj(name, [comp("Text", text=value)], **kw)


def result_row(name, label):
    """A line of the end panels: the value (written by the controller) with its label."""
    return obj(name, [comp("Text", text="0")], children=[text("Label", label)])


def button(name, label, on_click, **kw):
    return obj(name, [comp("Button", onClick=on_click), comp("Text", text=label)], **kw)


GP = "GamePlay"  # the controller's object
UI = "Canvas"


def gp(method, args=None):
    return call(GP, "GamePlay." + method, args)


# ---- the player ---------------------------------------------------------------------------------


def player():
    cam = "Player/MainCamera"
    weapons = [
        obj(
            name,
            [comp("Weapon", displayName=shown, damage=float(dmg), range=float(rng), fireRate=rate,
                  haveWeapon=False, fireSound="fire_" + model, magazineSize=rounds, reloadTime=reload,
                  reloadSound="reload", emptySound="empty_click"),
             # The shop's material of this gun (asset "gun_<model>"): the skin applied there shows here.
             comp("Material", asset="gun_" + model, mainTexture="tex_%s_factory" % model),
             comp("Renderer", model=model, sharedMaterial=cam + "/Weapons/" + name)],
            active=False,
        )
        for name, model, dmg, rng, rate, shown, rounds, reload in GUNS
    ]
    weapon_paths = [cam + "/Weapons/" + g[0] for g in GUNS]
    return obj(
        "Player",
        [
            comp("PlayerCharacter", hitPoints=200.0, maximumHitPoints=200.0, healthText=UI + "/HUD/Health",
                 painSound="player_pain", dieSound="player_die", mainCamera=cam),
            comp("WeaponManager", weaponOrder=weapon_paths, firstWeapon=0),
            comp("Inventory", _playerweapons="Player", _weapons=weapon_paths),
            comp("InputControl"),
            # The leader of the levels' squads (each level's SquadMemberSetter hands it its members).
            comp("SquadLeader", squadMembers=[]),
            comp("CapsuleCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
            comp("Rigidbody", isKinematic=True, useGravity=False),
        ],
        [
            obj(
                "MainCamera",
                [comp("PlayerCamera", playerObj="Player"), comp("LookControl", playerObj="Player")],
                [obj("Weapons", children=weapons), obj("Arms", [comp("Renderer", model="player_arms")])],
                tag="MainCamera",
                position=[0, 1.6, 0],
            )
        ],
        tag="Player",
    )


# ---- enemies ------------------------------------------------------------------------------------


def ring_position(start, k, n, level):
    """Enemies stand on a ring in front of the level's start point, at 18 to 40 units."""
    angle = (k / max(n, 1)) * math.pi * 1.6 - math.pi * 0.8 + level * 0.37
    dist = 18 + (k * 7 + level * 3) % 23
    return [start[0] + math.sin(angle) * dist, 0, start[2] + math.cos(angle) * dist]


def zombie(path, name, pos, hp):
    me = path + "/" + name
    return obj(
        name,
        [
            comp("EnemyCharacter", hitPoints=hp, initialHitPoints=hp, ZombieHealth=me + "/HealthBar",
                 voice=me, corpseTime=4.0),
            comp("AudioSource", clip="zombie_groan", loop=True),
            comp("EnemyBehaviour", walkSpeed=1.4, attackRange=1.6, attackDamage=10.0, attackInterval=1.2),
            comp("CapsuleCollider", radius=0.4, height=1.8, center=[0, 0.9, 0], isTrigger=True),
        ],
        [
            obj("Head", [comp("EnemyBodyPart", character=me, damageMultiplier=3.0,
                              headShotSound="zombie_headshot", body=me + "/Head", force=2.0, Skull="Skull Canvas"),
                         comp("SphereCollider", radius=0.15),
                         comp("Rigidbody", isKinematic=True, useGravity=False)],
                tag="Flesh", position=[0, 1.65, 0]),
            obj("Body", [comp("EnemyBodyPart", character=me, damageMultiplier=1.0, body=me + "/Body", force=2.0,
                              Skull="Skull Canvas"),
                         comp("BoxCollider", size=[0.5, 0.7, 0.3]),
                         comp("Rigidbody", isKinematic=True, useGravity=False)],
                tag="Flesh", position=[0, 1.15, 0]),
            obj("Legs", [comp("EnemyBodyPart", character=me, damageMultiplier=0.7, body=me + "/Legs", force=2.0,
                              Skull="Skull Canvas"),
                         comp("BoxCollider", size=[0.45, 0.8, 0.3]),
                         comp("Rigidbody", isKinematic=True, useGravity=False)],
                tag="Flesh", position=[0, 0.4, 0]),
            obj("HealthBar", children=[obj("Slider", [comp("Slider", minValue=0.0, maxValue=hp, value=hp)])],
                active=False, position=[0, 2.1, 0]),
        ],
        active=False,
        position=pos,
    )


def soldier(path, name, pos, hp):
    me = path + "/" + name
    return obj(
        name,
        [
            comp("SoldierHealth", health=hp, maxHealth=hp, corpseTime=4.0),
            comp("SoldierAI", moveSpeed=2.5, engageRange=25.0, sightRange=80.0, fireRate=0.9, shotDamage=4.0,
                 accuracy=0.5),
            comp("MinimapMarker", markerImage=me + "/Marker"),
            comp("CapsuleCollider", radius=0.4, height=1.8, center=[0, 0.9, 0], isTrigger=True),
        ],
        [
            obj("Head", [comp("SoldierHitBox", healthComponent=me, damageMultiplier=4.0, headsound="headshot",
                              HeadShot=True),
                         comp("AudioSource"),
                         comp("SphereCollider", radius=0.15),
                         comp("Rigidbody", isKinematic=True, useGravity=False)],
                tag="HitBox", position=[0, 1.65, 0]),
            obj("Body", [comp("SoldierHitBox", healthComponent=me, damageMultiplier=1.0),
                         comp("BoxCollider", size=[0.5, 1.2, 0.3]),
                         comp("Rigidbody", isKinematic=True, useGravity=False)],
                tag="HitBox", position=[0, 0.9, 0]),
            obj("Marker", [comp("Image", sprite="minimap_enemy")], position=[0, 3, 0]),
        ],
        active=False,
        position=pos,
    )


def start_point(i):
    """Each level starts somewhere else on the map, facing the middle."""
    angle = i * 2 * math.pi / LEVELS
    x, z = math.sin(angle) * 120, math.cos(angle) * 120
    yaw = math.degrees(math.atan2(-x, -z))
    return [x, 0, z], [0, yaw, 0]


def level_root(mode, row):
    path = "Levels/Level " + str(row["index"] + 1)
    start, _ = start_point(row["index"])
    make = zombie if mode["enemy"] == "zombie" else soldier
    n = row["enemies"]
    names = [mode["enemy_name"] + " " + str(k + 1) for k in range(n)]
    enemies = [maps.enemy_look(make(path, nm, ring_position(start, k, n, row["index"]), row["maxhealth"]),
                               look(mode), k) for k, nm in enumerate(names)]
    spawner = comp(
        mode["spawner"],
        Targets=[path + "/" + nm for nm in names],
        spawnstartdelay=row["start_delay"],
        spawndelay=row["spawn_delay"],
        totalspawn=n,
        maxActiveNpcs=row["max_active"],
        infinitePlanes=False,
        minhealth=row["minhealth"],
        maxhealth=row["maxhealth"],
        # The wave's start and end pop up the HUD's wave banners (each hides itself again).
        WaveStarts=[call(UI + "/HUD/WaveIncoming", "DeactiveObject.DeactiveObj")] + extras_reveal(row),
        WaveComplete=[call(UI + "/HUD/WaveCleared", "DeactiveObject.DeactiveObj")],
    )
    return obj("Level " + str(row["index"] + 1), [spawner], enemies, active=False)


# ---- the screen ---------------------------------------------------------------------------------


def swap_button(path, name, label, hide=(), show=(), before=(), **kw):
    """A button that hides and shows scene objects (through a swapper on the button itself)."""
    me = path + "/" + name
    return obj(name, [
        comp("Button", onClick=list(before) + [call(me, "DeactiveObject.DeactiveObj")]),
        comp("Text", text=label),
        comp("DeactiveObject", Object=[UI + "/" + p for p in hide], ActivateObject=[UI + "/" + p for p in show]),
    ], **kw)


def banner(name, label):
    """A HUD pop-up that a scene event shows and that hides itself 2 seconds later."""
    me = UI + "/HUD/" + name
    return obj(name, [comp("Text", text=label), comp("AutoDeactivate"),
                      comp("DeactiveObject", Object=[], ActivateObject=[me])], active=False)


TUTORIAL_KEYS = [
    ("Move", "W A S D or the arrow keys"),
    ("Look", "move the mouse"),
    ("Fire", "left mouse button"),
    ("Aim", "right mouse button (hold)"),
    ("Reload", "R"),
    ("Next weapon", "Tab, or 1 to 9"),
    ("Pause", "Esc"),
]
TUTORIAL_PAD = [
    ("Move / look", "left stick / right stick"),
    ("Fire / aim", "right trigger / left trigger (hold)"),
    ("Reload", "X"),
    ("Next weapon", "Y"),
    ("Pause", "Start"),
]
TUTORIAL_TOUCH = [
    ("Left stick", "move"),
    ("Right stick", "look around"),
    ("FIRE", "shoot (hold to keep firing)"),
    ("AIM", "look down the sights"),
    ("RELOAD", "a full magazine"),
    ("II, top right", "pause the mission"),
]


def tutorial():
    """What the first look at the HUD explains: the controls for keyboard and mouse, and what
    the on-screen buttons do on a touch screen; GOT IT closes it and brings the controls in."""
    def lines(rows):
        return "\n".join(name + ":  " + what for name, what in rows)

    return obj("Tutorial", [comp("Image", sprite="tutorial_overlay")], children=[
        text("Title", "HOW TO PLAY"),
        text("Goal", "Kill every enemy of the level before the time runs out."),
        text("KeysHeading", "KEYBOARD AND MOUSE"),
        # The default keys; KeysHelp writes the player's own when the tutorial shows.
        obj("KeysPanel", children=[obj("Keys", [comp("Text", text=lines(TUTORIAL_KEYS)), comp("KeysHelp")])]),
        # In the keyboard's place while a controller is what the player uses (GamePlay).
        text("PadHeading", "CONTROLLER", active=False),
        obj("PadPanel", children=[text("Pad", lines(TUTORIAL_PAD))], active=False),
        text("TouchHeading", "TOUCH SCREEN"),
        obj("TouchPanel", children=[text("Touch", lines(TUTORIAL_TOUCH))]),
        button("GotItButton", "GOT IT", [gp("TutorialDone")]),
    ], active=False)


def canvas(mode):
    leave_buttons = [
        button("RestartButton", "RESTART", [gp("Restart")]),
        button("MainMenuButton", "MAIN MENU", [gp("MainMenu")]),
    ]
    return obj(
        UI,
        None,
        [
            obj("HUD", [
                comp("PlayerHud", player="Player", ammoText=UI + "/HUD/Ammo", reloadText=UI + "/HUD/Reloading",
                     gunNameText=UI + "/HUD/GunName",
                     healthFill=UI + "/HUD/HealthBar/Fill", healthText=UI + "/HUD/Health",
                     hitMarker=UI + "/HUD/HitMarker", damageArc=UI + "/HUD/DamageArc",
                     crosshair=UI + "/HUD/Crosshair"),
            ], children=[
                text("Timer", "00 : 00"),
                # What the count counts, on its plate: "0 / 6" alone reads as waves or rounds.
                obj("Kills", children=[text("Label", "KILLS"), text("Count", "0 / 0")]),
                # The HUD's pictures never take a finger from the controls under them.
                obj("HealthBar", [comp("Image", color="#0B0D10B0", raycastTarget=False)], children=[
                    obj("Fill", [comp("Image", sprite="bar_fill", raycastTarget=False)]),
                ]),
                text("Health", "200"),
                text("GunName", ""),
                text("Ammo", ""),
                text("Reloading", ""),
                obj("DamageArc", [comp("Image", sprite="damage_arc", raycastTarget=False)]),
                obj("Crosshair", [comp("Image", sprite="crosshair", raycastTarget=False)]),
                obj("HitMarker", [comp("Image", sprite="hit_marker", raycastTarget=False)]),
                obj("Controls", [comp("Image", sprite="touch_controls")], children=[
                    button("PauseButton", "II", [gp("Pause")]),
                ]),
                banner("WaveIncoming", "ENEMIES INCOMING"),
                banner("WaveCleared", "AREA CLEARED"),
                swap_button(UI + "/HUD", "PlantBtn", "PLANT", hide=["HUD/PlantBtn"], before=bomb_calls(mode, "Plant"),
                            active=False),
                swap_button(UI + "/HUD", "DetonateBtn", "DETONATE", hide=["HUD/DetonateBtn"],
                            before=bomb_calls(mode, "Detonate"), active=False),
                tutorial(),
            ]),
            obj("ObjectiveDG", children=[
                text("Title", "OBJECTIVE"),
                obj("StoryBack"),
                obj("Story", [
                    comp("Text", text=""),
                    comp("AnimatedDailog", textArea=UI + "/ObjectiveDG/Story", Strings=[""], speed=0.03),
                    # A tap shows the whole text; the keyboard's first focus goes to START.
                    comp("Button", navigable=False,
                         onClick=[call(UI + "/ObjectiveDG/Story", "AnimatedDailog.TextComplete")]),
                ]),
                button("StartButton", "START", [gp("StartGame")]),
            ], active=False),
            obj("PauseDG", children=[
                text("PauseText", "PAUSED"),
                button("ResumeButton", "RESUME", [gp("Resume")]),
                *leave_buttons,
                button("MoreGamesButton", "MORE GAMES", [gp("GameAd", [STORE_DEVELOPER_PAGE])]),
                settings_panel.open_button(),
                obj("Sensitivity", [comp("Slider", minValue=0.5, maxValue=10.0, value=2.0,
                                         onValueChanged=[call(GP, "GamePlay.SetSensitivity", dynamic=True)])],
                    [text("Label", "Look sensitivity")]),
            ], active=False),
            obj("LevelCompleteDG", children=[
                text("Title", "LEVEL COMPLETE"),
                button("NextButton", "NEXT LEVEL", [gp("Next_Level")]),
                *leave_buttons,
                button("RateButton", "RATE US", [gp("RateUs")]),
            ], active=False),
            obj("GameCompleteDG", children=[
                text("Title", "CAMPAIGN COMPLETE"),
                text("Message", "Every mission of this campaign is done. Try another mode!"),
                button("MainMenuButton", "MAIN MENU", [gp("MainMenu")]),
                button("RateButton", "RATE US", [gp("RateUs")]),
            ], active=False),
            obj("LevelFailedDG", children=[text("Title", "MISSION FAILED"), *leave_buttons], active=False),
            obj("TimeOverDG", children=[text("Title", "TIME OVER"), *leave_buttons], active=False),
            obj("RateUsDG", children=[
                text("Title", "ENJOYING THE GAME?"),
                swap_button(UI + "/RateUsDG", "RateButton", "RATE US", hide=["RateUsDG"], before=[gp("RateUs")]),
                swap_button(UI + "/RateUsDG", "LaterButton", "LATER", hide=["RateUsDG"]),
            ], active=False),
            # The end panels' account: the score lines (complete and failed), then what the mission
            # counted (every ending). Each value carries its label.
            obj("ScoreParent", children=[
                result_row("ScoreText", "LEVEL SCORE"),
                result_row("HeadshotText", "HEAD-SHOT POINTS"),
                result_row("TotalScoreText", "TOTAL"),
            ], active=False),
            obj("Summary", children=[
                result_row("KillsText", "KILLS"),
                result_row("HeadshotsText", "HEAD SHOTS"),
                result_row("TimeUsedText", "TIME USED"),
                result_row("HitCashText", "CASH FROM HITS"),
                result_row("BalanceText", "NEW BALANCE"),
            ], active=False),
            # Over the pause panel, which opens it.
            settings_panel.panel(),
        ],
    )


def controller(rows):
    ui = lambda p: UI + "/" + p
    return obj(GP, [comp(
        "GamePlay",
        Levels=["Levels/Level " + str(r["index"] + 1) for r in rows],
        _levelStats=[{"LevelStory": r["story"], "totaltime": r["totaltime"], "LevelScore": r["score"]} for r in rows],
        PlayerPos=["StartPoints/Start " + str(r["index"] + 1) for r in rows],
        Player="Player",
        timer=ui("HUD/Timer"),
        ZombiesKilled=ui("HUD/Kills/Count"),
        LevelStory=ui("ObjectiveDG/Story"),
        PauseText=ui("PauseDG/PauseText"),
        HeadshotText=ui("ScoreParent/HeadshotText"),
        ScoreText=ui("ScoreParent/ScoreText"),
        TotalScoreText=ui("ScoreParent/TotalScoreText"),
        Summary=ui("Summary"),
        KillCountText=ui("Summary/KillsText"),
        HeadshotsText=ui("Summary/HeadshotsText"),
        TimeUsedText=ui("Summary/TimeUsedText"),
        HitCashText=ui("Summary/HitCashText"),
        BalanceText=ui("Summary/BalanceText"),
        LevelCompleteDG=ui("LevelCompleteDG"),
        GameCompleteDG=ui("GameCompleteDG"),
        PauseDG=ui("PauseDG"),
        TimeOverDG=ui("TimeOverDG"),
        ObjectiveDG=ui("ObjectiveDG"),
        LevelFailedDG=ui("LevelFailedDG"),
        RateUsDG=ui("RateUsDG"),
        ScoreParent=ui("ScoreParent"),
        DetonateBtn=ui("HUD/DetonateBtn"),
        PlantBtn=ui("HUD/PlantBtn"),
        Crosshair=ui("HUD/Crosshair"),
        Tutorial=ui("HUD/Tutorial"),
        TutorialKeys=[ui("HUD/Tutorial/KeysHeading"), ui("HUD/Tutorial/KeysPanel")],
        TutorialPad=[ui("HUD/Tutorial/PadHeading"), ui("HUD/Tutorial/PadPanel")],
        Panel=ui("HUD/Controls"),
        mouseScript="Player/MainCamera",
    )])


def shared_objects():
    return [
        obj("GameManager", [comp("GameManager")]),
        obj("SoundCall", [
            comp("AudioSource"),
            comp("SoundCall", SlideSound="slide", BackSound="back", StartSound="start", WinSound="win",
                 LoseSound="lose", ErrorSound="error", UnlockSound="unlock", PauseSound="pause", HitSound="hit",
                 GoodJobTeam="good_job_team", NextSound=["next_1", "next_2"], ClickSound=["click_1", "click_2"],
                 EnemyDown=["enemy_down_1", "enemy_down_2", "enemy_down_3"]),
        ]),
        obj("LinkScript", [comp("LinkScript")]),
    ]


def look(mode):
    """The mode's name in the map tables: "sandstorm", "scifi", "zombie"."""
    return mode["scene"].split()[1].lower()


def open_ground(objects):
    """(x, z, radius) of every spot a level places something on: start points, enemies, pickups."""
    spots = []

    def visit(o, x, z, radius):
        p = o.get("position", [0, 0, 0])
        x, z = x + p[0], z + p[2]
        if "position" in o:
            spots.append((x, z, radius))
        for c in o.get("children", []):
            visit(c, x, z, radius)

    for o in objects:
        if o["name"] == "StartPoints":
            visit(o, 0, 0, 6.0)
        elif o["name"] in ("Levels", "LevelExtras"):
            visit(o, 0, 0, 2.5)
    return spots


# ---- level extras: medkits, squads, bomb sites -----------------------------------------------
#
# A level's extras sit under "LevelExtras/Level N" (hidden), not under its root, whose direct
# children are its kill total; the level's wave brings them in (its WaveStarts event).
#
# Balance. A medkit and an ally make a level easier to survive, so they cost the level time:
# each medkit takes MEDKIT_TIME_CUT of its time limit, each ally ALLY_TIME_CUT. Survival is
# traded for pressure, and the ramps the level table checks (more enemies, less time per enemy,
# a higher score, time enough to bring the wave in) are checked on the cut limits. The medkits
# step up at levels 6 and 11, where the spawners' delays shorten and the levels would otherwise
# play quicker than the one before; the squads are placed where the cut keeps the time per enemy
# falling. The bomb is left out: its blast only reaches the enemies near the charge, the walk to
# the site and back to the cover point costs time, and what it pays is cash.

MEDKIT_HEAL = 50.0
MEDKIT_TIME_CUT = 0.05
ALLY_TIME_CUT = 0.01
BOMB_RADIUS = 12.0
BOMB_SITE_AHEAD = 30.0  # the plant zone, this far from the start point
COVER_AHEAD = 10.0      # the detonate zone, on the way back: out of the blast's reach


def medkit_count(i):
    """None on the training ground (level 1), then 1, 2 and 3 as the levels grow."""
    return 0 if i == 0 else 1 + i // 5


def squad_size(mode, i):
    """Soldier campaigns: a squad in levels 4, 7, 11 and 14 (index 3, 6, 10, 13)."""
    if mode["enemy"] != "soldier" or i not in (3, 6, 10, 13):
        return 0
    return 2 if i < 10 else 3


def has_bomb(mode, i):
    """Soldier campaigns: a bomb site in levels 3, 6, 9, 12 and 15 (index 2, 5, 8, 11, 14)."""
    return mode["enemy"] == "soldier" and i % 3 == 2


def bomb_bonus(row):
    return row["score"] // 2


def add_extras(mode, rows):
    """Adds each level's extras and objective text to its row, and cuts its time for the help."""
    for r in rows:
        i = r["index"]
        r["medkits"] = medkit_count(i)
        r["allies"] = squad_size(mode, i)
        r["bomb"] = has_bomb(mode, i)
        cut = r["medkits"] * MEDKIT_TIME_CUT + r["allies"] * ALLY_TIME_CUT
        assert cut <= 0.2, (mode["scene"], i, "help may cost at most a fifth of the time")
        r["totaltime"] = float(round_to(r["enemies"] * mode["per_enemy"](i) * (1 - cut), 5))
        if r["allies"]:
            r["story"] += " Your squad moves with you: keep them between you and the enemy."
        if r["bomb"]:
            r["story"] += (" Objective: plant the charge at the marked site, then set it off from the cover point."
                           " The blast takes down everyone near the charge and pays " + str(bomb_bonus(r)) + " cash.")
    assert BOMB_SITE_AHEAD - COVER_AHEAD > BOMB_RADIUS, "the cover point must be out of the blast"
    assert all(not r["bomb"] for r in rows) or mode["enemy"] == "soldier", "bomb sites need soldiers"


def facing(start):
    """Unit vectors from a start point toward the middle of the map, and to its right."""
    x, z = start[0], start[2]
    d = math.hypot(x, z)
    fwd = (-x / d, -z / d)
    return fwd, (fwd[1], -fwd[0])


def at(start, ahead, right):
    fwd, rt = facing(start)
    return [start[0] + fwd[0] * ahead + rt[0] * right, 0, start[2] + fwd[1] * ahead + rt[1] * right]


def extras_path(row):
    return "LevelExtras/Level " + str(row["index"] + 1)


def has_extras(row):
    return bool(row["medkits"] or row["allies"] or row["bomb"])


def extras_reveal(row):
    return [call(extras_path(row), "DeactiveObject.DeactiveObj")] if has_extras(row) else []


def bomb_calls(mode, op):
    return [call("Bomb", "BombCharge." + op)] if any(has_bomb(mode, i) for i in range(LEVELS)) else []


def bomb_objects(mode):
    if not bomb_calls(mode, "Plant"):
        return []
    return [obj("Bomb", [comp("BombCharge", radius=BOMB_RADIUS, damage=10000.0, plantSound="bomb_plant",
                              blastSound="bomb_blast")])]


def beacon(sprite):
    """A marker above a spot that turns to face the player wherever he stands."""
    return obj("Beacon", [comp("Image", sprite=sprite), comp("TargetLook")], position=[0, 2.5, 0])


# Where a player looks for a medkit: near the start, then further in, by cover.
# The first ahead on the left, clear of the gun in hand (lower right) and of the health figure
# (lower left) when the mission starts.
MEDKIT_SPOTS = [(8, -6), (22, -10), (30, 12)]


def medkit(n, pos):
    return obj("MedKit " + str(n), [
        comp("Renderer", model="medkit"),
        comp("SphereCollider", isTrigger=True, radius=0.8),
        comp("HealthPickup", healthToAdd=MEDKIT_HEAL, pickupSound="medkit_pickup", fullHealthSound="medkit_full",
             removeOnUse=True),
    ], [beacon("medkit_marker")], tag="Pickup", position=pos)


def squad(mode, row, start):
    me = extras_path(row) + "/Squad"
    allies = []
    for k in range(row["allies"]):
        side = -1 if k % 2 else 1
        allies.append(obj("Ally " + str(k + 1), [
            comp("Renderer", model=maps.ENEMY_MODELS[look(mode)][0]),
            comp("SquadFollower", leader="Player", followDistance=2.5 + k, moveSpeed=4.5),
            # Solid: an enemy's shot at the player stops at an ally in its way.
            comp("CapsuleCollider", radius=0.4, height=1.8, center=[0, 0.9, 0]),
        ], tag="Ally", position=at(start, -2.0 - k // 2, side * 2.0)))
    return obj("Squad", [comp("SquadMemberSetter", captain="Player",
                              squadMembers=[me + "/" + a["name"] for a in allies])], allies)


def bomb_site(row, start):
    """The site is the enemy's first post: toward where the level's first enemy comes in."""
    me = extras_path(row) + "/Bomb Site"
    post = ring_position(start, 0, row["enemies"], row["index"])
    d = math.hypot(post[0] - start[0], post[2] - start[2])
    way = ((post[0] - start[0]) / d, (post[2] - start[2]) / d)
    site = [start[0] + way[0] * BOMB_SITE_AHEAD, 0, start[2] + way[1] * BOMB_SITE_AHEAD]
    back = BOMB_SITE_AHEAD - COVER_AHEAD
    return obj("Bomb Site", None, [
        obj("PlantZone", [
            comp("Renderer", model="bomb_zone"),
            comp("BoxCollider", isTrigger=True, size=[4.0, 3.0, 4.0]),
            comp("BombPlant", Plant=[call("Bomb", "BombCharge.AtSite", [me, bomb_bonus(row)])]),
        ], [beacon("bomb_site_marker")], tag="plant"),
        obj("Charge", [comp("Renderer", model="bomb")], active=False),
        # The cover point, back toward the start and out of the blast's reach.
        obj("DetonateZone", [
            comp("Renderer", model="sandbags"),
            comp("BoxCollider", isTrigger=True, size=[4.0, 3.0, 4.0]),
            comp("BombPlant"),
        ], [beacon("cover_marker")], tag="detonate", active=False, position=[-way[0] * back, 0, -way[1] * back]),
    ], position=site)


def level_extras(mode, row):
    path = extras_path(row)
    start, _ = start_point(row["index"])
    children = [medkit(k + 1, at(start, *MEDKIT_SPOTS[k])) for k in range(row["medkits"])]
    if row["allies"]:
        children.append(squad(mode, row, start))
    if row["bomb"]:
        children.append(bomb_site(row, start))
    return obj("Level " + str(row["index"] + 1), [comp("DeactiveObject", Object=[], ActivateObject=[path])],
               children, active=False)


def scene(mode):
    return interface_layout.apply_to_doc(mode["scene"], scene_objects(mode))


def scene_objects(mode):
    rows = level_table(mode)
    points = []
    for r in rows:
        pos, rot = start_point(r["index"])
        points.append(obj("Start " + str(r["index"] + 1), position=pos, rotation=rot))
    doc = {
        "objects": shared_objects()
        + bomb_objects(mode)
        + [
            controller(rows),
            player(),
            maps.ground(look(mode)),
            obj("StartPoints", children=points),
            obj("Levels", children=[level_root(mode, r) for r in rows]),
            obj("LevelExtras", children=[level_extras(mode, r) for r in rows if has_extras(r)]),
            canvas(mode),
        ]
    }
    centres = [(p["position"][0], p["position"][2]) for p in points]
    levels = next(o for o in doc["objects"] if o["name"] == "Levels")["children"]
    lanes = [(centres[i], (e["position"][0], e["position"][2])) for i, lv in enumerate(levels) for e in lv["children"]]
    doc["objects"] += [maps.environment(look(mode)),
                       maps.dress(look(mode), centres, open_ground(doc["objects"]), lanes)]
    return doc


def render(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def main(argv):
    check = "--check" in argv
    wanted = {os.path.join(SCENES, m["scene"] + ".json"): render(scene(m)).encode("utf-8") for m in MODES}
    return outputs.sync(wanted, check)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
