#!/usr/bin/env python3
"""Synthesises the game's sounds (content/audio/*.wav): the cue clips, a shot per gun, reload,
footsteps, enemy sounds per mode, an ambient loop per mode and the menu music.

Mono 16-bit PCM WAV at 22050 Hz. Every clip comes from oscillators, filtered noise from our own
seeded generator and envelopes, so the same script always writes the same bytes. A clip's file
name is the clip name that scene data uses ("win" -> content/audio/win.wav).

Run from anywhere:   /usr/bin/python3 content/tools/make_audio.py
Check only:          /usr/bin/python3 content/tools/make_audio.py --check
(--check exits 1 when a checked-in clip differs from what this script writes.)
"""
import math
import os
import struct
import sys

sys.dont_write_bytecode = True  # nothing beside the tools but the tools
import outputs  # noqa: E402

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))
AUDIO = os.path.join(os.path.dirname(HERE), "audio")

# ---- building blocks ----------------------------------------------------------------------------


class Rng:
    def __init__(self, seed):
        self.s = (seed * 2654435761) % 2**32 or 1

    def next(self):
        # xorshift32
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s / 2**32 * 2 - 1


def n_of(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_of(seconds)


def noise(seconds, seed):
    r = Rng(seed)
    return [r.next() for _ in range(n_of(seconds))]


def osc(freq, seconds, shape="sine", sweep_to=None, vibrato=(0.0, 0.0)):
    """An oscillator; `sweep_to` glides the pitch exponentially, `vibrato` is (rate Hz, depth)."""
    out, phase, n = [], 0.0, n_of(seconds)
    for i in range(n):
        t = i / RATE
        f = freq if sweep_to is None else freq * (sweep_to / freq) ** (i / max(1, n - 1))
        if vibrato[1]:
            f *= 1 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * t)
        phase = (phase + f / RATE) % 1.0
        if shape == "sine":
            v = math.sin(2 * math.pi * phase)
        elif shape == "square":
            v = 1.0 if phase < 0.5 else -1.0
        elif shape == "saw":
            v = 2 * phase - 1
        else:  # triangle
            v = 4 * abs(phase - 0.5) - 1
        out.append(v)
    return out


def env(x, attack=0.005, release=None, hold=0.0, curve=1.0):
    """Attack, optional hold, then a decay to silence over the rest (or over `release`)."""
    n = len(x)
    a = max(1, n_of(attack))
    h = n_of(hold)
    r = n - a - h if release is None else n_of(release)
    out = []
    for i, v in enumerate(x):
        if i < a:
            g = i / a
        elif i < a + h:
            g = 1.0
        else:
            g = max(0.0, 1 - (i - a - h) / max(1, r)) ** curve
        out.append(v * g)
    return out


def lowpass(x, cutoff, passes=1):
    k = 1 - math.exp(-2 * math.pi * cutoff / RATE)
    for _ in range(passes):
        y, out = 0.0, []
        for v in x:
            y += k * (v - y)
            out.append(y)
        x = out
    return x


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def band(x, lo, hi):
    return lowpass(highpass(x, lo), hi, 2)


def gain(x, g):
    return [v * g for v in x]


def mix(*parts):
    """Parts are clips or (start seconds, clip) pairs."""
    placed = [(0.0, p) if isinstance(p, list) else p for p in parts]
    n = max(n_of(s) + len(c) for s, c in placed)
    out = [0.0] * n
    for s, c in placed:
        o = n_of(s)
        for i, v in enumerate(c):
            out[o + i] += v
    return out


def seq(notes, shape="square", length=0.12, level=0.4, release=None):
    """Notes as (start, frequency[, length]) in seconds and Hz."""
    parts = []
    for note in notes:
        start, f = note[0], note[1]
        ln = note[2] if len(note) > 2 else length
        parts.append((start, gain(env(osc(f, ln, shape), 0.004, release), level)))
    return mix(*parts)


def note(name):
    """'A4' -> Hz."""
    names = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = names[name[0]] + (1 if "#" in name else 0) + (int(name[-1]) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def loop(x, fade):
    """Makes a clip loop without a click: its tail is crossfaded into its head."""
    f = n_of(fade)
    body = x[:len(x) - f]
    for i in range(f):
        t = i / f
        body[i] = body[i] * t + x[len(x) - f + i] * (1 - t)
    return body


def normalize(x, peak=0.89):
    m = max(1e-9, max(abs(v) for v in x))
    return [v * peak / m for v in x]


def wav(x):
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(v * 32767))))) for v in x)
    return (b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16) + b"data" + struct.pack("<I", len(pcm)) + pcm)


# ---- the clips ----------------------------------------------------------------------------------


def gunshot(seed, crack, body, tail, low, thump_hz, punch=1.0):
    """A shot: a bright crack, a filtered body of noise, a low thump and a tail."""
    n = noise(crack + body + tail, seed)
    crack_part = env(highpass(n[:n_of(crack)], 2500), 0.0005, curve=2)
    body_part = env(lowpass(n, low, 2), 0.001, curve=3)
    thump = gain(env(osc(thump_hz, body + tail * 0.5, "sine", sweep_to=thump_hz * 0.4), 0.001, curve=2), punch)
    return normalize(mix(gain(crack_part, 0.6), gain(body_part, 1.4), thump))


def clank(freq, seconds, seed, level=1.0):
    """A short metallic hit: a few inharmonic partials over a click of noise."""
    parts = [gain(env(osc(freq * k, seconds, "sine"), 0.001, curve=3), 0.5 / (i + 1))
             for i, k in enumerate((1.0, 2.76, 5.4))]
    click = env(highpass(noise(0.01, seed), 3000), 0.0005)
    return gain(mix(*parts, gain(click, 0.6)), level)


def step(kind, seed):
    if kind == "sand":
        return normalize(env(band(noise(0.16, seed), 300, 2500), 0.01, curve=2), 0.6)
    if kind == "metal":
        return normalize(mix(clank(420 + seed * 13, 0.22, seed, 0.7),
                             env(lowpass(noise(0.08, seed + 1), 800), 0.002)), 0.6)
    return normalize(mix(env(lowpass(noise(0.09, seed), 1500, 2), 0.001, curve=3),
                         gain(env(osc(110, 0.06), 0.001), 0.6)), 0.6)


def groan(base, seconds, seed, growl=0.3):
    voice = osc(base, seconds, "saw", sweep_to=base * 0.8, vibrato=(5.0, 0.04))
    rough = lowpass(noise(seconds, seed), 300)
    v = [a * (1 + growl * b * 4) for a, b in zip(voice, rough)]
    # two formant bands give it a throat
    return normalize(env(mix(band(v, 250, 700), gain(band(v, 900, 1400), 0.5)), 0.15, hold=seconds * 0.4), 0.8)


def grunt(base, seconds, seed):
    v = osc(base, seconds, "saw", sweep_to=base * 0.6, vibrato=(9.0, 0.05))
    return normalize(env(band(mix(v, gain(noise(seconds, seed), 0.2)), 200, 1200), 0.01, curve=1.5), 0.8)


def radio(seed):
    return env(band(noise(0.12, seed), 1500, 4000), 0.002, curve=2)


def pad(chord, seconds, level=0.12):
    return mix(*[gain(env(lowpass(osc(note(n), seconds, "saw"), 1400), 0.2, hold=seconds * 0.5), level)
                 for n in chord])


def menu_music():
    bpm = 96
    beat = 60 / bpm
    bars = [("A2", ["A3", "C4", "E4"]), ("F2", ["F3", "A3", "C4"]), ("C3", ["C4", "E4", "G4"]),
            ("G2", ["G3", "B3", "D4"])]
    parts = []
    for b, (bass, chord) in enumerate(bars * 2):
        t0 = b * 4 * beat
        parts.append((t0, pad(chord, 4 * beat)))
        for k in range(4):
            parts.append((t0 + k * beat, gain(env(osc(note(bass), beat * 0.9, "triangle"), 0.005, curve=1.5), 0.35)))
        for k in range(8):
            n = chord[(k * 2 + b) % 3]
            f = note(n) * 2
            parts.append((t0 + k * beat / 2, gain(env(osc(f, beat * 0.45, "square"), 0.003, curve=2), 0.05)))
        # a soft kick and hat keep time
        for k in range(4):
            parts.append((t0 + k * beat, gain(env(osc(90, 0.15, "sine", sweep_to=45), 0.001, curve=2), 0.5)))
            parts.append((t0 + (k + 0.5) * beat, gain(env(highpass(noise(0.04, b * 8 + k), 6000), 0.001), 0.12)))
    length = 8 * 4 * beat
    out = mix(*parts)[:n_of(length)]
    out += [0.0] * (n_of(length) - len(out))
    return normalize(out, 0.7)


def ambient(kind):
    seconds = 8.0
    if kind == "sandstorm":
        base = lowpass(noise(seconds + 1, 101), 500, 2)
        gust = [0.6 + 0.4 * math.sin(2 * math.pi * i / RATE / (seconds + 1) * 2) for i in range(len(base))]
        hiss = gain(band(noise(seconds + 1, 102), 2000, 6000), 0.15)
        x = mix([a * g for a, g in zip(base, gust)], hiss)
    elif kind == "scifi":
        hum = mix(*[gain(osc(55 * k, seconds + 1, "sine"), 0.5 / k) for k in (1, 2, 3, 5)])
        vent = gain(lowpass(noise(seconds + 1, 201), 300), 0.6)
        beeps = seq([(1.5, 1320, 0.08), (1.65, 1760, 0.08), (5.2, 990, 0.1)], "sine", level=0.12)
        x = mix(hum, vent, beeps)
    else:  # zombie night street
        wind = gain(lowpass(noise(seconds + 1, 301), 350, 2), 0.8)
        crickets = []
        for c in range(int(seconds * 3)):
            t = c / 3 + (c % 2) * 0.07
            crickets.append((t, gain(env(osc(4200, 0.05, "sine"), 0.005), 0.08)))
        far_groan = (4.0, gain(lowpass(groan(70, 2.0, 302), 500), 0.25))
        x = mix(wind, *crickets, far_groan)
    return normalize(loop(x[:n_of(seconds + 1)], 1.0), 0.5)


def clips():
    c = {}
    # cues of the shared cue player
    c["click_1"] = normalize(env(osc(1600, 0.035, "square"), 0.001, curve=3), 0.5)
    c["click_2"] = normalize(env(osc(1250, 0.04, "triangle"), 0.001, curve=3), 0.5)
    sweep = band(noise(0.18, 1), 600, 3000)
    c["slide"] = normalize(env([v * math.sin(math.pi * i / len(sweep)) for i, v in enumerate(sweep)], 0.02), 0.5)
    c["back"] = normalize(seq([(0, note("E5")), (0.08, note("B4"), 0.16)], "triangle"), 0.6)
    c["start"] = normalize(seq([(0, note("C5")), (0.07, note("E5")), (0.14, note("G5")), (0.21, note("C6"), 0.3)]), 0.6)
    c["next_1"] = normalize(seq([(0, note("G5")), (0.08, note("D6"), 0.18)], "triangle"), 0.6)
    c["next_2"] = normalize(seq([(0, note("A5")), (0.08, note("E6"), 0.18)], "triangle"), 0.6)
    c["win"] = normalize(mix(seq([(0, note("C5")), (0.15, note("E5")), (0.3, note("G5")), (0.45, note("C6"), 0.25)],
                                 "square", level=0.3),
                             (0.7, pad(["C4", "E4", "G4", "C5"], 1.2, 0.25))), 0.7)
    c["lose"] = normalize(seq([(0, note("G4"), 0.3), (0.3, note("D#4"), 0.3), (0.6, note("D4"), 0.3),
                               (0.9, note("C#4"), 0.7)], "triangle", level=0.5), 0.6)
    c["error"] = normalize(seq([(0, 196.0, 0.12), (0.14, 156.0, 0.18)], "square", level=0.4), 0.5)
    c["unlock"] = normalize(mix(seq([(0, note("E6")), (0.05, note("G6")), (0.1, note("B6")), (0.15, note("E7"), 0.4)],
                                    "sine", level=0.5),
                                (0.15, gain(env(highpass(noise(0.4, 2), 5000), 0.01), 0.15))), 0.6)
    c["pause"] = normalize(seq([(0, note("A4"), 0.12), (0.12, note("E4"), 0.2)], "sine"), 0.5)
    c["hit"] = normalize(mix(env(lowpass(noise(0.2, 3), 600, 2), 0.002, curve=2),
                             gain(env(osc(80, 0.18, sweep_to=50), 0.002), 0.8)), 0.8)
    c["good_job_team"] = normalize(mix(radio(4), (0.15, seq([(0, note("G5")), (0.12, note("C6")), (0.24, note("E6"), 0.3)],
                                                           "square", level=0.3)), (0.75, radio(5))), 0.7)
    c["enemy_down_1"] = normalize(mix(radio(6), (0.1, seq([(0, 1200.0, 0.08), (0.1, 1500.0, 0.1)], "sine"))), 0.6)
    c["enemy_down_2"] = normalize(mix(gain(env(osc(70, 0.5, sweep_to=40), 0.002), 1.0),
                                      (0.05, seq([(0, note("D5"), 0.2)], "triangle", level=0.3))), 0.6)
    c["enemy_down_3"] = normalize(seq([(0, note("C6"), 0.15), (0.1, note("G6"), 0.3)], "sine"), 0.5)
    # the kits' sounds
    c["headshot"] = normalize(mix(clank(1800, 0.35, 7), env(lowpass(noise(0.1, 8), 1200), 0.001)), 0.8)
    c["zombie_headshot"] = normalize(mix(env(lowpass(noise(0.25, 9), 700, 2), 0.002, curve=1.5),
                                         gain(env(osc(60, 0.2), 0.002), 0.7)), 0.8)
    c["player_pain"] = grunt(180, 0.3, 10)
    c["player_die"] = grunt(160, 1.1, 11)
    c["medkit_pickup"] = normalize(seq([(0, note("C5")), (0.06, note("G5")), (0.12, note("C6"), 0.25)], "sine"), 0.6)
    c["medkit_full"] = normalize(seq([(0, note("C4"), 0.15)], "triangle"), 0.4)
    # the bomb objective
    c["bomb_plant"] = normalize(mix(clank(1000, 0.1, 31, 0.6), (0.2, seq([(0, 1760.0, 0.06), (0.15, 1760.0, 0.06)], "sine"))),
                                0.6)
    c["bomb_blast"] = normalize(mix(env(lowpass(noise(1.8, 32), 400, 2), 0.003, curve=2.5),
                                    gain(env(osc(55, 1.2, sweep_to=25), 0.002, curve=2), 1.2)), 0.95)
    # one shot per gun, by the gun's model name, and the reload
    c["fire_m9"] = gunshot(20, 0.01, 0.06, 0.12, 2500, 140)
    c["fire_mp5"] = gunshot(21, 0.008, 0.05, 0.08, 3000, 160, 0.6)
    c["fire_ak47"] = gunshot(22, 0.01, 0.08, 0.18, 1800, 100, 1.2)
    c["fire_m4a1"] = gunshot(23, 0.012, 0.07, 0.15, 2600, 120)
    c["fire_spas12"] = gunshot(24, 0.015, 0.14, 0.35, 1200, 70, 1.6)
    c["fire_m249"] = gunshot(25, 0.01, 0.07, 0.14, 2000, 95, 1.1)
    c["fire_awm"] = gunshot(26, 0.02, 0.12, 0.6, 1500, 60, 1.8)
    c["reload"] = normalize(mix(clank(900, 0.12, 27, 0.6), (0.45, clank(700, 0.15, 28)), (0.95, clank(1100, 0.1, 29, 0.7)),
                                (1.05, clank(800, 0.12, 30))), 0.6)
    # the trigger on an empty magazine: a dry metallic tick
    c["empty_click"] = normalize(mix(clank(2400, 0.05, 33, 0.5), env(highpass(noise(0.02, 34), 4000), 0.0005)), 0.45)
    # footsteps per mode's ground
    for i in (1, 2):
        c["step_sand_%d" % i] = step("sand", 40 + i)
        c["step_metal_%d" % i] = step("metal", 42 + i)
        c["step_street_%d" % i] = step("street", 44 + i)
    # enemies per mode
    c["soldier_fire"] = normalize(lowpass(gunshot(50, 0.01, 0.08, 0.2, 1500, 100), 1800), 0.5)
    c["soldier_alert"] = normalize(mix(radio(51), (0.1, grunt(140, 0.35, 52))), 0.6)
    c["trooper_fire"] = normalize(env(osc(1800, 0.25, "square", sweep_to=300), 0.002, curve=2), 0.5)
    c["trooper_alert"] = normalize(seq([(0, 660.0, 0.07), (0.09, 880.0, 0.07), (0.18, 550.0, 0.12)], "square"), 0.5)
    c["zombie_groan"] = groan(95, 1.6, 60)
    c["zombie_attack"] = normalize(mix(groan(130, 0.5, 61, 0.6), (0.15, env(lowpass(noise(0.15, 62), 2000), 0.002))), 0.8)
    # loops
    for kind in ("sandstorm", "scifi", "zombie"):
        c["ambient_" + kind] = ambient(kind)
    c["menu_music"] = menu_music()
    return c


def main(argv):
    check = "--check" in argv
    os.makedirs(AUDIO, exist_ok=True)
    wanted = {os.path.join(AUDIO, name + ".wav"): wav(x) for name, x in clips().items()}
    return outputs.sync(wanted, check, AUDIO, ".wav")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
