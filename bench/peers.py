#!/usr/bin/env python3
"""Side-by-side render cost of this synth and its peers through the peer benchmark host.

Runs a peer benchmark host over every plug-in in rounds, the order reversed every other round,
so that the machine's load falls on all of them alike; prints per plug-in the median and the
lowest thread CPU time for the 20 s phrase, and the median (and range) of the per-round ratios of
the first plug-in to each of the others. LV2 peers with a Qt interface need a display: run it
under xvfb-run.

The peer benchmark host is a program you pass by path (it is not part of this repository): an
offline plug-in host that, run as `HOST <VST3 bundle or LV2 URI> <seconds> <rate> <block>`, plays
the same fixed phrase through the plug-in and prints a JSON line starting with `{"plugin"` that
holds at least `thread_cpu_s` (this thread's CPU seconds inside the plug-in's process call) and
`nonfinite` (the count of non-finite samples).

    xvfb-run -a bench/peers.py PATH/TO/HOST --rounds 6 \\
        after="build/NolvBassSynth_artefacts/Release/VST3/Nolv Bass Synth.vst3" \\
        synthv1=http://synthv1.sourceforge.net/lv2 calf=http://calf.sourceforge.net/plugins/Monosynth
"""
import argparse
import json
import os
import statistics
import subprocess


def load():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def run(peerbench, plugin, rate, block, seconds):
    out = subprocess.run([peerbench, plugin, str(seconds), str(rate), str(block)],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    lines = [l for l in out.splitlines() if l.startswith('{"plugin"')]
    if not lines:
        raise SystemExit("no result from %s:\n%s" % (plugin, out[-2000:]))
    result = json.loads(lines[-1])
    if result["nonfinite"]:
        raise SystemExit("%s rendered non-finite samples" % plugin)
    return result["thread_cpu_s"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("peerbench", help="path to the peer benchmark host (see above)")
    ap.add_argument("plugins", nargs="+", help="name=bundle-or-URI; the first is compared with the others")
    ap.add_argument("--rounds", type=int, default=6)
    ap.add_argument("--seconds", type=float, default=20.0)
    ap.add_argument("--configs", default="48000/512,44100/64")
    args = ap.parse_args()
    if not (os.path.isfile(args.peerbench) and os.access(args.peerbench, os.X_OK)):
        raise SystemExit("no peer benchmark host at %s (pass the path of the built program)" % args.peerbench)
    plugins = [p.split("=", 1) for p in args.plugins]
    first = plugins[0][0]

    for config in args.configs.split(","):
        rate, block = (int(v) for v in config.split("/"))
        print("## %d Hz, %d-sample blocks (load average %s at the start)" % (rate, block, load()))
        cpu = {name: [] for name, _ in plugins}
        ratios = {name: [] for name, _ in plugins[1:]}
        for r in range(args.rounds):
            order = plugins if r % 2 == 0 else list(reversed(plugins))
            got = {name: run(args.peerbench, path, rate, block, args.seconds) for name, path in order}
            for name in got:
                cpu[name].append(got[name])
            for name in ratios:
                ratios[name].append(got[first] / got[name])
        print("| plug-in | thread CPU s per %.0f s: median (min) | realtime × |" % args.seconds)
        print("|---|---:|---:|")
        for name, _ in plugins:
            m = statistics.median(cpu[name])
            print("| %s | %.4f (%.4f) | %.0f |" % (name, m, min(cpu[name]), args.seconds / m))
        print("| ratio | median | range |")
        print("|---|---:|---:|")
        for name in ratios:
            print("| %s / %s | %.2f | %.2f .. %.2f |" % (first, name, statistics.median(ratios[name]),
                                                      min(ratios[name]), max(ratios[name])))
        print("(load average %s at the end)" % load())


if __name__ == "__main__":
    main()
