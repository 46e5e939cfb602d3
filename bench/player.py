#!/usr/bin/env python3
"""Runs the real player on the sample, a slice of each section of its
timeline at two window sizes, and prints start-up by step, the frame time of
each section (median and 95th percentile of the intervals between buffer
swaps, logged by a preloaded shim), the main thread's own CPU as a share of
wall time, and peak resident memory. Frame times are set against a floor
program drawing the section's full-frame copies and quads in a bare window,
start-up against the raw decodes and a bare GL window, both in the same run.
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
FLOORS = os.path.join(os.path.dirname(PLAYER), "bench")
SHIM = os.path.join(FLOORS, "libvexlor_swaptimes.so")
FRAME_FLOOR, START_FLOOR = os.path.join(FLOORS, "vexlor_framefloor"), os.path.join(FLOORS, "vexlor_startfloor")
FLOOR_FRAMES = 150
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


def blur_passes(block):
    """Quads and copies of the blur ladder: one per doubling of the radius and direction."""
    radius = int(float(key(block, "radius", "0")))
    steps = radius.bit_length() if radius > 0 else 0
    return steps * ((key(block, "horizontal", "true") == "true") + (key(block, "vertical", "true") == "true"))


def key(block, name, default):
    m = re.search(rf"^\s*{name}\s*=\s*([^\s#]+)", block, re.M)
    return m.group(1) if m else default


# (full-frame copies, full-window textured quads) a frame, read from each effect's drawing.
FRAME_WORK = {
    "Blur_Box": lambda b: (1 + blur_passes(b), 2 + blur_passes(b)),
    "Blur_Motion": lambda b: (2, 3),
    "Blur_Radial": lambda b: (1, int(key(b, "times", "1"))),
    "Postprocess_Glow": lambda b: (3 + blur_passes(b), 3 + int(key(b, "accumulation", "1")) + blur_passes(b)),
    "Postprocess_Saturate": lambda b: (2, 3),
    "Postprocess_Inverse": lambda b: (1, 1),
    "Postprocess_TelevisionNoise": lambda b: (1, 2),
    "Postprocess_TelevisionLines": lambda b: (0, 1),
    "System_Rendertotexture": lambda b: (1, 0),
    "Transition_Crossfade": lambda b: (0, 1),
    "Transition_Fade": lambda b: (0, 1),
    "Transition_FourQuads": lambda b: (0, 1),
    "Transition_FadingStrips": lambda b: (0, 2),
    "Transition_FadingTiles": lambda b: (0, 2),
    "Transition_Cellrotation": lambda b: (0, 2),
    "Transition_CellExplosion": lambda b: (0, 2),
}
for _name in ("Aqua", "GaussBell", "Lateral", "Mosaic", "Pixelize", "Standard", "Water"):
    FRAME_WORK["Distortion_" + _name] = lambda b: (1, 1)


def frame_work(start):
    """Copies and quads of the effects active in a slice, the median over its
    frames (sampled every 50 ms), counted from the script."""
    script = open(os.path.join(SAMPLE, "data", "script.txt"), encoding="latin-1").read()
    script = re.sub(r"#[^\n]*", "", script)
    effects = []
    for m in re.finditer(r'effect\("(\w+)"\)\s*\{(.*?)\n\}', script, re.S):
        if m.group(1) in FRAME_WORK:
            effects.append((int(key(m.group(2), "begin", "0")), int(key(m.group(2), "end", "0")),
                            FRAME_WORK[m.group(1)](m.group(2))))
    counts = [[w for b, e, w in effects if b <= t <= e] for t in range(start, start + SLICE_MS, 50)]
    copies = statistics.median(sum(w[0] for w in c) for c in counts)
    quads = statistics.median(sum(w[1] for w in c) for c in counts)
    return int(copies), int(quads)


def percentile(values, q):
    values = sorted(values)
    return values[int(q * (len(values) - 1) + 0.5)]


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
        swaps = os.path.join(work, "swaps.txt")
        environment = dict(os.environ, LD_PRELOAD=SHIM, VEXLOR_SWAP_TIMES=swaps)
        began_ns = time.monotonic_ns()
        began = began_ns / 1e9
        process = subprocess.Popen([PLAYER], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=environment)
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
        frames = []
        if "End of preloading." in marks and os.path.exists(swaps):
            # Frames of the timeline only: half a second after the loading screen's last.
            first = began_ns + int((marks["End of preloading."] + 0.5) * 1e9)
            times = [int(t) for t in open(swaps).read().split() if int(t) >= first]
            frames = [(b - a) / 1e6 for a, b in zip(times, times[1:])]
        share = None
        if len(cpu) >= 2 and cpu[-1][0] > cpu[0][0]:
            share = (cpu[-1][1] - cpu[0][1]) / 1e9 / (cpu[-1][0] - cpu[0][0])
        return marks, frames, share, own, rss
    finally:
        shutil.rmtree(work, ignore_errors=True)


def summary(values, scale=1.0, unit=""):
    values = [v * scale for v in values if v is not None]
    if not values:
        return "(not measured)"
    return f"min {min(values):8.2f}{unit} median {statistics.median(values):8.2f}{unit}"


def ratio(values, floors):
    values, floors = [v for v in values if v is not None], [f for f in floors if f is not None]
    if not values or not floors or min(floors) <= 0 or statistics.median(floors) <= 0:
        return "(not measured)"
    return f"ratio min {min(values) / min(floors):6.2f} median {statistics.median(values) / statistics.median(floors):6.2f}"


def frame_floor(size, work):
    """Median and 95th percentile (ms) of the floor program's frames."""
    try:
        out = subprocess.run([FRAME_FLOOR, str(size[0]), str(size[1]), str(work[0]), str(work[1]), str(FLOOR_FRAMES)],
                             capture_output=True, text=True, timeout=120).stdout.split()
        return float(out[0]), float(out[1])
    except (OSError, subprocess.SubprocessError, IndexError, ValueError):
        return None, None


def start_floor(size):
    """Window with GL context and one swap, image decodes, music opening (s)."""
    try:
        out = subprocess.run([START_FLOOR, os.path.join(SAMPLE, "data"), music_file(), str(size[0]), str(size[1])],
                             capture_output=True, text=True, timeout=120).stdout.split()
        return {k: float(v) / 1000 for k, v in zip(("window", "images", "music"), out[:3])}
    except (OSError, subprocess.SubprocessError, ValueError):
        return {}


def music_file():
    text = open(os.path.join(SAMPLE, "data", "settings.txt"), encoding="latin-1").read()
    m = re.search(r'\bMusicFile\s*=\s*"([^"]+)"', text)
    return os.path.join(SAMPLE, m.group(1) if m else "data/music/tune.mod")


# Each player step beside the floor doing its raw part.
START_FLOORS = [("window, GL, splash", ["window, GL, splash"], ["window"], "a bare SDL window, GL context, one swap"),
                ("images", ["alphabets", "models, model textures", "textures"], ["images"],
                 "DevIL decode of every image of the sample"),
                ("music", ["music"], ["music"], "libopenmpt opening the module and its length"),
                ("to the first frame", ["to the first frame"], ["window", "images", "music"], "the three together")]

peak = []
for size in ((800, 600), (1024, 768)):
    print(f"\nplayer at {size[0]} x {size[1]}, {SLICE_MS} ms of each section, {REPEAT} runs")
    startup, floors = {}, []
    for name, start in SECTIONS:
        work = frame_work(start)
        shares, owns, medians, p95s, floor_medians, floor_p95s = [], [], [], [], [], []
        for _ in range(REPEAT):
            marks, frames, share, own, rss = run(start, size)
            peak.append(rss)
            shares.append(share)
            owns.append(own)
            if frames:
                medians.append(statistics.median(frames))
                p95s.append(percentile(frames, 0.95))
            fm, fp = frame_floor(size, work)
            floor_medians.append(fm)
            floor_p95s.append(fp)
            if start == 0:
                marks["start"] = 0.0
                for a, b in zip(["start"] + STEPS, STEPS):
                    if a in marks and b in marks:
                        startup.setdefault(LABELS[a], []).append(marks[b] - marks[a])
                if "End of preloading." in marks:
                    startup.setdefault("to the first frame", []).append(marks["End of preloading."])
                floors.append(start_floor(size))
        print(f"  {name:18s} frame median {summary(medians, 1, ' ms')}  95th percentile {summary(p95s, 1, ' ms')}"
              f"  main thread CPU {summary(shares, 100, ' %')}  of it in the player's own code {summary(owns, 100, ' %')}")
        print(f"  {'':18s} floor, {work[0]} copies and {work[1]} quads a frame: median {summary(floor_medians, 1, ' ms')}"
              f"  95th percentile {summary(floor_p95s, 1, ' ms')}")
        print(f"  {'':18s} against the floor: median {ratio(medians, floor_medians)}  95th percentile {ratio(p95s, floor_p95s)}")
    print("  start-up of the first section, by step (the log polled every 2 ms):")
    for step, values in startup.items():
        print(f"    {step:26s} {summary(values, 1000, ' ms')}")
    print("  start-up against its floor (raw decodes and a bare window, measured after each run):")
    for label, steps, parts, what in START_FLOORS:
        runs = len(startup.get(steps[0], []))
        values = [sum(startup[s][i] for s in steps if s in startup and i < len(startup[s])) for i in range(runs)]
        floor = [sum(f[p] for p in parts) for f in floors if all(p in f for p in parts)]
        print(f"    {label:20s} {summary(values, 1000, ' ms')}  floor {summary(floor, 1000, ' ms')}  {ratio(values, floor)}"
              f"  ({what})")
print(f"\npeak resident memory: {summary(peak, 1 / 1024, ' MB')}")
