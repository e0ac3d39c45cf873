#!/usr/bin/python3
"""Runs the speed figures of the game and prints each against its goal.

    bench/report.py BUILD_DIR [--csv DIR] [--repeat N]

Reads the Google Benchmark results of BUILD_DIR/bin/ws_bench, times cold starts of
BUILD_DIR/bin/wavestrike (exec to the end of the splash's first frame), prints one line per
figure with its goal, and appends one row per figure to DIR/HOST.csv (default bench/results),
whose first line describes the machine. Wall time on a shared machine is noisy: every figure
is given in both, and the goal is judged on each.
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
FIGURES = [
    ("mission headless, Zombie (x real time)", "BM_Mission/Zombie/iterations:2", "speed", "x", 2000, "min"),
    ("cold start to first frame (ms)", None, None, "ms", 30, "max"),
    ("durable SetInt on the main loop (us)", "BM_PrefsSetInt", None, "us", 20, "max"),
    ("SetInt vs rewrite-whole-file store (x faster)", "BM_RewriteFileSetInt", "ratio", "x", 10, "min"),
    ("one analytics event on the main loop (us)", "BM_AnalyticsLogEvent", None, "us", 5, "max"),
    ("scene load, 1,000 objects (ms)", "BM_LoadScene1000", None, "ms", 2, "max"),
    ("runtime, per object per frame (ns)", "BM_FramePerObject/10000", "ns_per_object", "ns", 8, "max"),
]

SCALE = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}  # to microseconds


def run_benchmarks(build):
    out = os.path.join(build, "bench.json")
    names = "|".join(f[1].split("/")[0] for f in FIGURES if f[1])
    subprocess.run([os.path.join(build, "bin", "ws_bench"), "--benchmark_filter=" + names,
                    "--benchmark_format=console", "--benchmark_out=" + out, "--benchmark_out_format=json"],
                   check=True)
    with open(out) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def in_unit(b, unit, key):
    return b[key] * SCALE[b["time_unit"]] / SCALE[unit]


def cold_start(build, repeat):
    """Exec to the end of the first frame: the scenario ends the process (SIGKILL) right after it."""
    binary = os.path.join(build, "bin", "wavestrike")
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
    walls, cpus = [], []
    with tempfile.TemporaryDirectory() as tmp:
        scn = os.path.join(tmp, "first-frame.scn")
        with open(scn, "w") as f:
            f.write("frames 1\nabort\n")
        for i in range(repeat):
            data = os.path.join(tmp, "data%d" % i)
            before = resource.getrusage(resource.RUSAGE_CHILDREN)
            t0 = time.perf_counter()
            subprocess.run([binary, "--headless", "--scenario", scn, "--data-dir", data, "--content", content],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            walls.append((time.perf_counter() - t0) * 1e3)
            after = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpus.append((after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1e3)
    return statistics.median(walls), statistics.median(cpus)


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
    load = "%.1f" % os.getloadavg()[0]
    return platform.node(), "%s, %d cores, %s, load %s" % (cpu, os.cpu_count(), platform.platform(), load)


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    build = args[0]
    results = os.path.join(os.path.dirname(os.path.abspath(__file__)), "results")
    repeat = 15
    if "--csv" in args:
        results = args[args.index("--csv") + 1]
    if "--repeat" in args:
        repeat = int(args[args.index("--repeat") + 1])

    benches = run_benchmarks(build)
    rows = []
    for name, bench, counter, unit, goal, kind in FIGURES:
        if bench is None:
            wall, cpu = cold_start(build, repeat)
        elif counter == "speed":  # simulated seconds per real second, from the bench's own counter
            b = benches[bench]
            wall = 1000.0 / b["real_ms_per_sim_s"]
            cpu = wall * b["real_time"] / b["cpu_time"]
        elif counter == "ratio":  # how many of our writes fit in one write of the other store
            ours, theirs = benches["BM_PrefsSetInt"], benches[bench]
            wall = in_unit(theirs, "us", "real_time") / in_unit(ours, "us", "real_time")
            cpu = wall  # what the caller waits for is the point here: wall time both sides
        elif counter:
            b = benches[bench]
            cpu = b[counter] * 1e9  # seconds per object, per CPU second as Google Benchmark's rates are
            wall = cpu * b["real_time"] / b["cpu_time"]
        else:
            b = benches[bench]
            wall, cpu = in_unit(b, unit, "real_time"), in_unit(b, unit, "cpu_time")
        ok = (lambda v: v >= goal) if kind == "min" else (lambda v: v <= goal)
        rows.append((name, wall, cpu, unit, goal, kind, ok(cpu), ok(wall)))

    print("\n%-48s %12s %12s %10s   %s" % ("figure", "wall", "cpu", "goal", "cpu / wall"))
    for name, wall, cpu, unit, goal, kind, met, wallMet in rows:
        print("%-48s %12.3f %12.3f %s %7g   %s / %s" % (name, wall, cpu, ">=" if kind == "min" else "<=", goal,
                                                      "met" if met else "NOT MET", "met" if wallMet else "NOT MET"))

    host, described = machine()
    os.makedirs(results, exist_ok=True)
    path = os.path.join(results, host + ".csv")
    fresh = not os.path.exists(path)
    rev = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout.strip()
    with open(path, "a", newline="") as f:
        if fresh:
            f.write("# machine: %s\n" % described)
        w = csv.writer(f)
        if fresh:
            w.writerow(["date", "commit", "figure", "wall", "cpu", "unit", "goal", "cpu met", "wall met"])
        when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%MZ")
        for name, wall, cpu, unit, goal, kind, met, wallMet in rows:
            w.writerow([when, rev, name, "%.4g" % wall, "%.4g" % cpu, unit,
                        (">=" if kind == "min" else "<=") + str(goal), "yes" if met else "no",
                        "yes" if wallMet else "no"])
    print("\nappended to " + path)


if __name__ == "__main__":
    main()
