#!/usr/bin/env python3
"""Before-and-after timing of two nolv_bench builds on a shared, noisy machine.

Runs the two binaries alternately (A B, B A, A B, ...), each run a few repetitions of every case
the filter selects, and prints per case the median and the fastest CPU time per block of each
build and the change. Other processes only ever add time, so the minimum is the steadier figure;
the median shows what a run usually costs. The load average is printed at the start and the end.

    bench/ab.py BEFORE/nolv_bench build/nolv_bench --runs 6 --filter 'ProcessBlock_(Init|Heavy)'
"""
import argparse
import json
import statistics
import subprocess


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run(binary, pattern, min_time, reps):
    out = subprocess.run([binary, "--benchmark_filter=" + pattern, "--benchmark_min_time=%g" % min_time,
                          "--benchmark_repetitions=%d" % reps, "--benchmark_format=json"],
                         check=True, capture_output=True, text=True).stdout
    times = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            times.setdefault(b["run_name"], []).append(b["cpu_time"])
    return times


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("before")
    ap.add_argument("after")
    ap.add_argument("--runs", type=int, default=6, help="runs of each binary, alternated")
    ap.add_argument("--reps", type=int, default=3, help="repetitions per run")
    ap.add_argument("--min-time", type=float, default=0.2)
    ap.add_argument("--filter", default="ProcessBlock_(Init|Heavy)")
    args = ap.parse_args()

    print("# load average at the start: " + load())
    samples = ({}, {})
    for r in range(args.runs):
        order = (0, 1) if r % 2 == 0 else (1, 0)
        for which in order:
            binary = (args.before, args.after)[which]
            for name, t in run(binary, args.filter, args.min_time, args.reps).items():
                samples[which].setdefault(name, []).extend(t)
    print("# load average at the end: " + load())

    print("| case | before µs: median (min) | after µs: median (min) | change (median) | change (min) |")
    print("|---|---:|---:|---:|---:|")
    for name in samples[0]:
        if name not in samples[1]:
            continue
        a, b = samples[0][name], samples[1][name]
        ma, mb = statistics.median(a), statistics.median(b)
        print("| %s | %.1f (%.1f) | %.1f (%.1f) | %+.0f %% | %+.0f %% |" % (
            name, ma, min(a), mb, min(b), 100.0 * (mb / ma - 1.0), 100.0 * (min(b) / min(a) - 1.0)))


if __name__ == "__main__":
    main()
