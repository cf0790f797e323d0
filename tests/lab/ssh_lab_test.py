#!/usr/bin/env python3
"""scripts/lab with hosts reached over SSH: machines made of network
namespaces of this machine, each running its own sshd on a LAN of their
own (tests/lab/ssh_hosts.py), reached exactly as other machines would be.

    ssh_lab_test.py --bin DIR --source DIR [GROUP]

GROUP (ssh_pairs, ssh_refused, ssh_interrupted) runs one group; the status
is 77 when every test run was skipped (no root, no namespaces, no sshd),
so that CTest reports the group as skipped with the reason. The stations
run in real time: each test checks that every station kept pace before it
looks at a count, and prints what both sides saw.
"""
import copy
import json
import os
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import test_groups  # noqa: E402

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lab_test  # noqa: E402
import ssh_hosts  # noqa: E402
from lab_test import Lab, LabCase, alive, lab_processes, namespaces_of, station  # noqa: E402

ARGS = None


def source(*parts):
    return os.path.join(ARGS.source, *parts)


def mixed_lab(lan):
    """Two hosts over SSH and one namespace of the runner's machine, a pair
    between each two: `alpha` names its parvolin's folder, its key and its
    interface, `beta` relies on its sessions' PATH, the ssh configuration
    and its multicast route."""
    alpha, beta = lan.hosts
    return {"seconds": 3, "hosts": [
        {"name": "alpha", "ssh": alpha.target, "bin": os.path.abspath(ARGS.bin),
         "identity": lan.client_key, "interface": "eth0",
         "stations": [station("initiator", "01:01", "02:01"), station("responder", "02:03")]},
        {"name": "beta", "ssh": beta.target,
         "stations": [station("responder", "02:01"), station("initiator", "01:02", "02:02")]},
        {"name": "here",
         "stations": [station("responder", "02:02"), station("initiator", "01:03", "02:03")]}]}


def without_ssh(description):
    plain = copy.deepcopy(description)
    for h in plain["hosts"]:
        for key in ("ssh", "port", "identity", "bin", "interface"):
            h.pop(key, None)
    return plain


class SshCase(LabCase):
    """A LAN of SSH hosts for each test, and the runner on its machine."""
    hosts = 2

    def setUp(self):
        why = ssh_hosts.why_not()
        if why:
            self.skipTest(why)
        # Their sessions find parvolin on the PATH.
        self.lan = ssh_hosts.SshHosts(self.hosts, path="%s:/usr/bin:/bin" % os.path.abspath(ARGS.bin))
        self.addCleanup(self.lan.close)

    def ssh_lab(self, description, *options, root=True):
        lab = self.lab(description, "--ssh-config", self.lan.ssh_config, *options)
        if not root:
            self.lan.share_with(65534)
            lab.without_root()
        lab.argv = self.lan.in_runner(lab.argv)
        return lab

    def remote_leftovers(self):
        """Per host: what the lab left in its $TMPDIR, and what still runs
        there besides its sshd (once the sessions had a moment to end)."""
        deadline = time.monotonic() + 5
        while True:
            left = {h.address: (sorted(os.listdir(h.tmp)), self.lan.processes(h))
                    for h in self.lan.hosts}
            if all(not files and not running for files, running in left.values()) \
                    or time.monotonic() > deadline:
                return left
            time.sleep(0.1)

    def assert_nothing_left_anywhere(self, lab, runner_pid, running=()):
        self.assertEqual(namespaces_of(runner_pid), [])
        self.assertEqual(lab_processes(lab.tmp), [])
        for pid, command in running:
            self.assertFalse(alive(pid), command)
        self.assertEqual(os.listdir(lab.tmp), [])
        for address, (files, processes) in self.remote_leftovers().items():
            self.assertEqual((files, processes), ([], []), "left on " + address)


class SshPairs(SshCase):
    def test_pairs_across_ssh_hosts_and_a_namespace_are_clean_with_the_same_table(self):
        description = mixed_lab(self.lan)
        lab = self.ssh_lab(description)
        done = lab.run_in_pace()
        pairs = lab.results()
        for pair in pairs:
            self.assert_kept_pace(pair)
        for pair in pairs:
            self.assert_clean(pair)
        self.assertEqual([(p["initiator_host"], p["responder_host"]) for p in pairs],
                         [("alpha", "beta"), ("beta", "here"), ("here", "alpha")])
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.strip().split("\n")[-1], "3 pairs: 3 clean, 0 with errors")
        # The remote stations' share of a core is theirs, not their ssh's.
        for pair in pairs:
            for side in ("initiator", "responder"):
                self.assertGreater(pair[side + "_cpu"], 0.01, pair)
        self.assert_nothing_left_anywhere(lab, -1)

        # The same lab with every host a namespace here: the same table but
        # for its figures.
        plain = self.lab(without_ssh(description))
        plain_done = plain.run_in_pace()
        self.assertEqual(plain_done.returncode, 0)

        def shape(table):
            # The pair, its hosts, errors, result, window, sides and pace.
            lines = table.strip().split("\n")
            words = [line.split() for line in lines[1:-1]]
            return lines[0].split(), [w[:4] + w[6:10] + w[-3:] for w in words], lines[-1]
        self.assertEqual(shape(done.stdout), shape(plain_done.stdout))

        # Without namespaces the station here is on its pair's switch, and
        # that joined to the LAN: the same again.
        switched = self.ssh_lab(description, "--no-namespaces")
        switched_done = switched.run_in_pace()
        for pair in switched.results():
            self.assert_kept_pace(pair)
            self.assert_clean(pair)
        self.assertEqual(shape(switched_done.stdout), shape(done.stdout))
        self.assert_nothing_left_anywhere(switched, -1)

    def test_a_lab_all_over_ssh_runs_without_root_here(self):
        alpha, beta = self.lan.hosts
        lab = self.ssh_lab({"seconds": 3, "hosts": [
            {"name": "alpha", "ssh": alpha.target, "stations": [station("responder", "02:01")]},
            {"name": "beta", "ssh": beta.target,
             "stations": [station("initiator", "01:01", "02:01")]}]}, root=False)
        done = lab.run_in_pace()
        pair, = lab.results()
        self.assert_kept_pace(pair)
        self.assert_clean(pair)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.split("\n")[1].split()[:4], ["1", "beta", ">", "alpha"])
        self.assert_nothing_left_anywhere(lab, -1)


class SshRefused(SshCase):
    hosts = 3

    def test_a_host_that_cannot_take_part_is_one_line_and_nothing_starts(self):
        down, bare, old = self.lan.hosts
        self.lan.stop(down)
        empty = os.path.join(self.lan.scratch, "empty")
        os.mkdir(empty)
        stale = os.path.join(self.lan.scratch, "stale")
        os.mkdir(stale)
        with open(os.path.join(stale, "parvolin"), "w", encoding="utf-8") as f:
            f.write("#!/bin/sh\necho parvolin 0.0.1\n")
        os.chmod(os.path.join(stale, "parvolin"), 0o755)
        hosts = {"down": {"ssh": down.target}, "bare": {"ssh": bare.target, "bin": empty},
                 "old": {"ssh": old.target, "bin": stale},
                 "deaf": {"ssh": old.target, "interface": "eth9"}}
        cases = [
            ("down", "cannot be reached: ssh: connect to host %s port 22: Connection refused"
             % down.address),
            ("bare", "has no parvolin (%s/parvolin)" % empty),
            ("old", "runs parvolin 0.0.1 (%s/parvolin), this lab parvolin" % stale),
            ("deaf", "has no interface eth9 up for multicast"),
        ]
        for name, said in cases:
            with self.subTest(name):
                description = {"seconds": 3, "hosts": [
                    dict(hosts[name], name=name, stations=[station("initiator", "01:01", "02:01")]),
                    {"name": "here", "stations": [station("responder", "02:01")]}]}
                lab = self.ssh_lab(description)
                done = lab.run(timeout=60)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stdout, "")
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn("lab: host %s (%s) %s" % (name, hosts[name]["ssh"], said), done.stderr)
                self.assertFalse(os.path.exists(lab.results_file))
                self.assert_nothing_left_anywhere(lab, -1)
        with self.subTest("all three"):
            description = {"seconds": 3, "hosts": [
                dict(hosts[name], name=name, stations=[station("responder", "02:0%d" % k)])
                for k, name in enumerate(("down", "bare", "old"))] + [
                {"name": "here", "stations": [station("initiator", "01:0%d" % k, "02:0%d" % k)
                                              for k in range(3)]}]}
            lab = self.ssh_lab(description)
            done = lab.run(timeout=60)
            self.assertEqual(done.returncode, 2)
            lines = done.stderr.strip().split("\n")
            self.assertEqual([line.split()[2] for line in lines], ["down", "bare", "old"])
            self.assert_nothing_left_anywhere(lab, -1)

    def test_a_runner_without_a_multicast_route_is_one_line(self):
        # A pair across this machine and a host over SSH goes through a
        # gateway here, which joins the LAN by this machine's route.
        subprocess.run(["ip", "-n", self.lan.runner, "route", "del", "224.0.0.0/4"], check=True)
        lab = self.ssh_lab({"seconds": 3, "hosts": [
            {"name": "there", "ssh": self.lan.hosts[0].target, "bin": os.path.abspath(ARGS.bin),
             "stations": [station("responder", "02:01")]},
            {"name": "here", "stations": [station("initiator", "01:01", "02:01")]}]})
        done = lab.run(timeout=60)
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
        self.assertIn("lab: this machine has no route for multicast to 239.77.0.1", done.stderr)
        self.assert_nothing_left_anywhere(lab, -1)

    def test_what_a_host_over_ssh_cannot_do_is_refused_in_one_line(self):
        host = self.lan.hosts[0]
        cases = [
            ("taps", {"join": "tap"}, {}, "host there is reached over SSH: its stations meet "
             "over vxvde, not taps"),
            ("a cable fault", {}, {"cable": {"loss": 10}},
             "host there is reached over SSH: its cable is a real one"),
            ("a port without ssh", {}, {"ssh": None, "port": 2222}, "'ssh' is a dependency of 'port'"),
            ("an option for a destination", {}, {"ssh": "-oProxyCommand=true"}, "does not match"),
        ]
        for name, top, change, said in cases:
            with self.subTest(name):
                there = {"name": "there", "ssh": host.target, "stations": [station("responder", "02:01")]}
                there.update(change)
                there = {k: v for k, v in there.items() if v is not None}
                description = dict({"seconds": 3, "hosts": [
                    there, {"name": "here", "stations": [station("initiator", "01:01", "02:01")]}]},
                    **top)
                lab = self.ssh_lab(description)
                done = lab.run(timeout=30)
                self.assertEqual(done.returncode, 2)
                self.assertEqual(done.stderr.count("\n"), 1, done.stderr)
                self.assertIn(said, done.stderr)
                self.assert_nothing_left_anywhere(lab, -1)


class SshInterrupted(SshCase):
    """SIGINT in the middle of the test, or the runner killed outright and
    then `--clean`: nothing of the lab is left on any host."""

    def start(self, lab):
        """The runner, once all six stations run: what runs here."""
        # Started as a shell starts a job in the background: with SIGINT
        # ignored, which the runner must not inherit.
        process = subprocess.Popen(lab.argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   text=True, env=lab.env,
                                   preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_IGN))

        def stations():
            here = [c for _, c in lab_processes(lab.tmp)
                    if c.endswith("parvolin X ") and not c.startswith("ssh ")]
            there = [c for h in self.lan.hosts for _, c in self.lan.processes(h)
                     if c.startswith("timeout ") and "parvolin X" in c]
            return here, there
        deadline = time.monotonic() + 30
        here, there = stations()
        while len(here) + len(there) < 6 and time.monotonic() < deadline:
            time.sleep(0.1)
            here, there = stations()
        print("running here: %s\nrunning there: %s" % (here, there))
        self.assertEqual((len(here), len(there)), (2, 4))
        time.sleep(1)
        return process, lab_processes(lab.tmp)

    def test_sigint_ends_every_station_and_leaves_nothing_on_any_host(self):
        lab = self.ssh_lab(dict(mixed_lab(self.lan), seconds=20))
        process, running = self.start(lab)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=60)
        print(out + err)
        self.assertEqual(process.returncode, 130)
        self.assertIn("interrupted", err)
        self.assert_nothing_left_anywhere(lab, process.pid, running)

    def test_a_runner_killed_outright_is_cleaned_up_after_on_every_host(self):
        lab = self.ssh_lab(dict(mixed_lab(self.lan), seconds=20))
        process, running = self.start(lab)
        process.kill()
        process.communicate(timeout=30)
        done = subprocess.run(self.lan.in_runner([source("scripts", "lab"), "--clean"]),
                              capture_output=True, text=True, env=lab.env, timeout=60)
        print(done.stdout + done.stderr)
        self.assertEqual(done.returncode, 0)
        self.assertIn("removed folder", done.stdout)
        for h in self.lan.hosts:
            self.assertIn(" on %s\n" % h.target, done.stdout)
        deadline = time.monotonic() + 5
        while any(alive(pid) for pid, _ in running) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assert_nothing_left_anywhere(lab, process.pid, running)

    def test_a_host_down_at_clean_keeps_the_record_for_the_next_clean(self):
        lab = self.ssh_lab(dict(mixed_lab(self.lan), seconds=20))
        process, running = self.start(lab)
        process.kill()
        process.communicate(timeout=30)
        alpha, beta = self.lan.hosts
        self.lan.stop(beta)
        clean = self.lan.in_runner([source("scripts", "lab"), "--clean"])
        first = subprocess.run(clean, capture_output=True, text=True, env=lab.env, timeout=60)
        print(first.stdout + first.stderr)
        self.assertIn(" on %s\n" % alpha.target, first.stdout)
        self.assertIn("could not remove", first.stdout)
        self.assertIn("kept folder", first.stdout)
        self.assertNotEqual(os.listdir(beta.tmp), [])
        self.lan.start(beta)
        second = subprocess.run(clean, capture_output=True, text=True, env=lab.env, timeout=60)
        print(second.stdout + second.stderr)
        self.assertIn(" on %s\n" % beta.target, second.stdout)
        self.assertIn("removed folder", second.stdout)
        self.assert_nothing_left_anywhere(lab, process.pid, running)


GROUPS = {"ssh_pairs": SshPairs, "ssh_refused": SshRefused, "ssh_interrupted": SshInterrupted}


def main():
    global ARGS
    ARGS = test_groups.parse_arguments(GROUPS)
    lab_test.ARGS = ARGS
    return test_groups.run_groups(GROUPS, ARGS.group)


if __name__ == "__main__":
    sys.exit(main())
