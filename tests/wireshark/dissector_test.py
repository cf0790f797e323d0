#!/usr/bin/env python3
"""The Wireshark dissector of the on-network test's frames, through Debian's
tshark: on frames made here (what it claims, what it marks, what it leaves
to others) and on the captures of two real stations (its counts of each
kind are the stations' counts; damaged Echoes are marked as the Initiator
counts them).

    dissector_test.py --bin DIR --source DIR [GROUP]

GROUP: frames (no stations), stations (two stations in real time, run alone
like the other station tests). Each station test checks that both stations
kept pace before it looks at a count, and prints what both sides saw.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import test_groups  # noqa: E402
from test_groups import short_folder  # noqa: E402

ARGS = None
INITIATOR = bytes.fromhex("02004C500101")
RESPONDER = bytes.fromhex("02004C500201")
BROADCAST = b"\xff" * 6


def plugin():
    return os.path.join(ARGS.source, "wireshark", "parvo_on_network.lua")


def test_frame(destination, source, kind, data=None, length=b"\x00\x04", zero=0):
    data = bytes([0xA5]) * 1024 if data is None else data
    return destination + source + length + bytes([kind, zero]) + data


def damaged(offsets):
    data = bytearray([0xA5]) * 1024
    for offset in offsets:            # frame offsets, from 16
        data[offset - 16] ^= 0xFF
    return bytes(data)


def write_pcap(path, frames):
    with open(path, "wb") as f:
        f.write(struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
        for k, frame in enumerate(frames):
            f.write(struct.pack("<IIII", 1000 + k, 0, len(frame), len(frame)) + frame)


def tshark(capture, *fields, display_filter=None):
    """One tuple of `fields` per frame (or per frame the filter keeps)."""
    argv = ["tshark", "-X", "lua_script:" + plugin(), "-r", capture, "-T", "fields",
            "-E", "separator=\t", "-E", "occurrence=a", "-E", "aggregator=|"]
    if display_filter:
        argv += ["-Y", display_filter]
    for field in fields:
        argv += ["-e", field]
    done = subprocess.run(argv, capture_output=True, text=True, timeout=120)
    # tshark warns on standard error when it runs as root; a Lua error
    # would be there too, and shows as frames left unclaimed.
    lua_errors = [line for line in done.stderr.splitlines() if "Lua" in line]
    assert done.returncode == 0 and not lua_errors, done.stderr
    return [tuple(line.split("\t")) for line in done.stdout.splitlines()]


def summary(*captures):
    done = subprocess.run([os.path.join(ARGS.source, "scripts", "capture-summary")] + list(captures),
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr
    return done.stdout.splitlines()


def needs_tshark(case):
    if shutil.which("tshark") is None:
        case.skipTest("tshark is not installed (scripts/setup installs it)")


# Frames made here, in their order in one capture, with what the dissector
# shows for each: the Info column's start and its expert messages' starts;
# None where it must leave the frame to others.
ARP = (BROADCAST + INITIATOR + b"\x08\x06" + bytes.fromhex("0001080006040001") + INITIATOR
       + bytes(4) + bytes(6) + bytes([10, 0, 0, 1]) + bytes(18))
IPV4_UDP = (RESPONDER + INITIATOR + b"\x08\x00" + bytes.fromhex(
    "4500002400010000401100007f0000017f000002") + struct.pack(">HHHH", 9, 9, 16, 0)
    + bytes([0xA5]) * 8)
# An LLC TEST frame of 802.3 length 4 to the null SAP: the same first bytes
# as a Search, padded with zeros.
LLC_LENGTH_4 = BROADCAST + INITIATOR + b"\x00\x04" + bytes([0x00, 0x00, 0xE3, 0x00]) + bytes(42)
FRAMES = [
    ("a Search", test_frame(BROADCAST, INITIATOR, 0), "Search 1, Initiator > broadcast", []),
    ("its Reply", test_frame(INITIATOR, RESPONDER, 1), "Reply to Search 1, Responder > Initiator", []),
    ("a Data frame", test_frame(RESPONDER, INITIATOR, 2), "Data 1, Initiator > Responder", []),
    ("an Echo damaged at an even offset", test_frame(INITIATOR, RESPONDER, 3, damaged([40, 90])),
     "Echo of Data 1 [damaged: 2 bytes, first at 40]",
     ["Damaged test data: 2 bytes differ from A5h, the first at offset 40"]),
    ("a short Data frame", test_frame(RESPONDER, INITIATOR, 2)[:60], "Data 2 [short: 60 bytes]",
     ["Short frame: 60 bytes of 1040"]),
    ("an Echo damaged at odd offsets only", test_frame(INITIATOR, RESPONDER, 3, damaged([17, 1039])),
     "Echo of Data 2 [2 unchecked bytes differ]",
     ["Test data damaged only at odd offsets"]),
    ("an Echo without its Data", test_frame(INITIATOR, RESPONDER, 3), "Echo 3 without its Data",
     ["Echo without its Data frame"]),
    ("an End frame", test_frame(RESPONDER, INITIATOR, 4), "End 1, Initiator > Responder", []),
    ("a wrong byte after the kind", test_frame(RESPONDER, INITIATOR, 4, zero=7), "End 2",
     ["The byte after the kind is not 00h"]),
    ("the End of an Initiator that found no Responder", test_frame(BROADCAST, INITIATOR, 4),
     "End 1, Initiator > broadcast", []),
    ("an ARP request", ARP, None, None),
    ("an IPv4 datagram", IPV4_UDP, None, None),
    ("an LLC frame of length 4", LLC_LENGTH_4, None, None),
    ("an unknown kind", test_frame(RESPONDER, INITIATOR, 5), None, None),
    ("the length bytes the other way round", test_frame(RESPONDER, INITIATOR, 2, length=b"\x04\x00"),
     None, None),
    ("a test frame's head over data that is no test data",
     test_frame(RESPONDER, INITIATOR, 2, data=bytes(1024)), None, None),
]


class MadeFrames(unittest.TestCase):
    def setUp(self):
        needs_tshark(self)
        self.scratch = tempfile.mkdtemp(prefix="dissector-test-")
        self.addCleanup(shutil.rmtree, self.scratch, True)

    def test_each_frame_is_named_and_marked_or_left_to_others(self):
        capture = os.path.join(self.scratch, "made.pcap")
        write_pcap(capture, [frame for _, frame, _, _ in FRAMES])
        shown = tshark(capture, "frame.protocols", "_ws.col.Info", "_ws.expert.message")
        self.assertEqual(len(shown), len(FRAMES))
        for (name, _, info, marks), (protocols, column, messages) in zip(FRAMES, shown):
            with self.subTest(name):
                if info is None:
                    self.assertNotIn("parvo", protocols.split(":"), column)
                    continue
                self.assertEqual(protocols, "eth:parvo")
                self.assertTrue(column.startswith(info), column)
                messages = [m for m in messages.split("|") if m]
                self.assertEqual(len(messages), len(marks), messages)
                for message, mark in zip(messages, marks):
                    self.assertTrue(message.startswith(mark), message)

    def test_the_summary_counts_each_kind_and_each_mark(self):
        capture = os.path.join(self.scratch, "made.pcap")
        write_pcap(capture, [frame for _, frame, _, _ in FRAMES])
        empty = os.path.join(self.scratch, "empty.pcap")
        write_pcap(empty, [])
        self.assertEqual(summary(capture, empty), [
            capture + ": 16 frames, 10 of the test, 6 others",
            "  Search 1 Reply 1 Data 2 Echo 3 End 3",
            "  damaged test data 1 (Echo 1); damaged only where the stations do not look 1; short 1;"
            " Echoes without their Data 1",
            empty + ": 0 frames, 0 of the test, 0 others",
            "  Search 0 Reply 0 Data 0 Echo 0 End 0",
            "  damaged test data 0; damaged only where the stations do not look 0; short 0;"
            " Echoes without their Data 0"])

    def test_the_echo_names_the_frame_of_the_data_it_answers(self):
        capture = os.path.join(self.scratch, "made.pcap")
        write_pcap(capture, [frame for _, frame, _, _ in FRAMES])
        shown = tshark(capture, "frame.number", "parvo.exchange", "parvo.answers",
                       "parvo.data.differ", "parvo.data.differ_checked", "parvo.data.first_differ",
                       display_filter="parvo.kind == 3")
        self.assertEqual(shown, [("4", "1", "3", "2", "2", "40"), ("6", "2", "5", "2", "0", "17"),
                                 ("7", "3", "", "0", "0", "")])

    def test_it_runs_for_a_user_who_is_not_root(self):
        if os.geteuid() != 0:
            self.skipTest("the suite runs as a normal user already")
        # Its files in a folder nobody can reach: not under TMPDIR, which
        # may lie in a checkout only its owner may enter.
        scratch = tempfile.mkdtemp(prefix="dissector-nobody-", dir=short_folder())
        self.addCleanup(shutil.rmtree, scratch, True)
        os.chmod(scratch, 0o755)
        capture = os.path.join(scratch, "made.pcap")
        write_pcap(capture, [frame for _, frame, _, _ in FRAMES[:3]])
        os.chmod(capture, 0o644)
        copy = os.path.join(scratch, "parvo_on_network.lua")
        shutil.copy(plugin(), copy)
        os.chmod(copy, 0o644)
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        if subprocess.run(nobody + ["test", "-r", copy], capture_output=True).returncode != 0:
            self.skipTest("user nobody cannot reach %s (a folder above it is closed to others)" % scratch)
        done = subprocess.run(nobody + ["env", "HOME=" + scratch, "tshark", "-X", "lua_script:" + copy,
                                        "-r", capture], capture_output=True, text=True, timeout=60)
        print(done.stdout + done.stderr)
        self.assertEqual(done.returncode, 0)
        self.assertEqual([line.split("Parvolin")[1].split(",")[0].split()[1:] for line in
                          done.stdout.splitlines()], [["Search", "1"], ["Reply", "to", "Search", "1"],
                                                      ["Data", "1"]])


# Two stations on a point-to-point wire, each board writing its capture.
def initiator_keys(seconds):
    return ("Down Down Enter Down Down Enter Enter wait:%g Esc snap:done Space snap:result "
            "Esc Esc Esc Esc Esc" % seconds)


def responder_keys(seconds):
    return "Down Down Enter Down Down Enter Down Enter wait:%g snap:table Esc Esc Esc Esc" % (seconds + 3)


def snaps(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    return {line[4:]: lines[i + 1:i + 26] for i, line in enumerate(lines) if line.startswith("=== ")}


def count(row, last_column):
    return int(row[last_column - 9:last_column + 1])


class Station:
    def __init__(self, folder, name, node_id, keys, faults):
        self.home = os.path.join(folder, name)
        os.makedirs(self.home)
        self.capture = os.path.join(self.home, name + ".pcap")
        with open(os.path.join(self.home, "machine.json"), "w", encoding="utf-8") as f:
            f.write('{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", '
                    '"segment": "ptp://wire", "capture": "%s"%s}]}\n'
                    % (node_id, self.capture, (', "faults": ' + faults) if faults else ""))
        with open(os.path.join(self.home, "keys"), "w", encoding="utf-8") as f:
            f.write(keys + "\n")
        env = dict(os.environ, XDG_RUNTIME_DIR=folder, PARVO_MACHINE="machine.json",
                   PARVO_STATE=os.path.join(self.home, "state"), PARVO_KEYS="keys",
                   PARVO_SCREEN="screens")
        self.output = open(os.path.join(self.home, "output"), "w+", encoding="utf-8")
        self.process = subprocess.Popen([os.path.join(os.path.abspath(ARGS.bin), "parvolin"), "X"], cwd=self.home,
                                        env=env, stdout=self.output, stderr=subprocess.STDOUT)

    def finish(self):
        status = self.process.wait(timeout=60)
        self.output.seek(0)
        said = self.output.read()
        self.output.close()
        return status, said


# How many times a pair is run at most for one in which both kept pace.
RUNS_IN_PACE = 3

# Cases of two stations: the Responder's cable fault, and the Initiator's
# first result window.
STATION_CASES = [
    ("clean", None, "The on-network diagnostics shows that there is no errors !"),
    ("the Responder damages every 5th frame it sends", '{"wire": {"damage_every": 5}}',
     "There are some problems during receiving data from the"),
    ("the Responder damages only odd offsets", '{"wire": {"damage_every": 3, "damage_at": "odd"}}',
     "The on-network diagnostics shows that there is no errors !"),
]


class TwoStations(unittest.TestCase):
    def setUp(self):
        needs_tshark(self)

    def run_pair(self, faults, seconds=2):
        # A run in which a station fell behind real time (its host did not
        # run it) tells nothing of the frames: it is made again, three
        # times at most, each printed.
        for attempt in range(1, RUNS_IN_PACE + 1):
            # The wire's socket lies in it: a short folder.
            folder = tempfile.mkdtemp(prefix="dissector-stations-", dir=short_folder())
            self.addCleanup(shutil.rmtree, folder, True)
            os.chmod(folder, 0o700)   # the runtime folder of the wire's socket
            responder = Station(folder, "responder", "02:00:4C:50:02:01", responder_keys(seconds), faults)
            time.sleep(1)
            initiator = Station(folder, "initiator", "02:00:4C:50:01:01", initiator_keys(seconds), None)
            (istatus, isaid), (rstatus, rsaid) = initiator.finish(), responder.finish()
            i, r = snaps(os.path.join(initiator.home, "screens")), snaps(os.path.join(responder.home, "screens"))
            print("\n".join(["initiator (status %d): %s" % (istatus, isaid.strip())] + i.get("done", [])[4:20]
                            + ["responder (status %d): %s" % (rstatus, rsaid.strip())] + r.get("table", [])[4:20]))
            if "behind real time" not in isaid + rsaid or attempt == RUNS_IN_PACE:
                break
            print("run %d of %d: a station fell behind real time, so the pair runs again"
                  % (attempt, RUNS_IN_PACE))
        # First: stations that kept pace, and ended by themselves.
        for who, status, said in (("initiator", istatus, isaid), ("responder", rstatus, rsaid)):
            self.assertEqual(status, 0, "the %s ended with %d: %s" % (who, status, said))
            self.assertNotIn("behind real time", said, "the %s fell behind real time" % who)
        self.assertIn("Tx/Rx test OK", i["done"][7])
        self.assertIn("RESPONDER", r["table"][6])
        return initiator, responder, i, r

    def kinds_in(self, capture):
        shown = tshark(capture, "frame.protocols", "parvo.kind")
        self.assertTrue(all(protocols == "eth:parvo" for protocols, _ in shown),
                        "frames left unclaimed: %s" % [p for p, _ in shown if p != "eth:parvo"])
        return {name: sum(1 for _, kind in shown if kind == str(k))
                for k, name in enumerate(("Search", "Reply", "Data", "Echo", "End"))}

    def test_the_counts_of_each_kind_are_the_stations_counts(self):
        for name, faults, window in STATION_CASES:
            with self.subTest(name):
                initiator, responder, i, r = self.run_pair(faults)
                done, line = i["done"], r["table"][12]
                tx_ok, tx_fail, rx_ok, rx_fail = (count(done[row], 66) for row in (12, 13, 15, 16))
                r_tx_ok, r_tx_fail, r_rx_ok, r_rx_fail = (count(line, c) for c in (38, 49, 60, 71))
                self.assertEqual(done[9][32:49], "02 00 4C 50 02 01")
                self.assertEqual(line[11:28], "02 00 4C 50 01 01")
                self.assertEqual(r["table"][13][11:28], "-- -- -- -- -- --")
                self.assertIn(window, i["result"][8])
                self.assertEqual((tx_fail, r_tx_fail, r_rx_fail), (0, 0, 0))
                self.assertGreater(tx_ok, 100)
                ikinds, rkinds = self.kinds_in(initiator.capture), self.kinds_in(responder.capture)
                print("initiator's capture: %s\nresponder's capture: %s" % (ikinds, rkinds))
                # One Reply: the Responder served one Initiator (one line
                # of its table) and the Initiator found one Responder. It
                # answered the Initiator's last Search; the Responder's
                # board records only those that came once its test ran.
                served = sum(1 for row in r["table"][12:18] if "-- --" not in row)
                self.assertEqual(served, 1)
                self.assertGreaterEqual(ikinds["Search"], rkinds["Search"])
                self.assertGreaterEqual(rkinds["Search"], 1)
                for kinds in (ikinds, rkinds):
                    self.assertEqual((kinds["Reply"], kinds["End"]), (served, 5))
                    self.assertEqual(kinds["Data"], tx_ok)
                    self.assertEqual(kinds["Data"], r_rx_ok)
                    self.assertEqual(kinds["Echo"], rx_ok + rx_fail)
                    self.assertEqual(kinds["Echo"], r_tx_ok)
                # The Initiator's capture marks the Echoes it counted in
                # Packets Received Error, and only those.
                marked = tshark(initiator.capture, "parvo.kind", display_filter="parvo.damaged")
                self.assertEqual(len(marked), rx_fail)
                self.assertTrue(all(kind == ("3",) for kind in marked), marked)
                if faults:
                    self.assertGreater(len(tshark(initiator.capture, "frame.number",
                                                  display_filter="parvo.damaged or parvo.unchecked")),
                                       tx_ok // 6)
                self.assertEqual(tshark(initiator.capture, "frame.number",
                                        display_filter="parvo.orphan_echo or parvo.short"), [])
                self.assertEqual(summary(initiator.capture)[1], "  Search %d Reply 1 Data %d Echo %d End 5"
                                 % (ikinds["Search"], tx_ok, rx_ok + rx_fail))


GROUPS = {"frames": MadeFrames, "stations": TwoStations}


def main():
    global ARGS
    ARGS = test_groups.parse_arguments(GROUPS)
    return test_groups.run_groups(GROUPS, ARGS.group)


if __name__ == "__main__":
    sys.exit(main())
