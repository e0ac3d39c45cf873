#!/usr/bin/python3
"""Runs the speed figures of the game several times and prints each against its goal.

    bench/report.py BUILD_DIR [--csv DIR] [--runs N] [--only TEXT] [--no-curves]

Each figure is measured in N runs (default 5): the Google Benchmark figures by running
BUILD_DIR/bin/ws_bench once per run, the cold starts by starting BUILD_DIR/bin/wavestrike
(exec to the end of the splash's first frame) N times for each of its figures. The machine's
load (/proc/loadavg: one-minute average, processes running) is read before every run and kept
beside it, so two results can be compared knowing what else the machine was doing.

A figure's line gives min / median / max of its runs in wall and CPU time, the load over its runs,
and the goal, judged on the median of each. Rows are appended to DIR/HOST.csv (one per figure:
the spread) and DIR/HOST-runs.csv (one per run, with its load); DIR defaults to bench/results,
and each file's first line describes the machine. --only runs the figures whose name contains TEXT.

The curves (CURVES: runtime at 1k-1M objects, combat at 50-1,000 enemies, scene load at 100-10,000
objects, the store at 10-100,000 keys) come from the same runs: each is written as
DIR/curves/HOST-NAME.csv (cost per unit at each size, min / median / max) and drawn beside it as
DIR/curves/HOST-NAME.png by gnuplot, both axes logarithmic, so a step from linear shows at a
glance. --no-curves leaves them out.
"""
import csv
import datetime
import json
import os
import platform
import resource
import statistics
import subprocess
import sys
import tempfile
import time

# name, benchmark, counter (None: the benchmark's own time), unit, goal, "min" or "max"
# A benchmark of None is a cold start: "fresh" in a new data folder (the first start on a device),
# "kept" in a folder a previous start left (every later start).
# A benchmark of "process:" is a whole headless run of the game (see process_run).
FIGURES = [
    ("mission headless, SandStorm (x real time)", "BM_Mission/SandStorm/iterations:2", "speed", "x", 4000, "min"),
    ("mission headless, Scifi (x real time)", "BM_Mission/Scifi/iterations:2", "speed", "x", 4000, "min"),
    ("mission headless, Zombie (x real time)", "BM_Mission/Zombie/iterations:2", "speed", "x", 4000, "min"),
    ("mission as a whole process, start in (x real)", "process:mission", "speed", "x", 2000, "min"),
    ("45-mission campaign, best bot (s)", "process:campaign", None, "s", 5, "max"),
    ("headless peak memory, campaign (MB)", "process:campaign", "rss", "MB", 40, "max"),
    ("cold start to first frame (ms)", None, "kept", "ms", 10, "max"),
    ("cold start to first frame, first run (ms)", None, "fresh", "ms", 10, "max"),
    ("durable SetInt on the main loop (us)", "BM_PrefsSetInt", None, "us", 20, "max"),
    ("SetInt vs rewrite-whole-file store (x faster)", "BM_RewriteFileSetInt", "ratio", "x", 10, "min"),
    ("one analytics event on the main loop (us)", "BM_AnalyticsLogEvent", None, "us", 1, "max"),
    ("scene load, 1,000 objects (ms)", "BM_LoadScene/1000", None, "ms", 1.5, "max"),
    ("runtime, per object per frame (ns)", "BM_FramePerObject/10000", "ns_per_object", "ns", 5, "max"),
]

# How each cost grows with the work: benchmark family, its sizes, the counter of cost per unit
# (nanoseconds per CPU second's unit, as Google Benchmark gives rates), or None for the
# benchmark's own time per iteration, and the axis labels. Drawn by gnuplot, log scale.
CURVES = [
    ("runtime", "BM_FramePerObject", [1000, 10000, 100000, 1000000], "ns_per_object",
     "live objects (an Update and a timed routine each)", "ns per object per frame"),
    ("combat", "BM_CombatFrame", [50, 200, 1000], "ns_per_enemy", "active enemies", "ns per enemy per frame"),
    ("scene_load", "BM_LoadScene", [100, 1000, 10000], "ns_per_object", "objects in the scene file",
     "ns per object loaded"),
    ("scene_load_packed", "BM_LoadScenePacked", [100, 1000, 10000], "ns_per_object",
     "objects in the scene file (read from its pack)", "ns per object loaded"),
    ("store", "BM_PrefsSetIntAmong", [10, 1000, 100000], None, "keys in the store", "us per SetInt"),
]

SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds
SUMMARY = ["date", "commit", "figure", "unit", "goal", "runs", "wall min", "wall median", "wall max",
           "cpu min", "cpu median", "cpu max", "load min", "load max", "cpu met", "wall met"]
RUNS = ["date", "commit", "figure", "run", "wall", "cpu", "unit", "load 1 min", "running"]


def load():
    """The one-minute load average and the number of processes running, as /proc/loadavg has them."""
    try:
        with open("/proc/loadavg") as f:
            fields = f.read().split()
        return float(fields[0]), int(fields[3].split("/")[0])
    except (OSError, IndexError, ValueError):
        return os.getloadavg()[0], 0


def in_unit(b, unit, key):
    return b[key] * SCALE[b["time_unit"]] / SCALE[unit]


def benchmark_run(build, names, out):
    subprocess.run([os.path.join(build, "bin", "ws_bench"), "--benchmark_filter=" + names,
                    "--benchmark_format=console", "--benchmark_out=" + out, "--benchmark_out_format=json"],
                   check=True, stdout=subprocess.DEVNULL)
    with open(out) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def figure_of(benches, bench, counter, unit):
    """(wall, cpu) of one figure from one run's benchmarks."""
    b = benches[bench]
    if counter == "speed":  # simulated seconds per real second, from the bench's own counter
        wall = 1000.0 / b["real_ms_per_sim_s"]
        return wall, wall * b["real_time"] / b["cpu_time"]
    if counter == "ratio":  # how many of our writes fit in one write of the other store
        ours = benches["BM_PrefsSetInt"]
        wall = in_unit(b, "us", "real_time") / in_unit(ours, "us", "real_time")
        return wall, wall  # what the caller waits for is the point here: wall time both sides
    if counter:
        cpu = b[counter] * 1e9  # seconds per unit, per CPU second as Google Benchmark's rates are
        return cpu * b["real_time"] / b["cpu_time"], cpu
    return in_unit(b, unit, "real_time"), in_unit(b, unit, "cpu_time")


def process_run(build, tmp, kind, index):
    """A headless run of the whole program: "mission" plays one mission from the start of the
    program (menus, the splash and the start itself included), "campaign" all 45 with the best
    bot. (wall seconds, CPU seconds, peak memory in MB, simulated seconds)."""
    binary = os.path.join(build, "bin", "wavestrike")
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    data = os.path.join(tmp, "%s%d" % (kind, index))
    transcript = os.path.join(tmp, "%s%d.txt" % (kind, index))
    cmd = [binary, "--headless", "--autoplay", "--skill", "best", "--seed", "1", "--data-dir", data,
           "--content", content, "--transcript", transcript]
    if kind == "mission":
        cmd += ["--missions", "1"]
    t0 = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - t0
    proc.returncode = os.waitstatus_to_exitcode(status)
    simulated = 0.0
    with open(transcript) as f:
        for line in f:
            if line.startswith("t="):
                simulated = float(line[2:].split(" ", 1)[0])
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0, simulated


def process_figure(run, counter, unit):
    wall, cpu, rss, simulated = run
    if counter == "speed":
        return simulated / wall, simulated / cpu
    if counter == "rss":
        return rss, rss
    return wall * SCALE["s"] / SCALE[unit], cpu * SCALE["s"] / SCALE[unit]


def curve_point(benches, family, sizes, counter):
    """{size: cost per unit} of one run of a curve's benchmarks."""
    out = {}
    for size in sizes:
        # "BM_LoadScene/100" must not take "BM_LoadScene/1000": the size ends the name or a "/".
        name = "%s/%d" % (family, size)
        b = next((v for k, v in benches.items() if k == name or k.startswith(name + "/")), None)
        if b is None:
            continue
        out[size] = b[counter] * 1e9 if counter else in_unit(b, "us", "cpu_time")
    return out


def draw_curve(folder, host, name, sizes, runs, xlabel, ylabel):
    """Writes FOLDER/HOST-NAME.csv (size, min / median / max over the runs) and draws it into
    FOLDER/HOST-NAME.png beside it, both axes logarithmic, so a step from linear shows."""
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, "%s-%s" % (host, name))
    rows = []
    for size in sizes:
        v = [r[size] for r in runs if size in r]
        if v:
            rows.append((size, min(v), statistics.median(v), max(v)))
    with open(base + ".csv", "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["size", "min", "median", "max", "unit: " + ylabel, "load %.1f" % load()[0]])
        for row in rows:
            w.writerow([row[0]] + ["%.4g" % x for x in row[1:]])
    script = "\n".join([
        "set terminal pngcairo size 900,560 font 'sans,11'",
        "set output '%s.png'" % base,
        "set datafile separator ','",
        "set logscale xy",
        "set grid",
        "set key top left",
        "set title '%s: cost per unit against size (median, min-max over %d runs)'" % (name, len(runs)),
        "set xlabel '%s'" % xlabel,
        "set ylabel '%s'" % ylabel,
        "set yrange [*:*]",
        "set offsets graph 0.05, graph 0.05, graph 0.2, graph 0.2",
        "plot '%s.csv' every ::1 using 1:3:2:4 with yerrorlines lw 2 pt 7 title 'median'" % base,
    ])
    try:
        subprocess.run(["gnuplot"], input=script, text=True, check=True)
        print("curve %s: %s.png" % (name, base))
    except (OSError, subprocess.CalledProcessError) as e:
        print("curve %s: %s.csv (no picture: %s)" % (name, base, e), file=sys.stderr)


def cold_start(build, tmp, kind, index):
    """One start, exec to the end of the first frame: the scenario ends the process right after it."""
    binary = os.path.join(build, "bin", "wavestrike")
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    scn = os.path.join(tmp, "first-frame.scn")
    if not os.path.exists(scn):
        with open(scn, "w") as f:
            f.write("frames 1\nabort\n")
    data = os.path.join(tmp, "kept") if kind == "kept" else os.path.join(tmp, "fresh%d" % index)
    cmd = [binary, "--headless", "--scenario", scn, "--data-dir", data, "--content", content]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = (time.perf_counter() - t0) * 1e3
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1e3


def machine():
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return platform.node(), "%s, %d cores, %s" % (cpu, os.cpu_count(), platform.platform())


def append(path, header, described, rows):
    fresh = not os.path.exists(path)
    if not fresh:
        with open(path) as f:
            lines = [next(f, ""), next(f, "")]
        if next(csv.reader([lines[1]]), []) != header:
            sys.exit("%s holds rows of another layout; move it aside to start a new one" % path)
    with open(path, "a", newline="") as f:
        w = csv.writer(f)
        if fresh:
            f.write("# machine: %s\n" % described)
            w.writerow(header)
        w.writerows(rows)


def main():
    args = sys.argv[1:]
    if not args or args[0].startswith("-"):
        sys.exit(__doc__)
    build = args[0]
    results = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results")
    runs = 5
    only = ""
    if "--csv" in args:
        results = args[args.index("--csv") + 1]
    for flag in ("--runs", "--repeat"):
        if flag in args:
            runs = int(args[args.index(flag) + 1])
    if "--only" in args:
        only = args[args.index("--only") + 1]
    if runs < 1:
        sys.exit("--runs must be at least 1")
    figures = [f for f in FIGURES if only in f[0]]

    samples = {f[0]: [] for f in figures}  # name -> [(wall, cpu, load1, running)]
    curves = [c for c in CURVES if not only or only in c[0]] if "--no-curves" not in args else []
    curve_runs = {c[0]: [] for c in curves}  # name -> one {size: cost per unit} per run
    processes = [f for f in figures if f[1] and f[1].startswith("process:")]
    benched = [f for f in figures if f[1] and not f[1].startswith("process:")]
    needed = set(f[1].split("/")[0] for f in benched)
    if any(f[2] == "ratio" for f in benched):
        needed.add("BM_PrefsSetInt")
    needed |= set(c[1] for c in curves)
    with tempfile.TemporaryDirectory() as tmp:
        for run in range(runs):
            if benched or curves:
                l1, running = load()
                benches = benchmark_run(build, "^(" + "|".join(sorted(needed)) + ")(/|$)",
                                        os.path.join(tmp, "bench.json"))
                for name, bench, counter, unit, _, _ in benched:
                    samples[name].append(figure_of(benches, bench, counter, unit) + (l1, running))
                for name, family, sizes, counter, _, _ in curves:
                    curve_runs[name].append(curve_point(benches, family, sizes, counter))
            for kind in sorted(set(f[1] for f in processes)):
                l1, running = load()
                result = process_run(build, tmp, kind.split(":")[1], run)
                for name, bench, counter, unit, _, _ in processes:
                    if bench == kind:
                        samples[name].append(process_figure(result, counter, unit) + (l1, running))
            print("run %d of %d done" % (run + 1, runs), file=sys.stderr)
        for name, bench, kind, _, _, _ in figures:
            if bench:
                continue
            cold_start(build, tmp, kind, -1)  # the binary and content into the page cache, a kept folder made
            for run in range(runs):
                l1, running = load()
                samples[name].append(cold_start(build, tmp, kind, run) + (l1, running))

    rev = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True,
                         cwd=os.path.dirname(os.path.abspath(__file__))).stdout.strip()
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%MZ")
    summary, per_run = [], []
    print("\n%-46s %26s %26s %11s %10s   %s" % ("figure", "wall min / median / max", "cpu min / median / max",
                                                "load", "goal", "cpu / wall"))
    for name, _, _, unit, goal, kind in figures:
        s = samples[name]
        walls, cpus, loads = [x[0] for x in s], [x[1] for x in s], [x[2] for x in s]
        ok = (lambda v: v >= goal) if kind == "min" else (lambda v: v <= goal)
        met_cpu, met_wall = ok(statistics.median(cpus)), ok(statistics.median(walls))
        spread = lambda v: "%8.4g %8.4g %8.4g" % (min(v), statistics.median(v), max(v))
        sign = ">=" if kind == "min" else "<="
        print("%-46s %26s %26s %5.1f-%-5.1f %s %7g   %s / %s" % (
            name, spread(walls), spread(cpus), min(loads), max(loads), sign, goal,
            "met" if met_cpu else "NOT MET", "met" if met_wall else "NOT MET"))
        summary.append([when, rev, name, unit, sign + str(goal), len(s)] +
                       ["%.4g" % v for v in (min(walls), statistics.median(walls), max(walls),
                                             min(cpus), statistics.median(cpus), max(cpus))] +
                       ["%.2f" % min(loads), "%.2f" % max(loads), "yes" if met_cpu else "no",
                        "yes" if met_wall else "no"])
        for i, (wall, cpu, l1, running) in enumerate(s):
            per_run.append([when, rev, name, i + 1, "%.4g" % wall, "%.4g" % cpu, unit, "%.2f" % l1, running])

    host, described = machine()
    os.makedirs(results, exist_ok=True)
    append(os.path.join(results, host + ".csv"), SUMMARY, described, summary)
    append(os.path.join(results, host + "-runs.csv"), RUNS, described, per_run)
    print("\nappended to %s and %s" % (os.path.join(results, host + ".csv"),
                                       os.path.join(results, host + "-runs.csv")))
    for name, family, sizes, counter, xlabel, ylabel in curves:
        draw_curve(os.path.join(results, "curves"), host, name, sizes, curve_runs[name], xlabel, ylabel)


if __name__ == "__main__":
    main()
