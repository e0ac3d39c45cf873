#!/usr/bin/env python3
"""The campaign check: reads the autoplay tables (wavestrike --autoplay --table FILE) and

- fails when a level of a mode was not won by the best bot (the first table);
- fails when a mode's difficulty falls from one level to the next by more than MARGIN, where a
  level's difficulty is the share of its time limit the best bot used plus the share of the
  player's 200 health it lost (0 = over at once, untouched; 2 = all the time and all the health);
- writes per-level summaries as CSV and, with --plot, a PNG of time used and health left per
  level for the three modes (gnuplot), the other tables drawn dashed for comparison.

Standard library only; gnuplot for the picture.
"""
import argparse
import csv
import os
import subprocess
import sys
import tempfile

MODES = ["SandStorm", "Scifi", "Zombie"]
MAX_HEALTH = 200.0


def read_table(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def per_level(rows, levels):
    """mode -> level -> the winning attempt (or the last one), with the number of tries."""
    out = {m: {} for m in MODES}
    for r in rows:
        m, lv = r["mode"], int(r["level"])
        if m not in out or lv >= levels or r["result"] == "left":
            continue
        prev = out[m].get(lv)
        if prev and prev["result"] == "won":
            continue  # soak replays: the first win stands
        r = dict(r)
        r["tries"] = (prev["tries"] if prev else 0) + 1
        out[m][lv] = r
    return out


def difficulty(r):
    limit = float(r["time_limit"]) or 1.0
    return float(r["time_used"]) / limit + (MAX_HEALTH - float(r["health_left"])) / MAX_HEALTH


def check(best, levels, margin):
    problems = []
    for m in MODES:
        for lv in range(levels):
            r = best[m].get(lv)
            if r is None:
                problems.append(f"{m} level {lv}: not played")
            elif r["result"] != "won":
                problems.append(f"{m} level {lv}: not won by the best bot ({r['tries']} tries, last {r['result']})")
        for lv in range(1, levels):
            a, b = best[m].get(lv - 1), best[m].get(lv)
            if not a or not b or a["result"] != "won" or b["result"] != "won":
                continue
            drop = difficulty(a) - difficulty(b)
            if drop > margin:
                problems.append(
                    f"{m} level {lv}: difficulty falls from {difficulty(a):.3f} to {difficulty(b):.3f} "
                    f"(more than the margin {margin})")
    return problems


def write_summary(path, tables, levels):
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["table", "mode", "level", "tries", "result", "time_limit", "time_used", "time_share",
                    "health_left", "shots", "hits", "headshots", "cash_earned", "difficulty"])
        for name, data in tables:
            for m in MODES:
                for lv in range(levels):
                    r = data[m].get(lv)
                    if not r:
                        continue
                    limit = float(r["time_limit"]) or 1.0
                    w.writerow([name, m, lv, r["tries"], r["result"], r["time_limit"], r["time_used"],
                                f"{float(r['time_used']) / limit:.4f}", r["health_left"], r["shots"], r["hits"],
                                r["headshots"], r["cash_earned"], f"{difficulty(r):.4f}"])


def plot(png, tables, levels):
    colours = {"SandStorm": "#c08020", "Scifi": "#2060c0", "Zombie": "#30a030"}
    tmp = tempfile.mkdtemp(prefix="campaign-plot-")
    series = []  # (file, mode, table index, name)
    for ti, (name, data) in enumerate(tables):
        for m in MODES:
            path = os.path.join(tmp, f"{ti}-{m}.dat")
            with open(path, "w") as f:
                for lv in range(levels):
                    r = data[m].get(lv)
                    if r:
                        limit = float(r["time_limit"]) or 1.0
                        won = 1 if r["result"] == "won" else 0
                        f.write(f"{lv} {100.0 * float(r['time_used']) / limit:.3f} {float(r['health_left']):.1f} "
                                f"{won}\n")
            series.append((path, m, ti, name))

    not_won = any(r["result"] != "won" for _, data in tables for m in MODES for r in data[m].values())

    def plots(col):
        parts = []
        for path, m, ti, name in series:
            dash = "1" if ti == 0 else "2"
            parts.append(f"'{path}' using 1:{col} with linespoints lw 2 pt 7 ps 0.8 dt {dash} "
                         f"lc rgb '{colours[m]}' title '{m} ({name})'")
        # A level a bot gave up (or lost on its last try) is crossed out where its line stops,
        # in the mode's colour, so it reads as a verdict and not as missing data.
        if not_won:
            for i, (path, m, ti, name) in enumerate(series):
                parts.append(f"'{path}' using 1:($4 == 0 ? ${col} : 1/0) with points pt 2 ps 3 lw 3 "
                             f"lc rgb '{colours[m]}' notitle")
            parts.append("NaN with points pt 2 ps 3 lw 3 lc rgb '#404040' title 'not won (given up)'")
        return ", ".join(parts)

    script = f"""
set terminal pngcairo size 1200,900 font 'DejaVu Sans,11'
set output '{png}'
set multiplot layout 2,1 title 'Campaign difficulty per level (autoplay bot)'
set grid
set key outside right
set xrange [-0.5:{levels - 0.5}]
set xtics 1
set xlabel 'level'
set ylabel 'time used, % of the limit'
set yrange [0:*]
plot {plots(2)}
set ylabel 'health left (of 200)'
set yrange [0:210]
plot {plots(3)}
unset multiplot
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("tables", nargs="+", help="NAME=FILE.csv; the first is the best bot's")
    ap.add_argument("--levels", type=int, default=15)
    ap.add_argument("--margin", type=float, default=0.10)
    ap.add_argument("--summary", help="per-level CSV to write")
    ap.add_argument("--plot", help="PNG to write")
    a = ap.parse_args(argv)
    tables = []
    for t in a.tables:
        name, _, path = t.partition("=")
        if not path:
            name, path = os.path.splitext(os.path.basename(t))[0], t
        tables.append((name, per_level(read_table(path), a.levels)))
    if a.summary:
        write_summary(a.summary, tables, a.levels)
    if a.plot:
        plot(a.plot, tables, a.levels)
    problems = check(tables[0][1], a.levels, a.margin)
    for p in problems:
        print("campaign: " + p, file=sys.stderr)
    for name, data in tables:
        lost = [f"{m} level {lv} ({r['tries']} tries)" for m in MODES for lv, r in sorted(data[m].items())
                if r["result"] != "won"]
        if lost:
            print(f"campaign: not won by the {name} bot: " + ", ".join(lost))
    won = sum(1 for m in MODES for r in tables[0][1][m].values() if r["result"] == "won")
    print(f"campaign: {won} of {3 * a.levels} levels won by the {tables[0][0]} bot; "
          f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
