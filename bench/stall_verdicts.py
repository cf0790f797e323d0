#!/usr/bin/env python3
# Stalls one process of an on-network test and says whether the verdict
# that came out is explained: each run is one pair, headless, in real time,
# on a point-to-point wire or on a VDE hub, with the Responder, the
# Initiator or the hub stopped (SIGSTOP, then SIGCONT) for a while in the
# middle of the test. A run is
#   clean        the Initiator's result is 80h and neither station said a word;
#   explained    a station printed a line on standard error that accounts for
#                it (fell behind, ring overflow, frames the segment refused);
#   UNEXPLAINED  errors, and no line on either side.
#
#   bench/stall_verdicts.py [--bin DIR] [--stop responder|initiator|hub|none]
#                           [--ms N [N ...]] [--runs K] [--hub] [--at S]
#                           [--seconds S] [--cores LIST] [--slices]
#
# --hub puts the pair on a `vde_switch --hub` (stopping the hub implies it);
# --slices starts the hub with the stations' short scheduler slices
# (scripts/short-slices); --cores pins stations and hub (taskset -c LIST).
# Run it under the real-time lock: flock /tmp/parvo-realtime.lock ...
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MENU = "Down Down Enter Down Down Enter"
WINDOWS = {
    "The on-network diagnostics shows that there is no errors !": "no errors",
    "There are some problems during receiving data from the": "receive errors",
    "There are some problems while sending data to the network.": "send errors",
    "The received data packets does not match the transmited": "missing data",
}


def snaps(path):
    try:
        lines = open(path, encoding="utf-8").read().split("\n")
    except OSError:
        return {}
    return {l[4:]: lines[i + 1:i + 26] for i, l in enumerate(lines) if l.startswith("=== ")}


def count(snap, row):
    field = snap[row][57:67].strip() if snap else ""
    return int(field) if field.isdigit() else None


def station(work, name, segment, node, keys, pin):
    home = os.path.join(work, name)
    os.makedirs(home)
    with open(os.path.join(home, "machine.json"), "w") as f:
        f.write('{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", "segment": "%s"}]}\n'
                % (node, segment))
    with open(os.path.join(home, "keys"), "w") as f:
        f.write(keys + "\n")
    env = dict(os.environ, PARVO_MACHINE="machine.json", PARVO_STATE=os.path.join(home, "state"),
               PARVO_KEYS="keys", PARVO_SCREEN="screens")
    argv = (["taskset", "-c", pin] if pin else []) + [os.path.join(BIN, "parvolin"), "X"]
    err = open(os.path.join(home, "stderr"), "wb")
    return subprocess.Popen(argv, cwd=home, env=env, stdout=subprocess.DEVNULL, stderr=err)


def stop_later(pid, at, ms):
    time.sleep(at)
    os.kill(pid, signal.SIGSTOP)
    time.sleep(ms / 1000.0)
    os.kill(pid, signal.SIGCONT)


def one_run(args, ms):
    work = tempfile.mkdtemp(prefix="parvo-stall-")
    hub = None
    try:
        if args.hub:
            sock = os.path.join(work, "hub")
            argv = (["taskset", "-c", args.cores] if args.cores else [])
            argv += ([os.path.join(ROOT, "scripts", "short-slices")] if args.slices else [])
            argv += ["vde_switch", "--hub", "--sock", sock]
            hub = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            for _ in range(250):
                if os.path.exists(os.path.join(sock, "ctl")):
                    break
                time.sleep(0.02)
            segment = "vde://" + sock
        else:
            segment = "ptp://" + os.path.join(work, "wire")
        settle = 1.0  # from the Initiator's Enter to the Reply, about
        rkeys = "%s Down Enter wait:%g snap:table Esc Esc Esc Esc" % (MENU, args.seconds + 4)
        ikeys = ("%s Enter wait:%g snap:last Esc snap:done Space snap:result Esc Esc Esc Esc Esc"
                 % (MENU, settle + args.seconds))
        r = station(work, "responder", segment, "02:00:4C:50:02:01", rkeys, args.cores)
        time.sleep(1.0)
        i = station(work, "initiator", segment, "02:00:4C:50:01:01", ikeys, args.cores)
        target = {"responder": r, "initiator": i, "hub": hub}.get(args.stop)
        stopper = None
        if target is not None and ms > 0:
            # The menus pass in no time; the Reply comes within 0.3 s.
            stopper = threading.Thread(target=stop_later,
                                       args=(target.pid, 0.3 + args.at, ms))
            stopper.start()
        for p in (i, r):
            try:
                p.wait(timeout=args.seconds + 40)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        if stopper:
            stopper.join()
        isn, rsn = snaps(os.path.join(work, "initiator", "screens")), snaps(os.path.join(work, "responder", "screens"))
        done = isn.get("done")
        tx, txf, rx, rxf = (count(done, k) for k in (12, 13, 15, 16))
        result = None
        if None not in (tx, txf, rx, rxf):
            result = 0x80 | (1 if rxf else 0) | (2 if txf else 0) | (4 if rx + rxf != tx + txf else 0)
        shown = isn.get("result")
        window = "none"
        if shown:
            text = shown[8][12:].strip("║ ").strip()
            window = next((n for t, n in WINDOWS.items() if text.startswith(t)), "none")
        table = rsn.get("table")
        r_ended = not (table and "RESPONDER" in table[6])
        said = {}
        for who in ("initiator", "responder"):
            text = open(os.path.join(work, who, "stderr"), encoding="utf-8", errors="replace").read()
            said[who] = [l for l in text.splitlines() if l.startswith("parvolin:")]
        lines = said["initiator"] + said["responder"]
        if result == 0x80 and not lines and not r_ended:
            verdict = "clean"
        elif lines:
            verdict = "explained"
        else:
            verdict = "UNEXPLAINED"
        return {"ms": ms, "result": result, "window": window, "tx": tx, "rx": rx,
                "responder_ended": r_ended, "said": said, "verdict": verdict}
    finally:
        if hub is not None:
            hub.terminate()
            hub.wait()
        shutil.rmtree(work, ignore_errors=True)


def main():
    global BIN
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    ap.add_argument("--stop", default="responder", choices=["responder", "initiator", "hub", "none"])
    ap.add_argument("--ms", type=float, nargs="+", default=[20, 21, 22])
    ap.add_argument("--runs", type=int, default=4)
    ap.add_argument("--hub", action="store_true")
    ap.add_argument("--slices", action="store_true")
    ap.add_argument("--at", type=float, default=1.5, help="seconds into the test of the stop")
    ap.add_argument("--seconds", type=float, default=3.0)
    ap.add_argument("--cores", default="0-3")
    args = ap.parse_args()
    if args.stop == "hub":
        args.hub = True
    BIN = os.path.abspath(args.bin)
    print("load average before: %.2f %.2f %.2f" % os.getloadavg())
    tally = {}
    for ms in args.ms:
        for n in range(args.runs):
            o = one_run(args, ms)
            tally[o["verdict"]] = tally.get(o["verdict"], 0) + 1
            res = "%02Xh" % o["result"] if o["result"] is not None else "-"
            print("%s %g ms run %d: %s %s Tx %s Rx %s%s  %s" % (
                args.stop, ms, n + 1, res, o["window"], o["tx"], o["rx"],
                " (R ended early)" if o["responder_ended"] else "", o["verdict"]))
            for who in ("initiator", "responder"):
                for line in o["said"][who]:
                    print("    %s: %s" % (who[0].upper(), line))
            sys.stdout.flush()
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    print(", ".join("%s %d" % kv for kv in sorted(tally.items())))
    return 1 if tally.get("UNEXPLAINED") else 0


if __name__ == "__main__":
    sys.exit(main())
