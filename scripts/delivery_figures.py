#!/usr/bin/env python3
"""Delivery figures: the game (headless) sends its analytics events to the local collector
(scripts/collector.py) through injected failures (5xx, dropped connections, a 429 with
Retry-After, a stall, a 400), is killed (SIGKILL) while a batch is on its way and started again,
then fills its store offline past a small cap and sends the rest once the collector is back.
Prints what was logged, sent, tried again, dropped as bad and by the cap, and what the collector
received twice and stored twice.

  delivery_figures.py BINARY WORK_DIR [--events N]
"""
import argparse
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from collector import Running  # noqa: E402
# The failures of the first run, in order: each holds for its count.
PLAN = [{"mode": "503", "count": 3}, {"mode": "drop", "count": 2}, {"mode": "400", "count": 1},
        {"mode": "500", "count": 2}, {"mode": "429", "count": 1, "retry_after": 1},
        {"mode": "stall", "seconds": 3, "count": 1}, {"mode": "503", "count": 2}]
FAST = {"batch_interval_s": 0.2, "max_backoff_s": 1, "timeout_s": 1}


class Game:
    """One headless run of the game on the work folder's data folder, playing `scenario`."""

    def __init__(self, binary, work, name, scenario, endpoint, settings):
        scn = os.path.join(work, name + ".scn")
        with open(scn, "w") as f:
            f.write(scenario)
        conf = os.path.join(work, name + ".json")
        with open(conf, "w") as f:
            json.dump({"analytics": settings}, f)
        self.transcript = os.path.join(work, name + ".txt")
        self.t0 = time.time()
        self.proc = subprocess.Popen([binary, "--headless", "--scenario", scn, "--data-dir",
                                      os.path.join(work, "data"), "--settings", conf, "--analytics-endpoint",
                                      endpoint, "--transcript", self.transcript],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def finish(self, kill=False):
        """(exit code, the transcript's Analytics lines, seconds)."""
        if kill:
            self.proc.send_signal(signal.SIGKILL)
        rc = self.proc.wait(300)
        with open(self.transcript) as f:
            lines = [line.rstrip("\n") for line in f if "Analytics:" in line]
        return rc, lines, time.time() - self.t0


def count(lines, pattern):
    return sum(int(m.group(1)) for line in lines for m in [re.search(pattern, line)] if m)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("work")
    ap.add_argument("--events", type=int, default=3000)
    a = ap.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    problems = []

    # 1. Through the failures of PLAN.
    c = Running(a.work)
    port = c.port
    endpoint = "http://127.0.0.1:%d/v1/logs" % port
    c.http("/control", PLAN)
    rc1, lines1, s1 = Game(a.binary, a.work, "failures", "analytics-log Probe %d\nanalytics-deliver 120\n" % a.events,
                           endpoint, FAST).finish()
    st1 = c.stats()

    # 2. Killed (SIGKILL) while a batch waits for its answer; 3. started again, it sends the rest.
    end = time.time() + 10
    while c.stats()["in_flight"] and time.time() < end:  # run 1's stalled answer, given up on
        time.sleep(0.05)
    c.http("/control", {"mode": "stall", "seconds": 60, "count": 1})
    killed = Game(a.binary, a.work, "killed", "analytics-log Killed %d\nanalytics-deliver 120\n" % a.events,
                  endpoint, FAST)
    db = os.path.join(a.work, "data", "analytics.db")

    def kept():
        try:
            with sqlite3.connect(db, timeout=5) as con:
                return con.execute("SELECT count(*) FROM events WHERE name = 'Killed'").fetchone()[0]
        except sqlite3.Error:
            return 0

    # The kill comes once every event is stored, the first batch still waiting for its answer.
    end = time.time() + 60
    while (c.stats()["in_flight"] == 0 or kept() < a.events) and time.time() < end and killed.proc.poll() is None:
        time.sleep(0.02)
    in_flight = c.stats()["in_flight"]
    rc2, lines2, s2 = killed.finish(kill=True)
    at_kill = kept()
    if in_flight == 0 or at_kill != a.events:
        problems.append("the kill did not come with a batch on its way and every event stored (%d in flight, %d "
                        "stored)" % (in_flight, at_kill))
    rc3, lines3, s3 = Game(a.binary, a.work, "restarted", "analytics-deliver 120\n", endpoint, FAST).finish()
    st3 = c.stats()
    c.stop()

    # 4. Offline, past a cap of 0.1 MB: the oldest go. 5. Back online: the rest arrive.
    name = "Offline_" + "x" * 80
    capped_settings = dict(FAST, store_cap_mb=0.1)
    rc4, lines4, s4 = Game(a.binary, a.work, "offline", "analytics-log %s %d\nanalytics-deliver 3\n" % (name, a.events),
                           endpoint, capped_settings).finish()
    c = Running(a.work, port)
    rc5, lines5, s5 = Game(a.binary, a.work, "online", "analytics-deliver 60\n", endpoint, capped_settings).finish()
    st5 = c.stats()
    c.stop()

    with open(c.store) as f:
        stored = [json.loads(line) for line in f if line.strip()]
    ids = [r["id"] for r in stored]
    by_name = {}
    for r in stored:
        by_name[r["name"]] = by_name.get(r["name"], 0) + 1
    every = lines1 + lines2 + lines3 + lines4 + lines5
    capped = count(every, r"the (\d+) oldest events were dropped")
    bad = count(lines1, r"refused a batch of (\d+) events as bad")
    # The game's own count: libcurl tries a dropped connection it had reused once more by itself.
    failed_tries = count(every, r"after (\d+) failed tries")
    others = {k: v for k, v in by_name.items() if k not in ("Probe", "Killed", name)}
    print("run 1, through failures (%s): %d events logged; %d arrived, %d dropped with the batch the "
          "collector called bad (HTTP 400); %d requests (answers %s, %d dropped connections); received "
          "twice %d (the stalled batch, sent again after its 1 s time limit); exit %d, %.1f s" %
          (", ".join("%s x%d" % (m["mode"], m["count"]) for m in PLAN), a.events, by_name.get("Probe", 0), bad,
           st1["requests"], json.dumps(st1["answers"]), st1["requests"] - sum(st1["answers"].values()),
           st1["duplicates"], rc1, s1))
    print("run 2, SIGKILL while a batch waited for its answer (%d in flight): %d events logged, %d on the device "
          "at the kill; exit %d, %.1f s" % (in_flight, a.events, at_kill, rc2, s2))
    print("run 3, started again: %d of the killed run's events arrived; received twice %d (the batch in flight "
          "at the kill, sent again); exit %d, %.1f s" %
          (by_name.get("Killed", 0), st3["duplicates"] - st1["duplicates"], rc3, s3))
    print("run 4, offline with a 0.1 MB cap: %d events logged, %d dropped by the cap (oldest first); exit %d "
          "(events left, as expected), %.1f s" % (a.events, capped, rc4, s4))
    print("run 5, back online: %d arrived (logged %d - capped %d = %d); exit %d, %.1f s" %
          (by_name.get(name, 0), a.events, capped, a.events - capped, rc5, s5))
    print("totals: %d failed tries, each sent again; %d dropped as bad; %d dropped by the cap; collector: %d stored "
          "(with the game's own events %s), %d received twice and kept once, %d stored twice" %
          (failed_tries, bad, capped, len(ids), json.dumps(others), st3["duplicates"] + st5["duplicates"],
           len(ids) - len(set(ids))))
    print("log lines:")
    for line in every:
        print("  " + line)
    if by_name.get("Probe", 0) != a.events - bad or bad == 0:
        problems.append("run 1: %d arrived, want %d logged - %d dropped as bad" % (by_name.get("Probe", 0),
                                                                                 a.events, bad))
    if by_name.get("Killed", 0) != a.events:
        problems.append("runs 2-3: %d of the killed run's %d events arrived" % (by_name.get("Killed", 0), a.events))
    if by_name.get(name, 0) != a.events - capped or capped == 0:
        problems.append("runs 4-5: %d arrived, want %d logged - %d capped" % (by_name.get(name, 0), a.events, capped))
    if len(ids) != len(set(ids)):
        problems.append("an event stored twice")
    if st3["conflicts"] or st5["conflicts"]:
        problems.append("an event.id given to two events")
    if rc1 or rc3 or rc5:
        problems.append("a run that should have sent everything exited %d/%d/%d" % (rc1, rc3, rc5))
    for p in problems:
        print("FAIL: " + p)
    print("OK" if not problems else "FAIL")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
