#!/usr/bin/env python3
"""The kill test: runs the soak (wavestrike --autoplay --soak --soak-journal) on one data folder,
kills it with SIGKILL at a random moment, checks the stores, starts it again on the same folder,
KILLS times over. After each kill:

- both stores (prefs.db, analytics.db) open and pass PRAGMA integrity_check;
- every preference write the game reported as done is held: the soak's journal writes
  `stored KEY=VALUE` after each frame for every key that changed, once the write has returned;
  the store must hold the last value journaled, or a value the frame the kill cut short wrote.
  For the keys the game only raises (unlocked levels, owned guns and skins) a lower value is a
  lost write; for the others (cash, the selected level, ...) the killed frame may have written
  any value, so another value is counted, not called lost;
- every analytics event the game reported as done is held: an `event NAME` line is written once
  the event's commit is done (docs/ads-and-analytics.md), so the events added to the store in
  that run must begin with the run's event lines, in order;
- the run was ended by the kill (a run that stops by itself, e.g. because a store does not
  open, fails the test).

  scripts/killtest.py BIN WORK_DIR KILLS [SEED]    (WORK_DIR is emptied first)
  scripts/killtest.py --self-test                  (the write classification's own cases)

Prints the figures (kills, corruptions, lost writes) and exits 1 when any check failed.
Standard library only.
"""
import os
import pathlib
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

MAX_RUN = 4.0  # seconds of real time a run may last before its kill
ADS = str(pathlib.Path(__file__).resolve().parent / "soak-ads.json")


def integrity(path):
    if not path.exists():
        return "ok"
    try:
        con = sqlite3.connect(path.as_uri(), uri=True, timeout=5)
        try:
            rows = [r[0] for r in con.execute("PRAGMA integrity_check")]
        finally:
            con.close()
    except sqlite3.Error as e:
        return f"does not open: {e}"
    return "ok" if rows == ["ok"] else "; ".join(rows[:3])


def prefs_values(path):
    if not path.exists():
        return {}
    con = sqlite3.connect(path.as_uri(), uri=True, timeout=5)
    try:
        return {k: v for k, v in con.execute("SELECT key, value FROM prefs")}
    finally:
        con.close()


def events_after(path, seq):
    if not path.exists():
        return []
    con = sqlite3.connect(path.as_uri(), uri=True, timeout=5)
    try:
        return [n for (n,) in con.execute("SELECT name FROM events WHERE seq > ? ORDER BY seq", (seq,))]
    finally:
        con.close()


def max_seq(path):
    if not path.exists():
        return 0
    con = sqlite3.connect(path.as_uri(), uri=True, timeout=5)
    try:
        r = con.execute("SELECT max(seq) FROM events").fetchone()
        return r[0] or 0
    except sqlite3.Error:
        return 0  # the integrity check reports a store that cannot be read
    finally:
        con.close()


def read_transcript(path):
    """Complete lines only: a line the kill cut short has no newline."""
    try:
        data = path.read_bytes().decode("utf-8", "replace")
    except FileNotFoundError:
        return []
    lines = data.split("\n")
    return lines[:-1]  # the part after the last newline is cut short (or empty)


def same_value(stored, journaled):
    try:
        return abs(float(stored) - float(journaled)) < 1e-4
    except (TypeError, ValueError):
        return str(stored) == str(journaled)


# Keys the game only ever raises (levels unlocked, guns and skins owned): a value below the last
# one journaled is a lost write, whatever the killed frame did.
RISING = re.compile(r"^(UnlockedLevel_.*|Gun[0-9]+|Gun[0-9]+gunSkin[0-9]+)$")


def classify(held, journal):
    """Per journaled key: "ok" (the store holds the last value journaled), "lost" or "other".
    For a key the game only raises, a lower value (or no row) is lost and a higher one is a
    write of the frame the kill cut short. Any other key (cash, the selected level, ...) may
    take any value in that frame, an older one too, so a value other than the last journaled is
    only counted ("other"), never called lost. A value taken is added to the journal."""
    out = []
    for k, hist in journal.items():
        s = held.get(k, 0)  # a missing key reads 0
        if same_value(s, hist[-1]):
            out.append((k, "ok"))
            continue
        if RISING.match(k):
            try:
                lower = float(s) < float(hist[-1])
            except (TypeError, ValueError):
                lower = True
            if lower or k not in held:
                out.append((k, "lost"))
                continue
        out.append((k, "other"))
        hist.append(str(s))
    return out


def self_test():
    journal = {"Gun3": ["0", "1"], "UnlockedLevel_Zombie": ["3", "4"], "Cash": ["0", "500", "1500"],
               "Sensitivity": ["2"], "UnlockedLevel_Scifi": ["2"]}
    got = dict(classify({"Gun3": 1, "UnlockedLevel_Zombie": 3, "Cash": 500, "Sensitivity": 2.0,
                         "UnlockedLevel_Scifi": 3}, journal))
    assert got == {"Gun3": "ok", "UnlockedLevel_Zombie": "lost", "Cash": "other", "Sensitivity": "ok",
                   "UnlockedLevel_Scifi": "other"}, got
    got = dict(classify({}, {"Gun1": ["1"], "SelectedLevel": ["4"]}))
    assert got == {"Gun1": "lost", "SelectedLevel": "other"}, got
    print("killtest: self-test passed")
    return 0


def main(argv):
    if argv == ["--self-test"]:
        return self_test()
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    # The stores are opened by file URI, which needs an absolute path (make passes a relative one).
    binary, work, kills = argv[0], pathlib.Path(argv[1]).resolve(), int(argv[2])
    rng = random.Random(int(argv[3]) if len(argv) == 4 else 1)
    data = work / "data"
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    prefs, analytics = data / "prefs.db", data / "analytics.db"
    journal = {}  # key -> list of values journaled, oldest first
    corruptions = lost_prefs = lost_events = ahead = early = 0
    events_checked = writes_checked = 0
    problems = []
    for i in range(kills):
        seq0 = max_seq(analytics)
        transcript = work / f"run-{i % 2}.txt"
        proc = subprocess.Popen([binary, "--headless", "--autoplay", "--soak", "--soak-journal", "--hours", "10000",
                                 "--seed", str(i + 1), "--ads-config", ADS, "--data-dir", str(data),
                                 "--transcript", str(transcript)],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        time.sleep(rng.uniform(0.05, MAX_RUN))
        proc.send_signal(signal.SIGKILL)
        _, err = proc.communicate()
        if proc.returncode != -signal.SIGKILL:
            early += 1
            problems.append(f"run {i}: ended by itself with {proc.returncode}: {err.decode(errors='replace')[-300:]}")
        for name, path in (("prefs", prefs), ("analytics", analytics)):
            verdict = integrity(path)
            if verdict != "ok":
                corruptions += 1
                problems.append(f"run {i}: {name} store: {verdict}")
        lines = read_transcript(transcript)
        # Preferences: the journal of this run, then the store.
        for line in lines:
            parts = line.split(" ", 2)
            if len(parts) == 3 and parts[1] == "stored" and "=" in parts[2]:
                k, v = parts[2].split("=", 1)
                hist = journal.setdefault(k, [])
                if not hist or not same_value(hist[-1], v):
                    hist.append(v)
        for k, verdict in classify(prefs_values(prefs), journal):
            writes_checked += 1
            if verdict == "lost":
                lost_prefs += 1
                problems.append(f"run {i}: {k} holds an older value than the journal's {journal[k][-1]}")
            elif verdict == "other":
                ahead += 1
        # Events: every complete line is a stored event.
        sent = [p[2] for p in (l.split(" ", 2) for l in lines) if len(p) == 3 and p[1] == "event"]
        stored = events_after(analytics, seq0)
        events_checked += len(sent)
        if stored[:len(sent)] != sent:
            missing = len(sent) - sum(1 for a, b in zip(stored, sent) if a == b)
            lost_events += max(missing, 1)
            problems.append(f"run {i}: {len(sent)} events sent, the store holds {len(stored)} from that run, "
                            "not in the same order")
    print(f"killtest: kills {kills}, corruptions {corruptions}, lost preference writes {lost_prefs} "
          f"(of {writes_checked} key checks; {ahead} other values, written in the killed frame or lost), lost events {lost_events} "
          f"(of {events_checked} reported), runs that ended by themselves {early}")
    for p in problems[:20]:
        print("killtest: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
