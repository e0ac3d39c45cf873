#!/usr/bin/env python3
"""Delivery figures: the game (headless) sends its analytics events to the local collector
(scripts/collector.py) through injected failures, then fills its store offline past a small cap
and sends the rest once the collector is back. Prints what was logged, sent, tried again and
dropped by the cap, and what the collector received twice and stored twice.

  delivery_figures.py BINARY WORK_DIR [--events N]
"""
import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
# The failures of the first run, in order: each holds for its count.
PLAN = [{"mode": "503", "count": 3}, {"mode": "drop", "count": 2}, {"mode": "500", "count": 2},
        {"mode": "429", "count": 1, "retry_after": 1}, {"mode": "stall", "seconds": 3, "count": 1},
        {"mode": "503", "count": 2}]


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Collector:
    def __init__(self, work, port):
        self.store = os.path.join(work, "collector.jsonl")
        self.base = "http://127.0.0.1:%d" % port
        self.proc = subprocess.Popen([sys.executable, os.path.join(HERE, "collector.py"), "--store", self.store,
                                      "--port", str(port)], stdout=subprocess.DEVNULL)
        for _ in range(200):
            try:
                self.stats()
                return
            except OSError:
                time.sleep(0.025)

    def http(self, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        with urllib.request.urlopen(urllib.request.Request(self.base + path, data), timeout=10) as r:
            return json.loads(r.read() or b"{}")

    def stats(self):
        return self.http("/stats")

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def run(binary, work, name, scenario, endpoint, settings):
    scn = os.path.join(work, name + ".scn")
    with open(scn, "w") as f:
        f.write(scenario)
    conf = os.path.join(work, name + ".json")
    with open(conf, "w") as f:
        json.dump({"analytics": settings}, f)
    transcript = os.path.join(work, name + ".txt")
    t0 = time.time()
    p = subprocess.run([binary, "--headless", "--scenario", scn, "--data-dir", os.path.join(work, "data"),
                        "--settings", conf, "--analytics-endpoint", endpoint, "--transcript", transcript],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    with open(transcript) as f:
        lines = [l.rstrip("\n") for l in f if "Analytics:" in l]
    return p.returncode, lines, time.time() - t0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("work")
    ap.add_argument("--events", type=int, default=3000)
    a = ap.parse_args()
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    port = free_port()
    fast = {"batch_interval_s": 0.2, "max_backoff_s": 1, "timeout_s": 1}

    # 1. Through the failures of PLAN.
    c = Collector(a.work, port)
    c.http("/control", PLAN)
    rc1, lines1, s1 = run(a.binary, a.work, "failures", "analytics-log Probe %d\nanalytics-deliver 120\n" % a.events,
                          c.base + "/v1/logs", fast)
    st1 = c.stats()
    c.stop()

    # 2. Offline, past a cap of 0.1 MB: the oldest go. 3. Back online: the rest arrive.
    name = "Offline_" + "x" * 80
    rc2, lines2, s2 = run(a.binary, a.work, "offline", "analytics-log %s %d\nanalytics-deliver 3\n" % (name, a.events),
                          "http://127.0.0.1:%d/v1/logs" % port, dict(fast, store_cap_mb=0.1))
    c = Collector(a.work, port)
    rc3, lines3, s3 = run(a.binary, a.work, "online", "analytics-deliver 60\n", c.base + "/v1/logs",
                          dict(fast, store_cap_mb=0.1))
    st3 = c.stats()
    c.stop()

    with open(c.store) as f:
        stored = [json.loads(l) for l in f if l.strip()]
    ids = [r["id"] for r in stored]
    by_name = {}
    for r in stored:
        by_name[r["name"]] = by_name.get(r["name"], 0) + 1
    capped = sum(int(m.group(1)) for l in lines2 + lines3
                 for m in [re.search(r"the (\d+) oldest events were dropped", l)] if m)
    # The game's own count: libcurl tries a dropped connection it had reused once more by itself.
    failed_tries = sum(int(m.group(1)) for l in lines1 for m in [re.search(r"after (\d+) failed tries", l)] if m)
    others = {k: v for k, v in by_name.items() if k not in ("Probe", name)}
    print("run 1, through failures (%s): %d events logged; %d arrived in %d requests (answers %s, %d dropped "
          "connections); %d failed tries, each sent again; received twice %d (the stalled batch, "
          "resent after its 1 s time limit); exit %d, %.1f s" %
          (", ".join("%s x%d" % (m["mode"], m["count"]) for m in PLAN), a.events, by_name.get("Probe", 0),
           st1["requests"], json.dumps(st1["answers"]), st1["requests"] - sum(st1["answers"].values()),
           failed_tries, st1["duplicates"], rc1, s1))
    print("run 2, offline with a 0.1 MB cap: %d events logged, %d dropped by the cap (oldest first); exit %d "
          "(events left, as expected), %.1f s" % (a.events, capped, rc2, s2))
    print("run 3, back online: %d arrived (logged %d - capped %d = %d); exit %d, %.1f s" %
          (by_name.get(name, 0), a.events, capped, a.events - capped, rc3, s3))
    print("collector: %d stored (with the game's own events %s), %d stored twice; received twice in run 3: %d" %
          (len(ids), json.dumps(others), len(ids) - len(set(ids)), st3["duplicates"]))
    print("log lines:")
    for l in lines1 + lines2 + lines3:
        print("  " + l)
    ok = (by_name.get("Probe", 0) == a.events and by_name.get(name, 0) == a.events - capped and capped > 0
          and len(ids) == len(set(ids)) and rc1 == 0 and rc3 == 0)
    print("OK" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
