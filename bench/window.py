#!/usr/bin/python3
"""The window's frame times, several runs, optionally with every core kept busy.

    bench/window.py BUILD_DIR [--size WxH] [--burners N] [--runs N] [--frames N] [--scenario FILE]

Each run starts the game's window (under Xvfb when there is no display, its screen the size
asked for), plays the scenario (default bench/desktop_wave.scn: the last Zombie level with its
wave in view) and then --frames frames as fast as they go (`--bench-frames`), the window resized
to --size first. --burners starts that many busy-loop processes before the first run and stops
them after the last, so the frames are timed with every core taken (15 on a 15-core machine).

Each run prints its line with the machine's load (/proc/loadavg, one-minute average and the
processes running, read just before the run); the end gives min / median / max over the runs of
p50, p95 and the slowest frame, the draw calls, and the CPU time the game's process (the software
renderer's threads with it) took a frame, which the machine's other work barely moves. Other work on the machine moves these wall
figures: compare runs taken at about the same load. The environment passes through, so
LP_NUM_THREADS=N (Mesa's llvmpipe rasteriser threads) can be tried.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"bench: (\d+) frames at (\d+)x(\d+): p50 ([\d.]+) ms, p95 ([\d.]+) ms, "
                  r"p99 ([\d.]+) ms(?:, max ([\d.]+) ms)?; draw calls (\d+) \(median\), (\d+) \(max\)"
                  r"(?:; cpu ([\d.]+) ms a frame)?")


def load():
    with open("/proc/loadavg") as f:
        fields = f.read().split()
    return float(fields[0]), int(fields[3].split("/")[0])


def burners(n):
    # Plain busy loops, each a process of its own, so the scheduler spreads them over the cores.
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(n)]


def run_once(build, scenario, width, height, frames, data):
    shutil.rmtree(data, ignore_errors=True)
    cmd = [os.path.join(build, "bin", "wavestrike"), "--scenario", scenario, "--bench-frames", str(frames),
           "--data-dir", data]
    if not os.environ.get("DISPLAY"):
        cmd = ["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (width, height)] + cmd
    out = subprocess.run(cmd, capture_output=True, text=True)
    m = LINE.search(out.stdout)
    if out.returncode != 0 or not m:
        sys.exit("bench/window.py: the run failed (exit %d):\n%s%s" % (out.returncode, out.stdout, out.stderr))
    if (int(m.group(2)), int(m.group(3))) != (width, height):
        sys.exit("bench/window.py: the window is %sx%s, not %dx%d" % (m.group(2), m.group(3), width, height))
    return {"p50": float(m.group(4)), "p95": float(m.group(5)), "p99": float(m.group(6)),
            "max": float(m.group(7) or "nan"), "calls": int(m.group(8)), "calls max": int(m.group(9)),
            "cpu": float(m.group(10) or "nan")}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build")
    ap.add_argument("--size", default="1280x720")
    ap.add_argument("--burners", type=int, default=0)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--frames", type=int, default=600)
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("--scenario", default=os.path.join(here, "desktop_wave.scn"))
    args = ap.parse_args()
    m = re.fullmatch(r"(\d+)x(\d+)", args.size)
    if not m or args.runs < 1 or args.burners < 0:
        ap.error("--size takes WxH (1280x720), --runs at least 1, --burners 0 or more")
    width, height = int(m.group(1)), int(m.group(2))

    tmp = tempfile.mkdtemp(prefix="ws-bench-window-")
    # The scene as the benchmark scenario leaves it, in a window of the size asked for.
    with open(args.scenario) as f:
        text = f.read()
    scenario = os.path.join(tmp, "bench.scn")
    with open(scenario, "w") as f:
        f.write(text.rstrip("\n") + "\nwindow-size %d %d\n" % (width, height))

    threads = os.environ.get("LP_NUM_THREADS", "Mesa's default")
    print("window bench: %s, %d frames a run, %d runs, %d CPU burners, LP_NUM_THREADS %s, %d cores" % (
        args.size, args.frames, args.runs, args.burners, threads, os.cpu_count()), flush=True)
    busy = burners(args.burners)
    results = []
    try:
        if busy:
            time.sleep(1)  # the burners running before the first frame
        for run in range(args.runs):
            l1, running = load()
            r = run_once(args.build, scenario, width, height, args.frames, os.path.join(tmp, "data"))
            r["load"], r["running"] = l1, running
            results.append(r)
            print("run %d: p50 %6.2f ms  p95 %6.2f ms  p99 %6.2f ms  max %6.2f ms  draw calls %d  "
                  "cpu %6.2f ms a frame  (load %.1f, %d running)" % (
                      run + 1, r["p50"], r["p95"], r["p99"], r["max"], r["calls"], r["cpu"], l1, running), flush=True)
    finally:
        for p in busy:
            p.kill()
        for p in busy:
            p.wait()
        shutil.rmtree(tmp, ignore_errors=True)

    def spread(key):
        v = [r[key] for r in results]
        return "%.2f / %.2f / %.2f" % (min(v), statistics.median(v), max(v))

    loads = [r["load"] for r in results]
    print("%s, %d burners, %d runs (min / median / max): p50 %s ms, p95 %s ms, max %s ms; draw calls %d; "
          "cpu %s ms a frame; load %.1f-%.1f" % (
              args.size, args.burners, len(results), spread("p50"), spread("p95"), spread("max"), results[0]["calls"],
              spread("cpu"), min(loads), max(loads)))


if __name__ == "__main__":
    main()
