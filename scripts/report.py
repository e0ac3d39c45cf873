#!/usr/bin/env python3
"""The local analytics report: reads the analytics event store (analytics.db) of a data folder
(a player's or a soak's), or the store file of the local collector (scripts/collector.py) the
events were delivered to, and writes

- OUT_DIR/levels.csv: per mode and level, missions started, completed, failed, and the rest
  (time over or left: the game sends no event for those), with the rates;
- OUT_DIR/ads.csv: per ad format and price tier, load requests, loads, no-inventory answers,
  show calls and shows (displayed), with the fill rate (loads / requests; for the rewarded
  interstitial, which sends no load event, the requests not answered with no inventory);
- OUT_DIR/report.png: one page with the level funnel of each mode, the time-over-or-left rate
  per level and the ad fill rates.

  scripts/report.py DATA_DIR|COLLECTOR_STORE.jsonl OUT_DIR

The store is opened read-only. Standard library only; gnuplot draws the picture.
"""
import csv
import os
import pathlib
import re
import shutil
import sqlite3
import subprocess
import sys
import tempfile

MODES = ["SandStorm", "Scifi", "Zombie"]
LEVELS = 15
MISSION = re.compile(r"^Level(Started|Complete|Fail)_([0-2])_Level_([0-9]{1,2})$")
AD = re.compile(r"^Admob_(iAd|AB|MB|rAd|riAd)_([A-Za-z]+)_(H|M|L)_Ecpm$")
FORMATS = [("iAd", "interstitial"), ("rAd", "rewarded video"), ("riAd", "rewarded interstitial"),
           ("AB", "small banner"), ("MB", "medium banner")]
TIERS = ["H", "M", "L"]
# Stage words as the events spell them; both spellings of "no inventory" are one column.
STAGES = {"LoadRequest": "requests", "Loaded": "loads", "NoInventery": "no_inventory",
          "NoInventory": "no_inventory", "ShowCall": "show_calls", "Displayed": "shows"}


def read_events(data_dir):
    given = pathlib.Path(data_dir).resolve()
    if given.is_file():  # the local collector's store: one JSON line per event
        import json
        with open(given) as f:
            rows = [json.loads(line) for line in f if line.strip()]
        return [r["name"] for r in sorted(rows, key=lambda r: (r.get("time", 0), r["id"]))]
    path = given / "analytics.db"
    if not path.is_file():
        raise SystemExit(f"report: no analytics store at {path}")
    con = sqlite3.connect(path.as_uri() + "?mode=ro", uri=True)
    try:
        return [name for (name,) in con.execute("SELECT name FROM events ORDER BY seq")]
    finally:
        con.close()


def tally(names):
    levels = {(m, lv): {"started": 0, "completed": 0, "failed": 0} for m in range(3) for lv in range(LEVELS)}
    ads = {(f, t): {v: 0 for v in set(STAGES.values())} for f, _ in FORMATS for t in TIERS}
    for n in names:
        m = MISSION.match(n)
        if m:
            key = (int(m.group(2)), int(m.group(3)))
            if key in levels:
                levels[key][{"Started": "started", "Complete": "completed", "Fail": "failed"}[m.group(1)]] += 1
            continue
        a = AD.match(n)
        if a and a.group(2) in STAGES:
            ads[(a.group(1), a.group(3))][STAGES[a.group(2)]] += 1
    return levels, ads


def rate(a, b):
    return a / b if b else 0.0


def fill(c):
    """Loads per request; the rewarded interstitial sends no load event, so for it the requests
    not answered with no inventory."""
    if c["loads"] == 0 and c["no_inventory"] < c["requests"]:
        return rate(c["requests"] - c["no_inventory"], c["requests"])
    return rate(c["loads"], c["requests"])


def write_csv(out, levels, ads):
    with open(os.path.join(out, "levels.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["mode", "level", "started", "completed", "failed", "time_over_or_left", "completion_rate",
                    "failure_rate", "time_over_or_left_rate"])
        for (m, lv), c in sorted(levels.items()):
            rest = max(0, c["started"] - c["completed"] - c["failed"])
            w.writerow([MODES[m], lv, c["started"], c["completed"], c["failed"], rest,
                        f"{rate(c['completed'], c['started']):.4f}", f"{rate(c['failed'], c['started']):.4f}",
                        f"{rate(rest, c['started']):.4f}"])
    with open(os.path.join(out, "ads.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["format", "tier", "requests", "loads", "no_inventory", "show_calls", "shows", "fill_rate"])
        for code, name in FORMATS:
            for t in TIERS:
                c = ads[(code, t)]
                w.writerow([name, t, c["requests"], c["loads"], c["no_inventory"], c["show_calls"], c["shows"],
                            f"{fill(c):.4f}"])


def draw(out, levels, ads, events):
    tmp = tempfile.mkdtemp(prefix="ws-report-")
    try:
        for m in range(3):
            with open(os.path.join(tmp, f"mode{m}.dat"), "w") as f:
                for lv in range(LEVELS):
                    c = levels[(m, lv)]
                    rest = max(0, c["started"] - c["completed"] - c["failed"])
                    f.write(f"{lv} {c['started']} {c['completed']} {c['failed']} "
                            f"{100 * rate(rest, c['started']):.2f}\n")
        ad_rows = [(name, t, ads[(code, t)]) for code, name in FORMATS for t in TIERS
                   if ads[(code, t)]["requests"] or ads[(code, t)]["shows"]]
        with open(os.path.join(tmp, "ads.dat"), "w") as f:
            for name, t, c in ad_rows:
                label = name.replace(" ", "-") + "-" + t
                f.write(f"{label} {100 * fill(c):.2f} {c['requests']} {c['shows']}\n")
        colours = ["#c08020", "#2060c0", "#30a030"]
        g = [
            "set terminal pngcairo size 1600,1200 font 'DejaVu Sans,10'",
            "set output 'report.png'",
            f"set multiplot layout 3,2 title 'Wavestrike analytics report ({events} events)' font ',14'",
            "set style data histograms", "set style histogram clustered gap 1", "set style fill solid 0.8 border -1",
            "set grid ytics", "set key outside top center horizontal", "set xlabel 'level'", "set ylabel 'missions'",
        ]
        for m in range(3):
            top = max([1] + [max(c.values()) for (mm, _), c in levels.items() if mm == m])
            g.append(f"set yrange [0:{int(top * 1.15) + 1}]")
            # Missions are counted whole: tick at whole numbers, never at half a mission.
            g.append(f"set ytics {whole_step(top)} format '%.0f'")
            g.append(f"set title '{MODES[m]}: level funnel (started from the level map)'")
            g.append(f"plot 'mode{m}.dat' using 2:xtic(1) title 'started' lc rgb '#888888', "
                     f"'' using 3 title 'completed' lc rgb '#30a030', '' using 4 title 'failed' lc rgb '#c03030'")
        g += ["unset style", "set style data linespoints", "set title 'time over or left (started, no ending event)'",
              "set ylabel '% of started'", "set yrange [0:100]", "set xrange [-0.5:14.5]", "set xtics 1",
              "set ytics autofreq format '% g'"]
        g.append("plot " + ", ".join(
            f"'mode{m}.dat' using 1:5 with linespoints lw 2 pt 7 lc rgb '{colours[m]}' title '{MODES[m]}'"
            for m in range(3)))
        g += ["unset xrange", "set title 'ad fill rate per format and tier (loads / requests)'", "set xlabel ''",
              "set ylabel '% filled'", "set yrange [0:105]", "set style data histograms", "set style fill solid 0.8",
              "set xtics rotate by -30 noenhanced"]
        if ad_rows:
            g.append("plot 'ads.dat' using 2:xtic(1) title 'fill rate' lc rgb '#2060c0'")
        else:
            g += ["set label 1 'no ad requests in this store' at graph 0.5, 0.5 center font ',14'",
                  "set xrange [0:1]", "unset xtics", "unset ytics", "plot 1/0 notitle"]
        # The last panel: the totals in words.
        started = sum(c["started"] for c in levels.values())
        done = sum(c["completed"] for c in levels.values())
        failed = sum(c["failed"] for c in levels.values())
        shows = sum(c["shows"] for c in ads.values())
        requests = sum(c["requests"] for c in ads.values())
        lines = [f"events in the store: {events}",
                 f"missions started from the level map: {started}",
                 f"completed: {done}    failed: {failed}",
                 "(a restart or the next-level button starts a mission",
                 " without a start event, so endings can outnumber starts)",
                 f"ad requests: {requests}    ads shown: {shows}"]
        g += ["unset title", "unset xlabel", "unset ylabel", "unset xtics", "unset ytics", "unset grid", "unset border",
              "unset label", "unset key", "set xrange [0:1]", "set yrange [0:1]"]
        for i, text in enumerate(lines):
            g.append(f"set label {i + 1} '{text}' at graph 0.05, graph {0.9 - i * 0.12:.2f} left font ',13'")
        g.append("plot 1/0 notitle")
        g.append("unset multiplot")
        subprocess.run(["gnuplot"], input="\n".join(g) + "\n", text=True, check=True, cwd=tmp)
        shutil.move(os.path.join(tmp, "report.png"), os.path.join(out, "report.png"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def whole_step(top):
    """A whole tick step (1, 2 or 5 times a power of ten) giving at most eight ticks up to top."""
    return next(m * 10 ** e for e in range(12) for m in (1, 2, 5) if top / (m * 10 ** e) <= 8)


def main(argv):
    if len(argv) != 2 or argv[0] in ("-h", "--help"):
        print(__doc__)
        return 2
    data, out = argv
    names = read_events(data)
    os.makedirs(out, exist_ok=True)
    levels, ads = tally(names)
    write_csv(out, levels, ads)
    draw(out, levels, ads, len(names))
    started = sum(c["started"] for c in levels.values())
    done = sum(c["completed"] for c in levels.values())
    failed = sum(c["failed"] for c in levels.values())
    print(f"report: {len(names)} events; missions started {started}, completed {done}, failed {failed}; "
          f"ad requests {sum(c['requests'] for c in ads.values())}; written to {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
