#!/usr/bin/env python3
"""What leaves the host keeps cable pace: a pair of headless stations on a
VDE hub and a listener on the same hub that notes when each frame came
(the host's monotonic clock). Printed per station: the share of its
consecutive frames no closer than a frame's cable time less 50 us (the
cable time of the later one: preamble, bytes with the check sequence the
segment does not carry, and the gap, at 10 Mbit/s), the closest two; and
for the Responder's Echoes, how many came before their Data frame's cable
time had passed since the Data frame (the n-th Echo answers the n-th
Data frame).

    bench/cable_pace.py [--bin DIR] [--seconds N] [--pin CORES]

DIR defaults to build/bin (scripts/build); N seconds of test (default 10);
CORES for taskset (default 0-3). Needs vde_switch (Debian's vde2).
"""
import argparse
import ctypes
import os
import select
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
KIND_OFFSET = 14
DATA, ECHO = 2, 3
SLACK_NS = 50_000
MENU = "Down Down Enter Down Down Enter"


def cable_time_ns(length):
    """A frame of `length` bytes as the segment carries it (no check
    sequence, at least 60 bytes) on a 10 Mbit/s cable."""
    return (64 + 8 * (max(length, 60) + 4) + 96) * 100


def station(folder, name, segment, node_id, keys, binary, pin):
    home = os.path.join(folder, name)
    os.makedirs(home)
    with open(os.path.join(home, "machine.json"), "w", encoding="utf-8") as f:
        f.write('{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", "segment": "%s"}]}\n'
                % (node_id, segment))
    with open(os.path.join(home, "keys"), "w", encoding="utf-8") as f:
        f.write(keys + "\n")
    env = dict(os.environ, PARVO_MACHINE="machine.json", PARVO_STATE=os.path.join(home, "state"),
               PARVO_KEYS="keys", PARVO_SCREEN="screens")
    with open(os.path.join(home, "stderr"), "w", encoding="utf-8") as err:
        return subprocess.Popen(["taskset", "-c", pin, binary, "X"], cwd=home, env=env,
                                stdout=subprocess.DEVNULL, stderr=err)


def listen(hub, until_ns):
    """(time, source, kind, length) of every frame on the hub until then."""
    vde = ctypes.CDLL("libvdeplug.so.2")
    vde.vde_open_real.restype = ctypes.c_void_p
    vde.vde_open_real.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_void_p]
    vde.vde_recv.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int]
    vde.vde_recv.restype = ctypes.c_ssize_t
    vde.vde_datafd.argtypes = [ctypes.c_void_p]
    connection = vde.vde_open_real(("vde://" + hub).encode(), b"cable pace listener", 1, None)
    if not connection:
        sys.exit("cannot plug the listener into " + hub)
    fd = vde.vde_datafd(connection)
    buffer = ctypes.create_string_buffer(2048)
    seen = []
    while time.monotonic_ns() < until_ns:
        ready, _, _ = select.select([fd], [], [], 0.2)
        if not ready:
            continue
        now = time.monotonic_ns()
        got = vde.vde_recv(connection, buffer, 2048, 0)
        if got > KIND_OFFSET:
            raw = buffer.raw[:got]
            seen.append((now, raw[6:12].hex(":"), raw[KIND_OFFSET], got))
    return seen


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "bin"))
    parser.add_argument("--seconds", type=int, default=10)
    parser.add_argument("--pin", default="0-3")
    args = parser.parse_args()
    binary = os.path.join(os.path.abspath(args.bin), "parvolin")  # the stations run elsewhere
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("%d cores, stations pinned to %s; load before: %s"
              % (os.cpu_count(), args.pin, f.read().split()[0]))
    with tempfile.TemporaryDirectory(prefix="parvo-pace-") as folder:
        hub = os.path.join(folder, "hub")
        # (A switch whose standard input ends goes away: it gets a pipe.)
        switch = subprocess.Popen(["vde_switch", "--hub", "--sock", hub],
                                  stdin=subprocess.PIPE, stdout=subprocess.DEVNULL)
        try:
            for _ in range(50):
                if os.path.exists(hub):
                    break
                time.sleep(0.1)
            responder = station(folder, "r", "vde://" + hub, "02:00:4C:50:02:01",
                                "%s Down Enter wait:%d Esc Esc Esc Esc" % (MENU, args.seconds + 4),
                                binary, args.pin)
            time.sleep(1)
            initiator = station(folder, "i", "vde://" + hub, "02:00:4C:50:01:01",
                                "%s Enter wait:%d Esc Esc Esc Esc Esc" % (MENU, args.seconds),
                                binary, args.pin)
            seen = listen(hub, time.monotonic_ns() + (args.seconds + 2) * 1_000_000_000)
            initiator.wait()
            responder.wait()
            for name in ("i", "r"):
                with open(os.path.join(folder, name, "stderr"), encoding="utf-8") as f:
                    for line in f:
                        print("  %s said: %s" % ("Initiator" if name == "i" else "Responder",
                                                 line.rstrip()))
        finally:
            switch.terminate()
            switch.wait()
    with open("/proc/loadavg", encoding="utf-8") as f:
        print("load after: %s" % f.read().split()[0])
    by_source = {}
    for entry in seen:
        by_source.setdefault(entry[1], []).append(entry)
    for source, frames in sorted(by_source.items()):
        gaps = [(b[0] - a[0], cable_time_ns(b[3])) for a, b in zip(frames, frames[1:])]
        if not gaps:
            continue
        paced = sum(1 for gap, cable in gaps if gap >= cable - SLACK_NS)
        closest = min(gap for gap, _ in gaps)
        print("%s: %d frames, %.2f %% of consecutive ones no closer than their cable time less 50 us,"
              " the closest %.0f us apart" % (source, len(frames), 100 * paced / len(gaps),
                                               closest / 1000))
    # The n-th Echo answers the n-th Data frame (a Responder echoes each in
    # turn; on a clean run none is lost).
    data = [(when, length) for when, _, kind, length in seen if kind == DATA]
    echoes = [(when, length) for when, _, kind, length in seen if kind == ECHO]
    pairs = list(zip(data, echoes))
    if pairs:
        after = [echo[0] - sent[0] for sent, echo in pairs]
        early = sum(1 for (sent, echo), gap in zip(pairs, after) if gap < cable_time_ns(echo[1]))
        print("Echoes: %d of %d Data frames, %d before their Data frame's cable time had passed;"
              " the soonest %.0f us after its Data frame" % (len(echoes), len(data), early,
                                                           min(after) / 1000))


if __name__ == "__main__":
    main()
