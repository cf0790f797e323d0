#!/usr/bin/env python3
"""Labs of 1, 4 and 16 pairs across 2, 4 and 8 network namespaces, run by
scripts/lab, measured: the Data frames per second each Initiator sent (each
answered by an Echo) against the 587 a second a 10 Mbit/s segment carries
for a Data frame and its Echo, and each station's share of a CPU core.
The machine's load (uptime) is printed beside every figure: the stations
keep real time only while the machine has the cores to spare.

    bench/lab_pairs.py [--bin DIR] [--seconds N] [--join vxvde|tap] [--no-namespaces]
                       [--shapes PAIRS:HOSTS,...] [--pin CORES]

DIR defaults to build/bin (scripts/build); N seconds of test per lab
(default 10); the labs are of 1, 4 and 16 pairs across 2, 4 and 8 hosts
unless --shapes names others (64:32,128:64); --pin runs each lab's stations
on those cores (taskset), which gives the pairs per core. Needs root for the namespaces (--no-namespaces runs the same
pairs on VDE switches of this machine).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LIMIT = 587.4
SHAPES = [(1, 2), (4, 4), (16, 8)]   # pairs, namespaces


def lab(pairs, hosts, seconds):
    """Pair k's Initiator on host k, its Responder on the next host."""
    stations = [[] for _ in range(hosts)]
    for k in range(pairs):
        responder = "02:00:4C:50:02:%02X" % (k + 1)
        stations[k % hosts].append({"role": "initiator", "node_id": "02:00:4C:50:01:%02X" % (k + 1),
                                    "responder": responder})
        stations[(k + 1) % hosts].append({"role": "responder", "node_id": responder})
    return {"seconds": seconds,
            "hosts": [{"name": "h%d" % (h + 1), "stations": s} for h, s in enumerate(stations)]}


def load():
    with open("/proc/loadavg", encoding="utf-8") as f:
        return f.read().split()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--no-namespaces", action="store_true")
    parser.add_argument("--join", choices=("vxvde", "tap"), default="vxvde")
    parser.add_argument("--shapes", help="labs as PAIRS:HOSTS, comma-separated")
    parser.add_argument("--pin", help="cores for taskset, as 0-3")
    args = parser.parse_args()
    shapes = SHAPES
    if args.shapes:
        shapes = [tuple(int(n) for n in shape.split(":")) for shape in args.shapes.split(",")]
    if args.pin:
        print("stations pinned to cores %s" % args.pin)
    print("%d cores; load averages are of the last minute before and after each lab"
          % os.cpu_count())
    print("%-29s %-22s %-10s %-14s %-14s %-12s %s" % (
        "lab", "frames/s, clean pairs", "of 587", "Initiator CPU", "Responder CPU", "clean",
        "load before/after"))
    with tempfile.TemporaryDirectory() as folder:
        for pairs, hosts in shapes:
            path = os.path.join(folder, "lab.json")
            results = os.path.join(folder, "results.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(dict(lab(pairs, hosts, args.seconds), join=args.join), f)
            before = load()
            argv = [os.path.join(ROOT, "scripts", "lab"), "--bin", args.bin, "--results", results]
            if args.pin:
                argv = ["taskset", "-c", args.pin] + argv
            done = subprocess.run(argv + (["--no-namespaces"] if args.no_namespaces else []) + [path],
                                  capture_output=True, text=True)
            if done.returncode not in (0, 1):
                sys.exit(done.stderr.strip() or "scripts/lab failed")
            with open(results, encoding="utf-8") as f:
                out = json.load(f)
            # The rate of a pair that is not clean is no figure of the lab's
            # (one that lost its Echoes sends faster); those are listed below.
            rates = [o["frames_per_second"] for o in out if o["clean"]] or [0]
            icpu = [100 * o["initiator_cpu"] for o in out]
            rcpu = [100 * o["responder_cpu"] for o in out]
            lagging = sum(1 for o in out if o["initiator_lag_ms"] is not None
                          or o["responder_lag_ms"] is not None)
            where = "on switches" if args.no_namespaces else "across %d, %s" % (hosts, args.join)
            print("%-29s %-22s %-10s %-14s %-14s %-12s %s/%s%s" % (
                "%d pair%s %s" % (pairs, "s" if pairs > 1 else "", where),
                "%.0f-%.0f (mean %.0f)" % (min(rates), max(rates), statistics.mean(rates)),
                "%.0f-%.0f %%" % (100 * min(rates) / LIMIT, 100 * max(rates) / LIMIT),
                "%.1f-%.1f %%" % (min(icpu), max(icpu)), "%.1f-%.1f %%" % (min(rcpu), max(rcpu)),
                "%d of %d" % (sum(o["clean"] for o in out), pairs), before, load(),
                ", %d fell behind" % lagging if lagging else ""))
            for o in out:
                if not o["clean"]:
                    print("  pair %d: result %s (%s), Tx OK %s, Rx OK %s, Responder Rx OK %s %s" % (
                        o["pair"], "%02Xh" % o["result"] if o["result"] is not None else "-",
                        o["window"], o["tx_ok"], o["rx_ok"], o.get("responder_rx_ok"),
                        "; ".join(o["problems"])))


if __name__ == "__main__":
    main()
