#!/usr/bin/env python3
"""Runs the real player on the sample, a slice of each section of its
timeline at two window sizes, and prints start-up by step, frames a second,
the main thread's own CPU as a share of wall time, and peak resident memory.
Run under an X server (make bench starts Xvfb)."""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PLAYER, SAMPLE = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
REPEAT = int(sys.argv[3]) if len(sys.argv) > 3 else 3
SLICE_MS = 4000
SECTIONS = [("intro (clouds)", 0), ("bitmaps", 7000), ("cube model", 14000), ("crossfade", 21000),
            ("post-processing", 26000), ("television", 38000), ("distortions", 43000),
            ("transitions", 64000), ("flares, particles", 85000), ("structures, text", 103000),
            ("iris, end", 127000)]
STEPS = ["Preloading resources..", "Loading effects...", "Loading alphabets...", "Loading models...",
         "Loading textures...", "Loading music...", "End of preloading."]
LABELS = {"start": "window, GL, splash", "Preloading resources..": "script", "Loading effects...": "effects",
          "Loading alphabets...": "alphabets", "Loading models...": "models, model textures",
          "Loading textures...": "textures", "Loading music...": "music"}


def main_thread_cpu_ns(pid):
    with open(f"/proc/{pid}/task/{pid}/schedstat") as f:
        return int(f.read().split()[0])


def peak_rss_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def own_cpu_share(pid, seconds=2.5, frequency=997):
    """The main thread's CPU in the player's own code (not in the GL driver or
    other libraries) as a share of wall time, sampled with perf."""
    data = tempfile.mktemp(prefix="vexlor-perf-")
    try:
        subprocess.run(["perf", "record", "-q", "-F", str(frequency), "-e", "cpu-clock", "-t", str(pid), "-o", data,
                        "--", "sleep", str(seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=seconds + 10)
        dsos = subprocess.run(["perf", "script", "-i", data, "-F", "ip,dso"], capture_output=True, text=True,
                              timeout=60).stdout.splitlines()
        if not dsos:
            return None
        return sum(1 for d in dsos if d.rstrip().endswith("/" + os.path.basename(PLAYER) + ")")) / frequency / seconds
    except (OSError, subprocess.SubprocessError):
        return None
    finally:
        if os.path.exists(data):
            os.remove(data)


def run(start, size):
    work = tempfile.mkdtemp(prefix="vexlor-player-bench-")
    try:
        shutil.copytree(os.path.join(SAMPLE, "data"), os.path.join(work, "data"))
        path = os.path.join(work, "data", "settings.txt")
        text = open(path).read()
        for key, value in (("StartTime", start), ("EndTime", start + SLICE_MS),
                           ("defaultWindowSizeX", size[0]), ("defaultWindowSizeY", size[1])):
            text = re.sub(rf"(\b{key}\s*=\s*)\d+", rf"\g<1>{value}", text)
        open(path, "w").write(text)
        log = os.path.join(work, "demoLog.txt")
        began = time.monotonic()
        process = subprocess.Popen([PLAYER], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen, marks, cpu, rss, own = 0, {}, [], 0, None
        while process.poll() is None:
            try:
                lines = open(log, encoding="latin-1").read().splitlines()
            except OSError:
                lines = []
            now = time.monotonic() - began
            for line in lines[seen:]:
                for step in STEPS:
                    if line.strip() == step and step not in marks:
                        marks[step] = now
            seen = len(lines)
            try:
                rss = max(rss, peak_rss_kb(process.pid))
                if "End of preloading." in marks and now > marks["End of preloading."] + 0.5:
                    cpu.append((now, main_thread_cpu_ns(process.pid)))
                    if own is None:
                        own = own_cpu_share(process.pid)
                        cpu.append((time.monotonic() - began, main_thread_cpu_ns(process.pid)))
            except OSError:
                pass
            time.sleep(0.002)
        lines = open(log, encoding="latin-1").read().splitlines()
        fps = [int(m.group(1)) for m in (re.search(r"time\s+-?\d+ms :\s*(\d+) fps", l) for l in lines) if m]
        share = None
        if len(cpu) >= 2 and cpu[-1][0] > cpu[0][0]:
            share = (cpu[-1][1] - cpu[0][1]) / 1e9 / (cpu[-1][0] - cpu[0][0])
        return marks, fps, share, own, rss
    finally:
        shutil.rmtree(work, ignore_errors=True)


def summary(values, scale=1.0, unit=""):
    values = [v * scale for v in values if v is not None]
    if not values:
        return "(not measured)"
    return f"min {min(values):8.2f}{unit} median {statistics.median(values):8.2f}{unit}"


peak = []
for size in ((800, 600), (1024, 768)):
    print(f"\nplayer at {size[0]} x {size[1]}, {SLICE_MS} ms of each section, {REPEAT} runs")
    startup = {}
    for name, start in SECTIONS:
        shares, owns, frames = [], [], []
        for _ in range(REPEAT):
            marks, fps, share, own, rss = run(start, size)
            peak.append(rss)
            shares.append(share)
            owns.append(own)
            if fps[1:]:
                frames.append(1000.0 / statistics.mean(fps[1:]))
            if start == 0:
                marks["start"] = 0.0
                for a, b in zip(["start"] + STEPS, STEPS):
                    if a in marks and b in marks:
                        startup.setdefault(LABELS[a], []).append(marks[b] - marks[a])
                if "End of preloading." in marks:
                    startup.setdefault("to the first frame", []).append(marks["End of preloading."])
        print(f"  {name:18s} frame {summary(frames, 1, ' ms')}  main thread CPU {summary(shares, 100, ' %')}"
              f"  of it in the player's own code {summary(owns, 100, ' %')}")
    print("  start-up of the first section, by step (the log polled every 2 ms):")
    for step, values in startup.items():
        print(f"    {step:26s} {summary(values, 1000, ' ms')}")
print(f"\npeak resident memory: {summary(peak, 1 / 1024, ' MB')}")
