#!/usr/bin/env python3
"""Prints each figure of a vexlor_bench run beside its floor, with the ratio
of their minimum and median times over the repetitions."""
import json
import statistics
import sys

runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration" and "error_occurred" not in b:
        runs.setdefault(b["run_name"], []).append(b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]])


def stats(name):
    times = runs.get(name)
    return (min(times), statistics.median(times)) if times else None


def line(label, figure, floor):
    f, b = stats(figure), stats(floor)
    if not f or not b:
        print(f"{label:44s} (not measured)")
        return
    print(f"{label:44s} {f[0]:10.4g} {f[1]:10.4g} ms   floor {b[0]:9.4g} {b[1]:9.4g} ms"
          f"   ratio min {f[0] / b[0]:7.3g} median {f[1] / b[1]:7.3g}")


print("figure                                        min        median          floor min / median")
for mb in (1, 16, 64):
    for kind in ("EffectBlocks", "LongCurve"):
        name = f"BM_Parse{kind}/{mb}/iterations:1"
        s = stats(name)
        if s:
            print(f"parse {kind:12s} {mb:2d} MB: {mb / (s[0] / 1000):7.1f} MB/s best, {mb / (s[1] / 1000):7.1f} MB/s median")
        line(f"parse {kind} {mb} MB vs scan", name, f"BM_ScanScript/{mb}")
for kind in ("EffectBlocks", "LongCurve"):
    line(f"parse {kind} 64 MB vs 64 x 1 MB (linearity)", f"BM_Parse{kind}/64/iterations:1", f"BM_Parse{kind}/1/iterations:1")
    s64, s1 = stats(f"BM_Parse{kind}/64/iterations:1"), stats(f"BM_Parse{kind}/1/iterations:1")
    if s64 and s1:
        print(f"  time per MB at 64 MB / at 1 MB: min {s64[0] / 64 / s1[0]:.2f} median {s64[1] / 64 / s1[1]:.2f}")
for arg, label in ((1, "1 member"), (1000, "1000 members"), (0, "one 50 MB member")):
    line(f"data source disk, {label} vs read(2)", f"BM_DataSourceDisk/{arg}", f"BM_ReadSyscall/{arg}")
    line(f"data source rar, {label} vs unarr", f"BM_DataSourceArchive/{arg}", f"BM_UnarrExtract/{arg}")
    line(f"data source rar vs disk, {label}", f"BM_DataSourceArchive/{arg}", f"BM_DataSourceDisk/{arg}")
for size in ("800/600", "1024/768"):
    line(f"texture buffer {size} vs NULL upload", f"BM_TextureBufferCreate/{size}", f"BM_TextureUploadNull/{size}")
line("active selection 240000 vs 4000 effects", "BM_SelectActiveEffects/240000", "BM_SelectActiveEffects/4000")
s = stats("BM_SelectActiveEffects/240000")
if s:
    print(f"  240000 effects, 6 active: {s[0] * 1000:.2f} us a frame best, {s[1] * 1000:.2f} us median")
line("frame end 800x600, full pass vs clear+swap", "BM_FrameEndFullPass", "BM_FrameBareClearSwap")
line("frame end 800x600, skipped vs clear+swap", "BM_FrameEndSkipped", "BM_FrameBareClearSwap")
line("1000 preload steps, paced vs every step", "BM_LoadingPaced", "BM_LoadingEveryStep")
line("clouds pictures back to back vs one plain pass", "BM_CloudsGenerate", "BM_CloudsFloorPass")
line("clouds pictures back to back vs passes one by one", "BM_CloudsGenerate", "BM_CloudsPassesOneByOne")
line("clouds hand-over, picture ready, vs plain pass", "BM_CloudsHandOver/iterations:200", "BM_CloudsFloorPass")
