#!/usr/bin/env python3
"""scripts/lab as a user runs it: labs in network namespaces (and without
them), their table and results, the descriptions it refuses, and nothing
left behind after an interrupted run.

    lab_test.py --bin DIR --source DIR [GROUP]

GROUP (descriptions, reading, two_hosts, loss, interrupted, without_namespaces) runs
one group; the status is 77 when every test run was skipped (no root, no
namespaces), so that CTest reports the group as skipped with the reason.
The stations run in real time: each test checks that every station kept
pace before it looks at a count, and prints what both sides saw.
"""
import glob
import json
import os
import pty
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import test_groups  # noqa: E402
from test_groups import short_folder  # noqa: E402

ARGS = None


def source(*parts):
    return os.path.join(ARGS.source, *parts)


def namespaces_can_be_made():
    if os.geteuid() != 0:
        return "network namespaces need root"
    name = "parvolab-probe-%d" % os.getpid()
    done = subprocess.run(["ip", "netns", "add", name], capture_output=True, text=True)
    if done.returncode != 0:
        return "no network namespace can be made here: " + done.stderr.strip()
    subprocess.run(["ip", "netns", "delete", name])
    return None


def station(role, node, partner=None):
    s = {"role": role, "node_id": "02:00:4C:50:%s" % node}
    if partner:
        s["responder"] = "02:00:4C:50:%s" % partner
    return s


# One Responder host serving two Initiators, the second on a cable that
# loses frames: one pair clean, one whose Initiator misses data. (No delay:
# every frame the filter holds back and lets go late is one more chance of
# a burst at the Responder's ring.)
LOSS_LAB = {"seconds": 3, "hosts": [
    {"name": "server", "stations": [station("responder", "02:01"), station("responder", "02:02")]},
    {"name": "clean", "stations": [station("initiator", "01:01", "02:01")]},
    {"name": "lossy", "cable": {"loss": 10},
     "stations": [station("initiator", "01:02", "02:02")]}]}


NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]




# How many times a lab is run at most for one in which every station kept
# pace (Lab.run_in_pace).
RUNS_IN_PACE = 3


def stations_behind(results_file):
    """The stations of a lab's results that fell behind real time:
    "pair N initiator" and the like; none where there are no results."""
    try:
        with open(results_file, encoding="utf-8") as f:
            pairs = json.load(f)
    except (OSError, ValueError):
        return []
    return ["pair %s %s" % (p["pair"], side) for p in pairs for side in ("initiator", "responder")
            if p.get(side + "_lag_ms") is not None]


class Lab:
    """One run of scripts/lab in a short scratch folder of its own (its
    TMPDIR too, so the lab's own folder is found, and found gone)."""

    def __init__(self, description, *options):
        self.scratch = tempfile.mkdtemp(prefix="lab-test-", dir=short_folder())
        self.tmp = os.path.join(self.scratch, "tmp")
        os.makedirs(self.tmp)
        self.file = os.path.join(self.scratch, "lab.json")
        with open(self.file, "w", encoding="utf-8") as f:
            json.dump(description, f)
        self.results_file = os.path.join(self.scratch, "results.json")
        self.argv = [source("scripts", "lab"), "--bin", ARGS.bin, "--results",
                     self.results_file] + list(options) + [self.file]
        self.env = dict(os.environ, TMPDIR=self.tmp)

    def without_root(self):
        """Runs as nobody where the tests run as root, in folders nobody
        may write. The checkout may be one only its owner may enter (a clone
        under /root, or in a `mktemp -d` folder): the runner, its package,
        its schema and the program run from copies in the scratch folder.
        Where nobody cannot reach even that, the test is skipped."""
        if os.geteuid() != 0:
            return self
        copy = os.path.join(self.scratch, "nobody")
        shutil.copytree(source("scripts", "parvolab"), os.path.join(copy, "scripts", "parvolab"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copy2(source("scripts", "lab"), os.path.join(copy, "scripts", "lab"))
        os.makedirs(os.path.join(copy, "docs"))
        shutil.copy2(source("docs", "lab.schema.json"), os.path.join(copy, "docs"))
        os.makedirs(os.path.join(copy, "bin"))
        shutil.copy2(os.path.join(self.argv[self.argv.index("--bin") + 1], "parvolin"),
                     os.path.join(copy, "bin"))
        for top, folders, files in os.walk(copy):
            os.chmod(top, 0o755)
            for name in files:
                path = os.path.join(top, name)
                os.chmod(path, 0o755 if os.access(path, os.X_OK) else 0o644)
        for folder in (self.scratch, self.tmp):
            os.chmod(folder, 0o777)
        os.chmod(self.file, 0o644)
        runner = os.path.join(copy, "scripts", "lab")
        binary = os.path.join(copy, "bin", "parvolin")
        probe = subprocess.run(NOBODY + ["sh", "-c", 'test -r "$1" && test -x "$2"', "probe",
                                         runner, binary], capture_output=True)
        if probe.returncode != 0:
            raise unittest.SkipTest("user nobody cannot reach %s (a folder above it is closed "
                                    "to others)" % copy)
        self.argv[0] = runner
        self.argv[self.argv.index("--bin") + 1] = os.path.join(copy, "bin")
        self.argv = NOBODY + self.argv
        return self

    def run(self, timeout=120):
        self.done = subprocess.run(self.argv, capture_output=True, text=True, env=self.env,
                                   timeout=timeout)
        print("\n$ " + " ".join(self.argv) + "\n" + self.done.stdout + self.done.stderr)
        return self.done

    def run_in_pace(self, attempts=RUNS_IN_PACE, timeout=120):
        """Runs the lab until no station fell behind real time, `attempts`
        times at most. A station its host did not run for longer than its
        ring holds cannot vouch for its counts, and says so: such a run
        tells nothing about the wire or the boards, so it is made again
        (each one printed); a station that falls behind every time is the
        test's failure, with what it said."""
        for attempt in range(1, attempts + 1):
            done = self.run(timeout)
            behind = stations_behind(self.results_file)
            if not behind or attempt == attempts:
                return done
            print("run %d of %d: %s fell behind real time (the host did not run it), so the "
                  "lab runs again" % (attempt, attempts, ", ".join(behind)))
        return done

    def results(self):
        with open(self.results_file, encoding="utf-8") as f:
            return json.load(f)


class LabCase(unittest.TestCase):
    def lab(self, description, *options):
        lab = Lab(description, *options)
        self.addCleanup(shutil.rmtree, lab.scratch, True)
        return lab

    def assert_kept_pace(self, pair):
        # First: a station that could not keep real time says nothing about
        # the wire.
        for side in ("initiator", "responder"):
            self.assertEqual(pair[side + "_status"], 0, pair["problems"])
            self.assertIsNone(pair[side + "_lag_ms"], "the %s fell behind real time" % side)
            self.assertFalse(pair[side + "_ended_early"], pair["problems"])

    def assert_clean(self, pair):
        self.assert_kept_pace(pair)
        self.assertEqual(pair["found"], pair["responder"].replace(":", " "))
        self.assertEqual((pair["result"], pair["window"]), (0x80, "no errors"))
        self.assertGreater(pair["tx_ok"], 100)
        self.assertEqual(pair["rx_ok"], pair["tx_ok"])
        self.assertEqual((pair["tx_fail"], pair["rx_fail"]), (0, 0))
        # The Responder's line mirrors the Initiator's counts.
        self.assertEqual(pair["responder_rx_ok"], pair["tx_ok"])
        self.assertEqual(pair["responder_tx_ok"], pair["rx_ok"])
        self.assertTrue(pair["clean"])


class NeedsNamespaces(LabCase):
    def setUp(self):
        why = namespaces_can_be_made()
        if why:
            self.skipTest(why)


class TwoHosts(NeedsNamespaces):
    def test_one_pair_across_two_namespaces_is_clean_on_both_sides(self):
        with open(source("examples", "lab-two-hosts.json"), encoding="utf-8") as f:
            description = json.load(f)
        description["seconds"] = 3
        for join in ("vxvde", "tap"):
            with self.subTest(join=join):
                description["join"] = join
                lab = self.lab(description)
                done = lab.run_in_pace()
                pair, = lab.results()
                self.assert_clean(pair)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stdout.strip().split("\n")[-1], "1 pairs: 1 clean, 0 with errors")
                row = done.stdout.split("\n")[1].split()
                self.assertEqual(row[:9], ["1", "right", ">", "left", str(pair["tx_ok"]),
                                           str(pair["rx_ok"]), "0", "80h", "no"])
                self.assertIn("frames/s", done.stdout)


def check_loss_lab(case, lab):
    done = lab.run_in_pace()
    clean, lossy = lab.results()
    case.assert_kept_pace(clean)
    case.assert_kept_pace(lossy)
    case.assert_clean(clean)
    # The lossy cable: Echoes (and Data frames) went missing, and the
    # Initiator explains it with the missing-data window.
    case.assertEqual((lossy["result"], lossy["window"]), (0x84, "missing data"))
    case.assertLess(lossy["rx_ok"], lossy["tx_ok"] * 0.95)
    case.assertGreater(lossy["rx_ok"], lossy["tx_ok"] * 0.6)
    case.assertLess(lossy["responder_rx_ok"], lossy["tx_ok"])
    case.assertFalse(lossy["clean"])
    case.assertEqual(done.returncode, 1)
    case.assertEqual(done.stdout.strip().split("\n")[-1], "2 pairs: 1 clean, 1 with errors")
    case.assertNotIn("pairs done", done.stderr)  # no terminal, no progress


class LossOnOneLink(NeedsNamespaces):
    def test_the_initiator_behind_the_lossy_cable_reports_missing_data(self):
        for join in ("vxvde", "tap"):
            with self.subTest(join=join):
                check_loss_lab(self, self.lab(dict(LOSS_LAB, join=join)))


class WithoutNamespaces(LabCase):
    def test_the_same_lab_on_vde_switches_of_this_machine_without_root(self):
        check_loss_lab(self, self.lab(LOSS_LAB, "--no-namespaces").without_root())

    def test_a_station_that_could_not_keep_up_is_shown_as_such(self):
        # Stand-ins for stations that lost real time or frames: a parvolin
        # that says it fell behind, as a lagging station does; a Responder
        # whose test ends long before its Esc without a word; stations that
        # say their ring overflowed, or that the segment refused frames.
        lag_line = ('echo "parvolin: the virtual PC fell 250 ms behind real time on the wire;'
                    ' its frames came late" >&2')
        overflow_line = ('echo "parvolin: the board\'s receive ring overflowed 1 time, 1.5 s into the'
                         ' test, and 3 frames found it full; an overflow ends the test" >&2')
        refused_line = ('echo "parvolin: the segment refused 4 frames the board sent (its queue to'
                        ' the other end was full)" >&2')
        cases = [
            ("fell behind", '"$real" "$@"; status=$?; %s; exit $status' % lag_line,
             "I 250 ms behind, R 250 ms behind", "pair 1: the initiator fell 250 ms behind real time"),
            ("ended early",
             "sed -i 's/Down Enter wait:\\([0-9.]*\\) snap:table Esc/Down Enter wait:2.5 Esc wait:\\1 snap:table/'"
             ' keys; exec "$real" "$@"',
             "R ended early", "pair 1: the responder's test ended before its Esc"),
            ("ring overflow",
             '"$real" "$@"; status=$?; %s; exit $status' % overflow_line,
             "I ring overflow at 1.5 s, R ring overflow at 1.5 s",
             "pair 1: the responder's receive ring overflowed 1.5 s into the test"),
            ("frames refused",
             '"$real" "$@"; status=$?; %s; exit $status' % refused_line,
             "I 4 frames refused, R 4 frames refused",
             "pair 1: the segment refused 4 frames the initiator sent"),
        ]
        for name, body, pace, problem in cases:
            with self.subTest(name):
                lab = self.lab({"seconds": 3, "hosts": [
                    {"name": "server", "stations": [station("responder", "02:01")]},
                    LOSS_LAB["hosts"][1]]}, "--no-namespaces")
                stand_in = os.path.join(lab.scratch, "bin")
                os.makedirs(stand_in)
                with open(os.path.join(stand_in, "parvolin"), "w", encoding="utf-8") as f:
                    f.write('#!/bin/sh\nreal="%s/parvolin"\n%s\n' % (os.path.abspath(ARGS.bin), body))
                os.chmod(os.path.join(stand_in, "parvolin"), 0o755)
                lab.argv[lab.argv.index("--bin") + 1] = stand_in
                done = lab.run()
                pair, = lab.results()
                self.assertFalse(pair["clean"])
                self.assertEqual(done.returncode, 1)
                self.assertIn(pace, done.stdout.split("\n")[1])
                self.assertIn(problem, done.stdout)
                self.assertEqual(done.stdout.strip().split("\n")[-1], "1 pairs: 0 clean, 1 with errors")

    def test_the_progress_shows_on_a_terminal_and_nowhere_else(self):
        description = {"seconds": 3, "hosts": [
            {"name": "server", "stations": [station("responder", "02:01")]},
            LOSS_LAB["hosts"][1]]}
        lab = self.lab(description, "--no-namespaces")
        master, slave = pty.openpty()
        process = subprocess.Popen(lab.argv, stdout=subprocess.PIPE, stderr=slave, env=lab.env,
                                   text=True)
        os.close(slave)
        shown = b""
        while True:
            try:
                data = os.read(master, 4096)
            except OSError:  # the runner's end closed the terminal's other side
                break
            if not data:
                break
            shown += data
        os.close(master)
        out, _ = process.communicate(timeout=60)
        terminal = shown.decode(errors="replace")
        print("\n$ " + " ".join(lab.argv) + "\n" + out + terminal.replace("\r", "\n"))
        pair, = lab.results()
        self.assert_kept_pace(pair)
        self.assertEqual(process.returncode, 0)
        # Seconds that go on, of the planned ones, and the pairs done so far.
        seconds = [int(n) for n in re.findall(r"\rlab: ([0-9]+) s of [0-9]+, 0 of 1 pairs done",
                                               terminal)]
        self.assertGreater(len(set(seconds)), 2, repr(terminal))
        self.assertEqual(seconds, sorted(seconds))
        # The line is taken away before the table, which is on standard output.
        self.assertTrue(terminal.endswith("\r"), repr(terminal[-40:]))
        self.assertNotIn("pairs done", out)

    def test_without_root_it_says_so_in_one_line(self):
        done = self.lab(LOSS_LAB).without_root().run(timeout=30)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr.count("\n"), 1)
        self.assertIn("root", done.stderr)
        self.assertIn("--no-namespaces", done.stderr)


def lab_processes(folder):
    """Processes whose working folder or command line lies in `folder`."""
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            cwd = os.readlink("/proc/%s/cwd" % pid)
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().decode(errors="replace")
        except OSError:
            continue
        if cwd.startswith(folder) or folder in command:
            found.append((int(pid), command.replace("\0", " ")))
    return found


def alive(pid):
    """Running, or stopped; not a zombie that whoever adopted it has yet to
    reap."""
    try:
        with open("/proc/%d/stat" % pid, encoding="utf-8") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def namespaces_of(pid):
    listed = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    return [line.split()[0] for line in listed.splitlines()
            if line.startswith("parvolab-%d-" % pid)]


class Interrupted(LabCase):
    """SIGINT in the middle of the test: exit status 130, and the lab's
    namespaces, devices, processes and files are gone."""

    def start(self, lab, namespaces):
        """The runner, once every station runs (two Responders, two
        Initiators); what runs and the namespaces it made."""
        # Started as a shell starts a job in the background: with SIGINT
        # ignored, which the runner must not inherit.
        process = subprocess.Popen(lab.argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, env=lab.env,
                                   preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN))
        running = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            running = lab_processes(lab.tmp)
            if sum("parvolin" in c for _, c in running) == 4:
                break
            time.sleep(0.1)
        made = namespaces_of(process.pid)
        print("running: %s\nnamespaces: %s" % ("\n  ".join(c for _, c in running), made))
        self.assertEqual(sum("parvolin" in c for _, c in running), 4)
        self.assertEqual(len(made), 4 if namespaces else 0)
        time.sleep(1)
        return process, running

    def assert_nothing_left(self, lab, process, running):
        self.assertEqual(namespaces_of(process.pid), [])
        self.assertEqual(lab_processes(lab.tmp), [])
        for pid, command in running:
            self.assertFalse(alive(pid), command)
        self.assertEqual(os.listdir(lab.tmp), [])

    def interrupt(self, lab, namespaces):
        process, running = self.start(lab, namespaces)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
        print(out + err)
        self.assertEqual(process.returncode, 130)
        self.assertIn("interrupted", err)
        self.assert_nothing_left(lab, process, running)

    def kill_and_clean(self, lab, namespaces):
        process, running = self.start(lab, namespaces)
        process.kill()
        process.communicate(timeout=30)
        done = subprocess.run([source("scripts", "lab"), "--clean"], capture_output=True,
                              text=True, env=lab.env, timeout=30)
        print(done.stdout + done.stderr)
        self.assertEqual(done.returncode, 0)
        self.assertIn("removed folder", done.stdout)
        self.assertEqual("removed namespace" in done.stdout, namespaces)
        # Processes killed a moment ago may still be on their way out.
        deadline = time.monotonic() + 5
        while any(alive(pid) for pid, _ in running) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assert_nothing_left(lab, process, running)

    def test_nothing_is_left_behind(self):
        self.interrupt(self.lab(LOSS_LAB, "--no-namespaces"), namespaces=False)
        if namespaces_can_be_made():
            self.skipTest(namespaces_can_be_made())
        for join in ("vxvde", "tap"):
            with self.subTest(join=join):
                self.interrupt(self.lab(dict(LOSS_LAB, join=join)), namespaces=True)

    def test_a_runner_killed_outright_is_cleaned_up_after(self):
        self.kill_and_clean(self.lab(LOSS_LAB, "--no-namespaces"), namespaces=False)
        if namespaces_can_be_made():
            self.skipTest(namespaces_can_be_made())
        self.kill_and_clean(self.lab(LOSS_LAB), namespaces=True)


# Descriptions the runner refuses, each with a line that names the fault.
BAD = [
    ("an unknown key", {"hosts": LOSS_LAB["hosts"], "speed": 1}, "speed"),
    ("no hosts", {}, "'hosts' is a required property"),
    ("an Initiator without its Responder",
     {"hosts": [{"name": "a", "stations": [{"role": "initiator", "node_id": "02:00:4C:50:01:01"}]}]},
     "responder"),
    ("a Responder with a partner",
     {"hosts": [{"name": "a", "stations": [station("responder", "02:01", "02:02")]}]}, "hosts/0"),
    ("a node ID given twice",
     {"hosts": [{"name": "a", "stations": [station("responder", "02:01"),
                                           station("initiator", "02:01", "02:01")]}]},
     "node ID 02:00:4C:50:02:01 is given twice"),
    ("a partner that is an Initiator",
     {"hosts": [{"name": "a", "stations": [station("initiator", "01:01", "01:02"),
                                           station("initiator", "01:02", "01:01")]}]},
     "which is no Responder of the lab"),
    ("a Responder named twice",
     {"hosts": [{"name": "a", "stations": [station("responder", "02:01"),
                                           station("initiator", "01:01", "02:01"),
                                           station("initiator", "01:02", "02:01")]}]},
     "named by two Initiators"),
    ("a Responder alone",
     {"hosts": [{"name": "a", "stations": [station("responder", "02:01"),
                                           station("responder", "02:02"),
                                           station("initiator", "01:01", "02:01")]}]},
     "Responder 02:00:4C:50:02:02 has no Initiator"),
    ("two hosts of one name",
     {"hosts": [{"name": "a", "stations": [station("responder", "02:01")]},
                {"name": "a", "stations": [station("initiator", "01:01", "02:01")]}]},
     "two hosts share a name"),
    ("a host name that is no device name", {"hosts": [dict(LOSS_LAB["hosts"][0], name="Big Host")]},
     "does not match"),
    ("a loss over 100 %",
     {"hosts": [dict(LOSS_LAB["hosts"][2], cable={"loss": 150})]}, "150"),
]


class Descriptions(LabCase):
    def test_the_examples_and_the_pages_follow_the_schema(self):
        import jsonschema
        with open(source("docs", "lab.schema.json"), encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft7Validator.check_schema(schema)
        files = sorted(glob.glob(source("examples", "lab-*.json")))
        self.assertEqual([os.path.basename(f) for f in files],
                         ["lab-sixteen-pairs.json", "lab-two-hosts.json", "lab-two-machines.json"])
        for path in files:
            with self.subTest(path=path), open(path, encoding="utf-8") as f:
                jsonschema.validate(json.load(f), schema)
        # The page's own example, a fenced json block.
        with open(source("docs", "lab.md"), encoding="utf-8") as f:
            blocks = re.findall(r"```json\n(.*?)```", f.read(), re.S)
        self.assertEqual(len(blocks), 1)
        jsonschema.validate(json.loads(blocks[0]), schema)

    def test_the_sixteen_pairs_lie_across_eight_namespaces(self):
        with open(source("examples", "lab-sixteen-pairs.json"), encoding="utf-8") as f:
            lab = json.load(f)
        self.assertEqual(len(lab["hosts"]), 8)
        host_of = {s["node_id"]: h["name"] for h in lab["hosts"] for s in h["stations"]}
        initiators = [s for h in lab["hosts"] for s in h["stations"] if s["role"] == "initiator"]
        self.assertEqual(len(initiators), 16)
        for s in initiators:
            self.assertNotEqual(host_of[s["node_id"]], host_of[s["responder"]])

    def test_a_wrong_description_is_refused_in_one_line(self):
        for name, description, words in BAD:
            with self.subTest(name):
                lab = self.lab(description, "--no-namespaces")
                done = lab.run(timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn(words, done.stderr)
                self.assertEqual(os.listdir(lab.tmp), [])


class DescriptionFiles(LabCase):
    """The description is read as the programs read theirs: only a regular
    file, at most 1 MiB (bounded while it is read), at most 32 levels deep;
    every refusal one line, status 2, and short."""

    def refused(self, path, words):
        lab = Lab({})
        lab.argv = lab.argv[:-1] + ["--no-namespaces", path]
        done = lab.run(timeout=30)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stdout, "")
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        self.assertIn(words, done.stderr)
        self.assertLess(len(done.stderr), 400, "a one-line message of a readable length")
        self.assertEqual(os.listdir(lab.tmp), [])

    def test_what_is_no_description_is_refused_at_once(self):
        scratch = tempfile.mkdtemp(prefix="lab-files-")
        fifo = os.path.join(scratch, "fifo")
        os.mkfifo(fifo)
        cases = [("a FIFO nobody writes to", fifo, "is a FIFO, not a lab description"),
                 ("an endless device", "/dev/zero", "is a device, not a lab description"),
                 ("a folder", scratch, "is a directory, not a lab description"),
                 ("not there", os.path.join(scratch, "none.json"), "No such file or directory")]
        large = os.path.join(scratch, "large.json")
        with open(large, "w", encoding="utf-8") as f:
            f.write(" " * (1 << 20) + "{}")
        cases.append(("one byte past 1 MiB and more", large,
                      "larger than 1 MiB, too large for a lab description"))
        for levels, words in ((33, "nested more than 32 levels deep"),
                              (100000, "nested more than 32 levels deep"),
                              (32, "the lab: ")):
            deep = os.path.join(scratch, "deep%d.json" % levels)
            with open(deep, "w", encoding="utf-8") as f:
                # Brackets in a string do not count.
                f.write('{"x": "[[[[", "y": ' + "[" * (levels - 1) + "]" * (levels - 1) + "}")
            cases.append(("%d levels" % levels, deep, words))
        many = os.path.join(scratch, "many.json")
        with open(many, "w", encoding="utf-8") as f:
            json.dump({"hosts": [{"name": "h%d" % i, "stations": []} for i in range(300)]}, f)
        cases.append(("300 hosts", many, "is too long"))
        for name, path, words in cases:
            with self.subTest(name):
                self.refused(path, words)
        shutil.rmtree(scratch)

    def test_a_mangled_description_is_refused_in_one_line(self):
        """The reader's own fuzzing: random cuts and byte changes of a good
        description give a lab or a LabError, never another exception."""
        import random
        sys.path.insert(0, source("scripts"))
        from parvolab.description import load_lab
        from parvolab.settings import LabError
        good = json.dumps(LOSS_LAB).encode()
        scratch = tempfile.mkdtemp(prefix="lab-fuzz-")
        path = os.path.join(scratch, "lab.json")
        chance = random.Random(31)
        for _ in range(300):
            data = bytearray(good)
            for _ in range(chance.randint(1, 8)):
                at = chance.randrange(len(data))
                data[at:at + chance.randint(0, 3)] = bytes(chance.randrange(256)
                                                           for _ in range(chance.randint(0, 3)))
            with open(path, "wb") as f:
                f.write(bytes(data))
            try:
                load_lab(path)
            except LabError as e:
                self.assertNotIn("\n", str(e))
        shutil.rmtree(scratch)


class CleanUp(LabCase):
    """`--clean` removes what a lab runner that was killed outright left, known
    by the runner's marker in the lab's folder, never by a name alone."""

    def dead_pid(self):
        child = subprocess.Popen(["true"])
        child.wait()
        return child.pid

    def test_a_users_folder_and_process_of_a_similar_name_are_left_alone(self):
        sys.path.insert(0, source("scripts"))
        from parvolab.clean import MARKER, start_time
        tmp = tempfile.mkdtemp(prefix="lab-clean-")
        dead = self.dead_pid()
        # A user's folder that merely looks like a lab's, and a process in it.
        notes = os.path.join(tmp, "parvolab-%d-notes" % dead)
        os.makedirs(notes)
        with open(os.path.join(notes, "todo.txt"), "w", encoding="utf-8") as f:
            f.write("mine\n")
        user = subprocess.Popen(["sleep", "60"], cwd=notes)
        # One whose name begins like the leftover's, and its process.
        leftover = os.path.join(tmp, "parvolab-%d-abc" % dead)
        lookalike = leftover + "d"
        os.makedirs(lookalike)
        beside = subprocess.Popen(["sleep", "60"], cwd=lookalike)
        # A killed runner's folder, its marker, and a station left running.
        os.makedirs(os.path.join(leftover, "station"))
        with open(os.path.join(leftover, MARKER), "w", encoding="utf-8") as f:
            json.dump({"runner": dead, "started": 1, "namespaces": []}, f)
        station = subprocess.Popen(["sleep", "60"], cwd=os.path.join(leftover, "station"))
        # A running lab's folder: its runner (here this test) still runs.
        running = os.path.join(tmp, "parvolab-%d-run" % os.getpid())
        os.makedirs(running)
        with open(os.path.join(running, MARKER), "w", encoding="utf-8") as f:
            json.dump({"runner": os.getpid(), "started": start_time(os.getpid()),
                       "namespaces": []}, f)
        try:
            done = subprocess.run([source("scripts", "lab"), "--clean"], capture_output=True,
                                  text=True, env=dict(os.environ, TMPDIR=tmp), timeout=30)
            print(done.stdout + done.stderr)
            self.assertEqual(done.returncode, 0)
            lines = done.stdout.splitlines()
            self.assertIn("removed folder " + leftover, lines)
            self.assertIn("left %s: not a lab's folder (no runner's marker in it)" % notes, lines)
            self.assertIn("left %s: not a lab's folder (no runner's marker in it)" % lookalike,
                          lines)
            self.assertIn("left folder %s: its runner (process %d) still runs"
                          % (running, os.getpid()), lines)
            self.assertFalse(os.path.exists(leftover))
            self.assertTrue(os.path.exists(os.path.join(notes, "todo.txt")))
            self.assertTrue(os.path.exists(lookalike))
            self.assertTrue(os.path.exists(running))
            station.wait(timeout=5)
            self.assertEqual(station.returncode, -signal.SIGKILL)
            self.assertIsNone(user.poll(), "the user's process in the similar folder lives")
            self.assertIsNone(beside.poll(), "a process beside the leftover lives")
        finally:
            for p in (user, beside, station):
                p.kill()
                p.wait()
            shutil.rmtree(tmp)


def screen(*texts):
    """A dump's 25 rows with each (row, column, text) written in."""
    rows = [[" "] * 80 for _ in range(25)]
    for row, column, text in texts:
        rows[row][column:column + len(text)] = list(text)
    return ["".join(r) for r in rows]


def count_cells(row, last_column, value):
    text = str(value)
    return (row, last_column + 1 - len(text), text)


def write_dumps(path, snaps):
    with open(path, "w", encoding="utf-8") as f:
        for name, rows in snaps.items():
            f.write("=== %s\n%s\n--- attributes\n%s\n" % (name, "\n".join(rows),
                                                        "\n".join(["07" * 80] * 25)))


def initiator_screen(status, tx_ok, tx_fail, rx_ok, rx_fail, found="02 00 4C 50 02 01"):
    return [(6, 11, "Mode: .............. INITIATOR"), (7, 11, "Status: ............ " + status),
            (9, 11, "Destination ID: .... " + found),
            count_cells(12, 66, tx_ok), count_cells(13, 66, tx_fail),
            count_cells(15, 66, rx_ok), count_cells(16, 66, rx_fail)]


def result_window(first_lines):
    """The result window (rows 7-18, columns 10-70) with its first lines."""
    frame = [(7, 10, "\u2554" + "\u2550" * 20 + " Diagnostics Result " + "\u2550" * 19 + "\u2557")]
    frame += [(row, 10, "\u2551" + " " * 59 + "\u2551") for row in range(8, 18)]
    frame += [(18, 10, "\u255a" + "\u2550" * 59 + "\u255d")]
    return frame + first_lines


NOT_FOUND = [(7, 10, "\u2554" + "\u2550" * 15 + " Responder Not Found Warning " + "\u2550" * 15 + "\u2557"),
             (8, 12, "There is no Responder  available  on the network  to run")]

# What the Initiator's counts were, what its first window said (its rows
# and columns as the program writes them), and how the lab reads it.
WINDOW_CASES = [
    ("no errors", (500, 0, 500, 0),
     [(8, 12, "The on-network diagnostics shows that there is no errors !")], 0x80, "no errors", []),
    ("receive errors", (500, 0, 490, 10),
     [(8, 13, "There are some problems during receiving data from the"), (9, 13, "network !")],
     0x81, "receive errors", []),
    ("send errors", (500, 2, 500, 0),
     [(8, 12, "There are some problems while sending data to the network.")], 0x86, "send errors", []),
    ("missing data", (500, 0, 480, 0),
     [(8, 12, "The received data packets does not match the transmited"), (9, 12, "data packets."),
      (11, 12, "This means that some data are missing during the test.")], 0x84, "missing data", []),
    ("a window the counts do not call for", (500, 0, 480, 0),
     [(8, 12, "The on-network diagnostics shows that there is no errors !")], 0x84, "no errors",
     ["the Initiator showed the no errors window for a result of 84h"]),
    ("no Responder", None, None, 0xFF, "no Responder", []),
]


class FirstWindow(unittest.TestCase):
    """The lab's reading of the Initiator's screens: the result its counts
    give, and the first window it showed on Space."""

    def pair_with(self, counts, window):
        home = tempfile.mkdtemp(prefix="lab-reading-")
        self.addCleanup(shutil.rmtree, home, True)
        stations = {}
        for role, node in (("initiator", "02:00:4C:50:01:01"), ("responder", "02:00:4C:50:02:01")):
            folder = os.path.join(home, role)
            os.makedirs(folder)
            with open(os.path.join(folder, "output"), "w", encoding="utf-8"):
                pass
            stations[role] = types.SimpleNamespace(
                node_id=node, home=folder, host=types.SimpleNamespace(name=role + "-host"),
                process=types.SimpleNamespace(status=0, cpu_share=0.1), timed_out=False)
        if counts is None:
            done = screen(*initiator_screen("Searching for Responder.....", 0, 0, 0, 0,
                                            "-- -- -- -- -- --"))
            isnaps = {"done": done, "result": screen(*(initiator_screen("", 0, 0, 0, 0) + NOT_FOUND))}
        else:
            tx_ok, tx_fail, rx_ok, rx_fail = counts
            running = initiator_screen("Performing Tx/Rx test.......", 0, 0, 0, 0)
            isnaps = {"first": screen(*running[:3], count_cells(12, 66, 100)),
                      "last": screen(*running[:3], count_cells(12, 66, 100 + 3 * 400)),
                      "done": screen(*initiator_screen("Tx/Rx test OK...............", *counts)),
                      "result": screen(*(initiator_screen("Tx/Rx test OK...............", *counts)
                                         + result_window(window)))}
        line = [(12, 9, "1. 02 00 4C 50 01 01"), count_cells(12, 38, counts[2] if counts else 0),
                count_cells(12, 49, 0), count_cells(12, 60, counts[0] if counts else 0),
                count_cells(12, 71, 0)] if counts else []
        write_dumps(os.path.join(stations["initiator"].home, "screens"), isnaps)
        write_dumps(os.path.join(stations["responder"].home, "screens"),
                    {"table": screen((6, 10, "Mode: .............. RESPONDER"), *line)})
        return types.SimpleNamespace(number=1, **stations)

    def test_each_window_is_read_as_the_one_shown(self):
        sys.path.insert(0, source("scripts"))
        from parvolab.results import judge
        for name, counts, window, result, shown, problems in WINDOW_CASES:
            with self.subTest(name):
                pair = judge(self.pair_with(counts, window), 3)
                self.assertEqual((pair["result"], pair["window"]), (result, shown))
                self.assertEqual(pair["problems"], problems)
                self.assertEqual(pair["clean"], result == 0x80 and not problems)
                if counts:
                    self.assertEqual(pair["frames_per_second"], 400)


class ResultsFile(unittest.TestCase):
    def test_the_results_replace_a_planted_link_and_leave_its_target_alone(self):
        sys.path.insert(0, source("scripts"))
        from parvolab.results import write_results
        folder = tempfile.mkdtemp(prefix="results-test-")
        self.addCleanup(shutil.rmtree, folder, True)
        victim, path = os.path.join(folder, "victim"), os.path.join(folder, "results.json")
        with open(victim, "w", encoding="utf-8") as f:
            f.write("mine\n")
        for planted in ("results.json", ".results.json.new"):
            with self.subTest(planted=planted):
                for name in ("results.json", ".results.json.new"):
                    if os.path.lexists(os.path.join(folder, name)):
                        os.unlink(os.path.join(folder, name))
                os.symlink(victim, os.path.join(folder, planted))
                write_results(path, [{"pair": 1}])
                self.assertFalse(os.path.islink(path))
                with open(path, encoding="utf-8") as f:
                    self.assertEqual(json.load(f), [{"pair": 1}])
                with open(victim, encoding="utf-8") as f:
                    self.assertEqual(f.read(), "mine\n")


GROUPS = {"descriptions": Descriptions, "description_files": DescriptionFiles, "clean": CleanUp,
          "reading": (FirstWindow, ResultsFile), "two_hosts": TwoHosts, "loss": LossOnOneLink,
          "interrupted": Interrupted, "without_namespaces": WithoutNamespaces}


def main():
    global ARGS
    ARGS = test_groups.parse_arguments(GROUPS)
    return test_groups.run_groups(GROUPS, ARGS.group)


if __name__ == "__main__":
    sys.exit(main())
