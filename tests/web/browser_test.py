#!/usr/bin/env python3
"""The web page in Debian's chromium, headless, WebGL 2 on SwiftShader, at a phone's size
(844x390 CSS pixels, device scale 3) with touch: menu, level selection and a mission by taps;
the move and look sticks by drags; a hidden page and a phone held upright pause the game; the
autoplay bot wins a mission in the page; the save survives a reload; a second visit starts with
the server gone (service worker). With --bench: frame times on a full wave at 1280x720 and at the
phone's size, the time to the first frame and to the main menu, and the first visit's download.

  browser_test.py BUILD_WEB [--bench] [--shots DIR]
"""
import argparse
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "desktop"))
import cdp  # noqa: E402
from check_screenshots import read_png  # noqa: E402

sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from collector import Running  # noqa: E402

PHONE = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True}
failures = []


def check(ok, name, detail=""):
    print(("ok - " if ok else "FAIL - ") + name + ("" if ok else ": " + detail), flush=True)
    if not ok:
        failures.append(name)
    return ok


class Server:
    def __init__(self, root, settings=None):
        env = dict(os.environ, WS_SERVE_QUIET="1")
        extra = ["--settings", settings] if settings else []
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "..", "..", "scripts", "web", "serve.py"),
                                      root, "--port", "0"] + extra, stdout=subprocess.PIPE, env=env, text=True)
        line = self.proc.stdout.readline()
        m = re.search(r":(\d+)/", line)
        if not m:
            raise RuntimeError("the server did not start: " + line)
        self.url = "http://127.0.0.1:%s/" % m.group(1)

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


class Game:
    """One page of the game and what the test does to it."""

    def __init__(self, browser, shots):
        self.p = browser.new_page()
        self.shots = shots
        self.downloaded = 0
        self.requests = {}

    def phone(self, width=844, height=390):
        self.p.send("Emulation.setDeviceMetricsOverride", dict(PHONE, width=width, height=height))
        self.p.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def open(self, url):
        self.p.console.clear()
        self.started = time.time()
        self.p.send("Page.navigate", {"url": url})

    def js(self, expr):
        return self.p.eval("(() => { try { return %s; } catch (e) { return null; } })()" % expr)

    def running(self, timeout=60):
        return self.p.wait(lambda: self.js("window.wavestrike && wavestrike.running()"), timeout)

    def locate(self, path, timeout=20):
        return self.p.wait(lambda: self.js("wavestrike.locate(%s)" % json.dumps(path)), timeout)

    def probe(self):
        return self.js("wavestrike.probe()") or {}

    def touch(self, kind, points):
        self.p.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": [
            {"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1} for i, (x, y) in points]})

    def tap(self, path, timeout=20):
        r = self.locate(path, timeout)
        if not r:
            return False
        x, y = r["x"] + r["w"] / 2, r["y"] + r["h"] / 2
        self.touch("touchStart", [(0, (x, y))])
        time.sleep(0.15)
        self.touch("touchEnd", [])
        time.sleep(0.2)
        return True

    def drag(self, start, delta, hold=1.0, finger=0):
        """A finger down at `start`, moved by `delta` in a few steps and held there; what the game
        reads while it is held."""
        x, y = start
        self.touch("touchStart", [(finger, (x, y))])
        for i in range(1, 6):
            time.sleep(0.03)
            self.touch("touchMove", [(finger, (x + delta[0] * i / 5, y + delta[1] * i / 5))])
        time.sleep(hold / 2)
        held = self.probe()
        time.sleep(hold / 2)
        self.touch("touchEnd", [])
        return held

    def shot(self, name):
        return self.p.screenshot(os.path.join(self.shots, name))

    def line(self, needle, timeout):
        return self.p.wait_line(needle, timeout)


def text_pixels(game, rect):
    """The share of a rectangle's pixels that are near white (text), from a screenshot of it."""
    clip = {"x": rect["x"], "y": rect["y"], "width": rect["w"], "height": rect["h"], "scale": 1}
    import base64
    data = game.p.send("Page.captureScreenshot", {"format": "png", "clip": clip})["data"]
    path = os.path.join(game.shots, "clip.png")
    with open(path, "wb") as f:
        f.write(base64.b64decode(data))
    rows = read_png(path)
    px = [c for row in rows for c in row]
    white = sum(1 for c in px if min(c) > 200)
    return white / max(1, len(px)), len(set(px))


def hide(g):
    """The page hidden (another tab, another app): a lost focus for the game."""
    g.js("(Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true}),"
         " document.dispatchEvent(new Event('visibilitychange')), true)")


def show(g):
    g.js("(Object.defineProperty(document, 'visibilityState', {value: 'visible', configurable: true}),"
         " document.dispatchEvent(new Event('visibilitychange')), true)")


def accept_privacy(g, timeout):
    """The privacy panel, where it asks: usage statistics on (they are off until the player says
    so), then Accept."""
    if not g.locate("Canvas/PrivacyPanel/AcceptButton", timeout):
        return
    g.tap("Canvas/PrivacyPanel/StatisticsButton")
    g.tap("Canvas/PrivacyPanel/AcceptButton")


def play(browser, server, shots):
    g = Game(browser, shots)
    g.phone()
    g.open(server.url + "?transcript")
    check(bool(g.running(90)), "the page starts the game", "\n".join(g.p.console[-20:]))
    # A first visit goes straight to level 1, whose tutorial shows how to play; the main menu
    # comes on the next visit.
    first = g.p.wait(lambda: g.probe().get("camera") and g.locate("MoveStick", 0.1), 60)
    check(bool(first), "a first visit lands in level 1", "\n".join(g.p.console[-10:]))
    # The save reaches the browser's storage within a second or two.
    g.p.wait(lambda: g.js("wavestrike.prefInt('FirstRunDone')") == 1, 15)
    time.sleep(3)
    g.open(server.url + "?transcript")
    check(bool(g.running(90)), "the next visit starts the game", "\n".join(g.p.console[-20:]))
    # A save that never answered asks about privacy first: usage statistics on, then accept.
    accept_privacy(g, 30)
    play_button = g.locate("Canvas/MainPanel/PlayButton", 30)
    check(bool(play_button), "the main menu shows its PLAY button")
    time.sleep(0.5)
    g.shot("menu.png")
    if play_button:
        share, colours = text_pixels(g, play_button)
        check(0.02 < share < 0.5 and colours > 8, "PLAY's text is drawn on its button",
              "%.3f of the button is text-white, %d colours" % (share, colours))

    check(g.tap("Canvas/MainPanel/PlayButton"), "a tap on PLAY")
    check(bool(g.locate("Canvas/LevelMap/StartButton", 30)), "the tap reaches level selection")
    g.shot("levels.png")
    g.tap("Canvas/LevelMap/StartButton")
    in_mission = g.p.wait(lambda: g.probe().get("camera") and g.locate("MoveStick", 0.1), 60)
    check(bool(in_mission), "a tap on START begins a mission with the touch controls",
          "\n".join(g.p.console[-10:]))
    if not in_mission:
        return g
    # The mission opens on its objective: START on it begins the fight.
    if g.locate("StartButton", 10):
        time.sleep(0.5)
        g.tap("StartButton")
    # ... then how to play, on a first mission.
    if g.locate("Canvas/HUD/Tutorial/GotItButton", 10):
        time.sleep(0.5)
        g.tap("Canvas/HUD/Tutorial/GotItButton")
    check(bool(g.locate("MoveStick", 10)), "the touch controls show in the mission")
    time.sleep(1)
    g.shot("mission.png")

    stick = g.locate("MoveStick")
    if not stick:
        return g
    before = g.probe()
    centre = (stick["x"] + stick["w"] / 2, stick["y"] + stick["h"] / 2)
    held = g.drag(centre, (0, -stick["h"] * 0.45), hold=1.5)
    after = g.probe()
    moved = math.dist(before["body"], after["body"])
    check(moved > 0.5, "a drag on the move stick moves the player",
          "moved %.2f m; the stick read %s while held" % (moved, held.get("move")))

    look = g.locate("LookStick")
    before = g.probe()
    start = (look["x"] + look["w"] / 2, look["y"] + look["h"] / 2)
    held = g.drag(start, (look["w"] * 0.4, 0), hold=1.0)
    after = g.probe()
    f0, f1 = before["forward"], after["forward"]
    turn = math.degrees(math.acos(max(-1, min(1, sum(a * b for a, b in zip(f0, f1)) /
                                               (math.hypot(*f0) * math.hypot(*f1) or 1)))))
    check(turn > 5, "a drag on the look stick turns the camera",
          "turned %.1f degrees; the stick read %s while held" % (turn, held.get("look")))

    # A hidden page is a lost focus: the mission pauses.
    was = g.probe()
    hide(g)
    # The pause comes with the next frame, which a loaded machine's SwiftShader may take a while to draw.
    g.p.wait(lambda: g.probe().get("timeScale") == 0, 5)
    paused = g.probe().get("timeScale")
    show(g)
    check(paused == 0, "a hidden page pauses the mission", "time scale %s; before: %s" % (paused, was))
    time.sleep(0.5)
    g.shot("paused.png")
    # The pause shows an interstitial test ad: its close button is there for a finger once the ad
    # may be closed.
    if g.p.wait(lambda: g.probe().get("fullScreenAd"), 5):
        g.shot("ad.png")
        k = g.js("document.getElementById('canvas').clientWidth / document.getElementById('canvas').width")
        closed = False
        for _ in range(20):
            x, y, w, h = g.probe()["adClose"]
            g.touch("touchStart", [(0, ((x + w / 2) * k, (y + h / 2) * k))])
            time.sleep(0.1)
            g.touch("touchEnd", [])
            time.sleep(0.9)
            if not g.probe().get("fullScreenAd"):
                closed = True
                break
        check(closed, "a tap on the test ad's close button closes it")

    # Upright: the rotate picture, the game waits.
    g.phone(390, 844)
    shown = g.p.wait(lambda: g.js("document.getElementById('rotate').classList.contains('shown')"), 5)
    check(bool(shown), "a phone held upright shows the rotate picture")
    g.shot("rotate.png")
    g.phone()
    gone = g.p.wait(lambda: not g.js("document.getElementById('rotate').classList.contains('shown')"), 5)
    check(bool(gone), "turned sideways again the picture goes")
    return g


def autoplay(browser, server, shots):
    g = Game(browser, shots)
    # The bot aims by feedback at the real clock: on SwiftShader (the CPU drawing every pixel) a
    # phone-sized canvas runs at a few frames a second, too few for it to aim. A small window
    # plays at its pace.
    g.p.send("Emulation.setDeviceMetricsOverride", {"width": 640, "height": 360, "deviceScaleFactor": 1,
                                                      "mobile": True})
    g.open(server.url + "?autoplay&missions=1&transcript")
    g.running(90)
    done = g.line("show Canvas/LevelCompleteDG", 150)
    check(bool(done), "the bot wins a mission in the page: its completion panel shows",
          "\n".join(g.p.console[-15:]))
    time.sleep(1)
    g.shot("complete.png")
    closed = g.p.wait(lambda: g.js("wavestrike.closed()"), 60)
    check(bool(closed), "the run ends on the page's closing screen")
    saved = g.p.wait(lambda: g.js("!wavestrike.saving() && wavestrike.saves() > 0"), 15)
    check(bool(saved), "the save is written to the browser's storage")
    g.shot("closed.png")
    cash = g.js("wavestrike.prefInt('Cash')")
    level = g.js("wavestrike.prefInt('UnlockedLevel_SandStorm')")
    check(bool(cash) and bool(level) and level >= 1, "the win paid and unlocked the next level",
          "cash %s, unlocked %s" % (cash, level))

    g.open(server.url)
    g.running(90)
    # The store opens once the browser's storage has been read back: give it that moment.
    g.p.wait(lambda: g.js("wavestrike.prefInt('Cash')") == cash, 15)
    cash2 = g.js("wavestrike.prefInt('Cash')")
    level2 = g.js("wavestrike.prefInt('UnlockedLevel_SandStorm')")
    check(cash2 == cash and level2 == level, "a reload keeps the cash and the unlocked levels",
          "before %s/%s, after %s/%s" % (cash, level, cash2, level2))
    return g


EVENT = re.compile(r"^t=[0-9.]+ event (\S+)$")


def events_arrive(g, collector, before):
    """Plays the page to the level map and hides it (the stores flush and the waiting events go at
    once); waits until the events the page stored have reached the collector, each once and in
    order. The page's own events are the last session to arrive: a closed page's left-overs come
    first, under their own session."""
    accept_privacy(g, 10)
    g.tap("Canvas/MainPanel/PlayButton", 30)
    g.tap("Canvas/LevelMap/StartButton", 30)
    g.p.wait(lambda: g.locate("MoveStick", 0.1) or g.locate("StartButton", 0.1), 60)
    hide(g)
    state = {}

    def arrived():
        names = [m.group(1) for m in (EVENT.match(line) for line in g.p.console) if m]
        new = [r for r in collector.records() if r["id"] not in before]
        mine = [r for r in new if r["session"] == new[-1]["session"]] if new else []
        state.update(names=names, mine=[r["name"] for r in mine], session=mine[0]["session"] if mine else None)
        return bool(names) and state["mine"] == names

    ok = g.p.wait(arrived, 30)
    return ok, state


def delivery(browser, server, collector, shots):
    """The page sends its events to the collector of its settings.json: the first request answered
    503, the events still arrive, each once, in the order the page stored them."""
    before = {r["id"] for r in collector.records()}
    answers = collector.stats()["answers"]
    collector.http("/control", {"mode": "503", "count": 1})
    g = Game(browser, shots)
    g.phone()
    g.open(server.url + "?transcript")
    check(bool(g.running(90)), "the page starts with its settings.json", "\n".join(g.p.console[-20:]))
    ok, state = events_arrive(g, collector, before)
    check(ok, "the page's events reach the collector once each, in order",
          "the page stored %s; the collector has %s" % (state.get("names"), state.get("mine")))
    stats = collector.stats()
    # A page closed just after an answer sends that batch again at the next visit (its save had
    # not yet been written back): the collector keeps it once. This page sends each event once.
    mine_twice = stats["duplicates_by_session"].get(state.get("session"), 0)
    check(mine_twice == 0 and stats["conflicts"] == 0, "the page sent none of its events twice, and no id was "
          "given to two events", json.dumps(stats))
    failed = stats["answers"].get("503", 0) - answers.get("503", 0)
    check(failed == 1 and stats["preflights"] >= 1, "the request answered 503 was sent again and arrived",
          json.dumps(stats))
    print("delivery: this page's %d events arrived; the collector over the whole test so far: %s"
          % (len(state.get("mine") or []), json.dumps(stats)), flush=True)
    return g


def closed_before_saved(browser, server, collector, shots):
    """A tab closed while its save is still on its way to the browser's storage: the next visit
    reads the save as it was before. No event.id the closed tab sent may be given again to another
    event (the collector, keeping each id once, would drop that one), and the next page's events
    arrive, each once."""
    g = Game(browser, shots)
    g.phone()
    g.open(server.url + "?transcript")
    check(bool(g.running(90)), "a page with slow storage starts", "\n".join(g.p.console[-20:]))
    # Storage that takes its time: each write back of the save starts 3 s late.
    g.js("(window.realSyncfs = FS.syncfs, FS.syncfs = (populate, done) => "
         "setTimeout(() => realSyncfs(populate, done), 3000), true)")
    ok, state = events_arrive(g, collector, {r["id"] for r in collector.records()})
    check(ok, "with slow storage the page's events reach the collector",
          "the page stored %s; the collector has %s" % (state.get("names"), state.get("mine")))
    g.p.close()  # at once: the save holding what was sent may not be in the browser's storage yet
    conflicts = collector.stats()["conflicts"]
    g = Game(browser, shots)
    g.phone()
    g.open(server.url + "?transcript")
    check(bool(g.running(90)), "the next visit starts", "\n".join(g.p.console[-20:]))
    ok, state = events_arrive(g, collector, {r["id"] for r in collector.records()})
    stats = collector.stats()
    check(ok and stats["conflicts"] == conflicts, "after a tab closed before its save was kept, the next "
          "page's events arrive once each, under ids of their own",
          "the page stored %s; the collector has %s; %s" % (state.get("names"), state.get("mine"), json.dumps(stats)))
    return g


def without_settings(browser, server, collector, settings, shots):
    """A settings.json the game cannot use (here the site answers with a web page for it) or none
    at all: the page still plays, sends nothing, and says why a bad file was not used."""
    with open(settings) as f:
        good = f.read()
    try:
        for case, text in (("bad", "<!doctype html><title>Not here</title>"), ("missing", None)):
            if text is None:
                os.remove(settings)
            else:
                with open(settings, "w") as f:
                    f.write(text)
            sessions = {r["session"] for r in collector.records()}
            g = Game(browser, shots)
            g.phone()
            g.open(server.url + "?transcript")
            check(bool(g.running(90)), "with a %s settings.json the game starts" % case,
                  "\n".join(g.p.console[-20:]))
            # The page closed before may have had a batch on its way until it was gone; it is gone
            # once this one runs (it holds the save's lock): from now on no request may come.
            requests = collector.stats()["requests"]
            problem = g.js("wavestrike.settingsProblem()")
            shown = g.js("getComputedStyle(document.getElementById('notice')).display") == "block"
            note = g.js("document.getElementById('notice').textContent") or ""
            g.shot("settings-%s.png" % case)
            accept_privacy(g, 10)
            g.tap("Canvas/MainPanel/PlayButton", 30)
            check(bool(g.locate("Canvas/LevelMap/StartButton", 30)),
                  "with a %s settings.json the game plays (a tap reaches level selection)" % case)
            if case == "bad":
                check(bool(problem) and "not a JSON object" in problem and shown and "settings.json" in note,
                      "a bad settings.json is named on the page with its reason",
                      "problem %r, notice %r shown %s" % (problem, note, shown))
            else:
                check(not problem and not shown and any("no settings.json (HTTP 404)" in l for l in g.p.console),
                      "a missing settings.json is said in the console only", "problem %r, notice %r" % (problem, note))
            # Hidden: the stores flush, and a batch of the page's events would go at once, once
            # the save holding it is kept: the page has had its chance when two write backs of the
            # save have ended since.
            stored = g.p.wait(lambda: any(EVENT.match(l) for l in g.p.console), 30)
            hide(g)
            saves = g.js("wavestrike.saves()")
            flushed = stored and g.p.wait(lambda: g.js("wavestrike.saves()") >= saves + 2 and
                                          not g.js("wavestrike.saving()"), 30)
            show(g)
            new = [r["name"] for r in collector.records() if r["session"] not in sessions]
            sent = collector.stats()["requests"] - requests
            check(bool(flushed) and not new and sent == 0, "with a %s settings.json nothing is sent" % case,
                  "events stored and saved: %s; %d requests came, with this page's %s" % (bool(flushed), sent, new))
            g.p.close()
    finally:
        with open(settings, "w") as f:
            f.write(good)


def two_tabs(browser, server, shots):
    """A second tab of the page does not start a second game over the same save: it says the game
    is open elsewhere, and starts once the first tab is closed."""
    first = Game(browser, shots)
    first.phone()
    first.open(server.url)
    first.running(90)
    second = Game(browser, shots)
    second.phone()
    second.open(server.url)
    waits = second.p.wait(lambda: second.js("wavestrike.waitingForOtherTab()"), 30)
    time.sleep(2)
    check(bool(waits) and not second.js("wavestrike.running()") and
          second.js("document.getElementById('elsewhere').classList.contains('shown')"),
          "a second tab says the game is open in another tab and does not start",
          "\n".join(second.p.console[-10:]))
    second.shot("second-tab.png")
    first.p.close()
    check(bool(second.running(90)) and not second.js("wavestrike.waitingForOtherTab()"),
          "closing the first tab starts the game in the second", "\n".join(second.p.console[-10:]))
    return second


def offline(browser, server, shots):
    server.stop()
    g = Game(browser, shots)
    g.phone()
    g.open(server.url)
    ok = g.running(60) and g.locate("Canvas/MainPanel/PlayButton", 30)
    check(bool(ok), "with the server gone a second visit still starts (service worker)",
          "\n".join(g.p.console[-10:]))
    g.shot("offline.png")


def bench(browser, server, shots):
    results = {}
    for name, metrics in (("1280x720", {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False}),
                          ("phone 844x390 at 3x (canvas at 2x)", PHONE)):
        g = Game(browser, shots)
        g.p.send("Emulation.setDeviceMetricsOverride", metrics)
        g.open(server.url + "?bench-frames=600&scenario=desktop_wave.scn")
        g.line("bench interval:", 240)
        lines = [l for l in g.p.console if l.startswith("bench")]
        line = " / ".join(lines)
        print("bench %s: %s" % (name, line), flush=True)
        results[name] = line
        g.shot("bench-%s.png" % name.split()[0])
    return results


def first_visit(browser, server):
    """Bytes a first visit downloads (compressed, the service worker's copies included) and the
    time to the first frame and to the main menu."""
    g = Game(browser, "")
    g.phone()
    g.open(server.url)
    g.running(90)
    menu = g.locate("Canvas/MainPanel/PlayButton", 60) or g.locate("Canvas/PrivacyPanel/AcceptButton", 1)
    menu_s = time.time() - g.started
    started_ms = g.js("wavestrike.startedAt()")
    time.sleep(3)  # the service worker's install finishes
    g.p.pump()
    total = sum(g.p.downloaded.values())
    sizes = g.p.downloaded
    return {"download_bytes": total, "requests": len(sizes), "menu_s": menu_s,
            "first_frame_ms": started_ms, "menu_shown": bool(menu)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--bench", action="store_true")
    ap.add_argument("--shots", default=None)
    args = ap.parse_args()
    shots = args.shots or os.path.join(args.build, ".test")
    os.makedirs(shots, exist_ok=True)
    if not cdp.chromium_path():
        print("web test: chromium is not installed (scripts/install-deps.sh installs it)")
        return 1
    folder = tempfile.mkdtemp(prefix="ws-web-test-")
    settings = os.path.join(folder, "settings.json")
    # The benchmark's page sends nothing; the test's page delivers to a collector of its own.
    server = Server(args.build, None if args.bench else settings)
    collector = None
    if not args.bench:
        collector = Running(folder, origins=[server.url.rstrip("/")])
        with open(settings, "w") as f:
            json.dump({"analytics": {"endpoint": collector.base + "/v1/logs", "batch_interval_s": 1,
                                     "max_backoff_s": 2}}, f)
    browser = cdp.Browser()
    try:
        if args.bench:
            visit = first_visit(browser, server)
            print("first visit: %(download_bytes)d bytes in %(requests)d requests; first frame at "
                  "%(first_frame_ms)s ms; main menu after %(menu_s).2f s" % visit, flush=True)
            bench(browser, server, shots)
            return 0
        # A page left open keeps writing its own save back to the browser's storage, over the
        # next page's: each part closes its page before the next one starts.
        play(browser, server, shots).p.close()
        autoplay(browser, server, shots).p.close()
        delivery(browser, server, collector, shots).p.close()
        closed_before_saved(browser, server, collector, shots).p.close()
        without_settings(browser, server, collector, settings, shots)
        two_tabs(browser, server, shots).p.close()
        offline(browser, server, shots)
    finally:
        browser.close()
        try:
            server.stop()
        except Exception:
            pass
        if collector:
            collector.stop()
        shutil.rmtree(folder, ignore_errors=True)
    print("web: %d failed; screenshots in %s" % (len(failures), shots))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
