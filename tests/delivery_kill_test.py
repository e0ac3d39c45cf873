#!/usr/bin/env python3
"""The game killed (SIGKILL) while a batch of analytics events is on its way to the collector:
after a restart every event arrives exactly once, by its event.id, and the device keeps none.

    tests/delivery_kill_test.py BIN WORK_DIR
"""
import json
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
from collector import Running  # noqa: E402


def main():
    binary, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    data = os.path.join(work, "data")
    collector = Running(work)
    try:
        base = collector.base
        stats = collector.stats

        def control(mode):
            collector.http("/control", mode)

        def run(scenario, name):
            path = os.path.join(work, name + ".scn")
            with open(path, "w") as f:
                f.write(scenario)
            return subprocess.Popen([binary, "--headless", "--scenario", path, "--data-dir", data,
                                     "--analytics-endpoint", base + "/v1/logs",
                                     "--transcript", os.path.join(work, name + ".txt")],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        # The first batch is taken and stored, then its answer never comes: the game is killed
        # while it waits.
        control({"mode": "stall", "seconds": 60, "count": 1})
        first = run("analytics-log First 700\nanalytics-deliver 60\n", "first")
        end = time.time() + 30
        while stats()["in_flight"] == 0 and time.time() < end and first.poll() is None:
            time.sleep(0.02)
        if stats()["in_flight"] == 0:
            print("FAIL: no batch was on its way (the game: %s)" % first.communicate()[1].decode())
            return 1
        first.send_signal(signal.SIGKILL)
        first.wait()
        con = sqlite3.connect(os.path.join(data, "analytics.db"))
        kept = con.execute("SELECT count(*) FROM events").fetchone()[0]
        made = con.execute("SELECT seq FROM sqlite_sequence WHERE name = 'events'").fetchone()[0]
        firsts = con.execute("SELECT count(*) FROM events WHERE name = 'First'").fetchone()[0]
        store = con.execute("SELECT value FROM delivery WHERE key = 'store'").fetchone()[0]
        con.close()
        received = stats()["stored"]
        # Nothing was answered: every event stored so far is still on the device.
        if kept != made or received == 0:
            print("FAIL: after the kill the device keeps %d of its %d events, the collector has %d" %
                  (kept, made, received))
            return 1

        second = run("analytics-log Second 50\nanalytics-deliver 60\n", "second")
        _, err = second.communicate(timeout=120)
        if second.returncode != 0:
            print("FAIL: the second run exited %d: %s" % (second.returncode, err.decode()))
            return 1
        rows = [json.loads(line) for line in open(collector.store) if line.strip()]
        ids = [r["id"] for r in rows]
        st = stats()
        problems = []
        if len(ids) != len(set(ids)):
            problems.append("an event id stored twice")
        with sqlite3.connect(os.path.join(data, "analytics.db")) as c2:
            total = c2.execute("SELECT seq FROM sqlite_sequence WHERE name = 'events'").fetchone()[0]
        # Every event the store ever held (the game's own as well as the test's), once.
        if sorted(ids) != sorted("%s-%d" % (store, seq) for seq in range(1, total + 1)):
            problems.append("the collector's events are not exactly events 1 to %d of the store" % total)
        if st["duplicates"] == 0:
            problems.append("the batch in flight at the kill was not sent again")
        if [r["name"] for r in rows].count("First") != firsts or [r["name"] for r in rows].count("Second") != 50:
            problems.append("names miscounted")
        sessions = {r["session"] for r in rows}
        if len(sessions) != 2:
            problems.append("%d sessions, want 2 (one per run)" % len(sessions))
        con = sqlite3.connect(os.path.join(data, "analytics.db"))
        left = con.execute("SELECT count(*) FROM events").fetchone()[0]
        con.close()
        if left:
            problems.append("%d events left on the device" % left)
        # The report reads the collector's store as it reads a data folder.
        report = subprocess.run([sys.executable, os.path.join(HERE, "..", "scripts", "report.py"),
                                 collector.store, os.path.join(work, "report")],
                                capture_output=True, text=True)
        if report.returncode != 0 or "report: %d events" % len(ids) not in report.stdout:
            problems.append("the report of the collector's store: " + report.stdout + report.stderr)
        for p in problems:
            print("FAIL: " + p)
        print("delivery kill: %d events arrived once each; %d sent twice and kept once; %d requests (%s)" %
              (len(ids), st["duplicates"], st["requests"], st["answers"]))
        return 1 if problems else 0
    finally:
        collector.stop()


if __name__ == "__main__":
    sys.exit(main())
