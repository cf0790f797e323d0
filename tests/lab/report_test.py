#!/usr/bin/env python3
"""The lab's report (scripts/lab --report DIR) as a user opens it: in
Debian's Chromium, headless, from the file system. Its screenshot is taken
at a desktop's width and a phone's, every picture it names is there, it
names nothing outside its folder, and its table is the runner's results.

    report_test.py --bin DIR --source DIR [GROUP]

GROUP: page (a report of results made up here, no stations), two_hosts
(the two-host example lab, in real time, run alone like the other lab
tests: first it checks that both stations kept pace).
"""
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import types
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import test_groups  # noqa: E402
from test_groups import short_folder  # noqa: E402

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import lab_test  # noqa: E402

ARGS = None
WIDTHS = {"desktop": (1280, 1600), "phone": (390, 3000)}


def source(*parts):
    return os.path.join(ARGS.source, *parts)


def chromium(*arguments):
    """Headless Chromium on a profile of its own; the sandbox is off only
    for root, where Chromium refuses to start with it."""
    # Its singleton socket lies in the profile, and a socket's path holds
    # 107 bytes whatever TMPDIR is.
    profile = tempfile.mkdtemp(prefix="report-test-chromium-", dir=short_folder())
    try:
        argv = ["chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--hide-scrollbars", "--user-data-dir=" + profile]
        if os.geteuid() == 0:
            argv.append("--no-sandbox")
        # Its singleton socket goes to TMPDIR: a short one.
        return subprocess.run(argv + list(arguments), capture_output=True, text=True, timeout=120,
                              env=dict(os.environ, TMPDIR=short_folder() or tempfile.gettempdir()))
    finally:
        shutil.rmtree(profile, True)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


class Page(html.parser.HTMLParser):
    """What the page as Chromium has it references, and its results table."""

    def __init__(self):
        super().__init__()
        self.references, self.elements, self.rows, self.cell = [], [], [], None
        self.ids = set()
        self.in_results = False
        self.text = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.elements.append(tag)
        if "id" in attrs:
            self.ids.add(attrs["id"])
        for name in ("src", "href", "srcset", "poster", "data"):
            if name in attrs:
                self.references.append(attrs[name])
        if tag == "table" and attrs.get("id") == "results":
            self.in_results = True
        elif self.in_results and tag == "tr":
            self.rows.append([])
        elif self.in_results and tag in ("td", "th"):
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "table":
            self.in_results = False
        elif self.in_results and tag in ("td", "th") and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        self.text.append(data)
        if self.cell is not None:
            self.cell.append(data)


def needs_chromium(case):
    if shutil.which("chromium") is None:
        case.skipTest("chromium is not installed (scripts/setup installs it)")


class ReportCase(unittest.TestCase):
    def open_report(self, folder):
        """The page in Chromium: the DOM it built, and a screenshot at each
        width, which must show a page (its size, and not one colour)."""
        page = os.path.join(folder, "index.html")
        dumped = chromium("--dump-dom", "file://" + page)
        self.assertEqual(dumped.returncode, 0, dumped.stderr)
        parsed = Page()
        parsed.feed(dumped.stdout)
        for name, (width, height) in WIDTHS.items():
            shot = os.path.join(folder, "..", "screenshot-%s.png" % name)
            done = chromium("--window-size=%d,%d" % (width, height), "--screenshot=" + shot,
                            "file://" + page)
            self.assertEqual(done.returncode, 0, done.stderr)
            self.assertEqual(png_size(shot), (width, height), name)
            print("screenshot at %s width: %s" % (name, os.path.abspath(shot)))
        return parsed

    def assert_self_contained(self, folder, parsed):
        # Nothing loaded from outside: no script, no style sheet or frame,
        # and every reference a file of the report's folder that exists, or
        # a place in the page.
        self.assertEqual([e for e in parsed.elements
                          if e in ("script", "link", "iframe", "object", "embed")], [])
        with open(os.path.join(folder, "index.html"), encoding="utf-8") as f:
            written = f.read()
        self.assertNotRegex(written, r"url\(|@import")
        self.assertTrue(parsed.references)
        for reference in parsed.references:
            with self.subTest(reference=reference):
                if reference.startswith("#"):
                    self.assertIn(reference[1:], parsed.ids)
                    continue
                self.assertRegex(reference, r"^[A-Za-z0-9][A-Za-z0-9._-]*$")
                self.assertTrue(os.path.isfile(os.path.join(folder, reference)))

    def assert_table_is(self, parsed, results):
        sys.path.insert(0, source("scripts"))
        from parvolab.table import HEAD, table_row
        self.assertEqual(parsed.rows, [list(HEAD)] + [list(table_row(o)) for o in results])


def made_result(pair, **changes):
    o = {"pair": pair, "initiator": "02:00:4C:50:01:0%d" % pair, "responder": "02:00:4C:50:02:0%d" % pair,
         "initiator_host": "left", "responder_host": "right", "problems": [],
         "initiator_lag_ms": None, "responder_lag_ms": None, "initiator_status": 0,
         "responder_status": 0, "initiator_cpu": 0.1, "responder_cpu": 0.07, "tx_ok": 1700,
         "tx_fail": 0, "rx_ok": 1700, "rx_fail": 0, "frames_per_second": 566.7,
         "found": "02 00 4C 50 02 0%d" % pair, "result": 0x80, "window": "no errors",
         "initiator_ended_early": False, "responder_ended_early": False, "agrees": True,
         "responder_tx_ok": 1700, "responder_rx_ok": 1700, "clean": True}
    o.update(changes)
    return o


class MadeUpReport(ReportCase):
    """A report of two pairs: one clean with its pictures, one whose
    Initiator fell behind, said so in words a page must escape, and made no
    pictures."""

    def test_the_page_shows_what_the_results_say_and_loads_nothing_else(self):
        needs_chromium(self)
        scratch = tempfile.mkdtemp(prefix="report-test-")
        self.addCleanup(shutil.rmtree, scratch, True)
        picture = os.path.join(ARGS.source, "docs", "screens", "network-initiator.png")
        stations = []
        for pair, said, pictures in ((1, "", True), (2, "parvolin: the virtual PC fell 40 ms behind "
                                                        "real time on the wire; <b>late</b> & lost", False)):
            for role, snaps in (("initiator", ("done", "result")), ("responder", ("table",))):
                home = os.path.join(scratch, "%s-%d" % (role, pair))
                os.makedirs(os.path.join(home, "shots"))
                with open(os.path.join(home, "output"), "w", encoding="utf-8") as f:
                    f.write(said if role == "initiator" else "")
                for snap in snaps if pictures else ():
                    shutil.copy(picture, os.path.join(home, "shots", snap + ".png"))
                stations.append(types.SimpleNamespace(home=home))
        pairs = [types.SimpleNamespace(initiator=stations[0], responder=stations[1]),
                 types.SimpleNamespace(initiator=stations[2], responder=stations[3])]
        results = [made_result(1), made_result(
            2, initiator_lag_ms=40, rx_ok=1650, result=0x84, window="missing data", clean=False,
            frames_per_second=None, problems=["the initiator fell 40 ms behind real time"])]
        sys.path.insert(0, source("scripts"))
        from parvolab.report import write_report
        folder = os.path.join(scratch, "report")
        write_report(folder, "lab-made-up.json", 3, pairs, results)
        parsed = self.open_report(folder)
        self.assert_self_contained(folder, parsed)
        self.assert_table_is(parsed, results)
        self.assertEqual(sorted(set(r for r in parsed.references if r.startswith("#"))),
                         ["#pair-1", "#pair-2"])
        self.assertEqual(sorted(set(r for r in parsed.references if r.endswith(".png"))),
                         ["pair-1-initiator-done.png", "pair-1-initiator-result.png",
                          "pair-1-responder-table.png"])
        text = "".join(parsed.text)
        self.assertIn("<b>late</b> & lost", text)    # shown as written, not as mark-up
        self.assertEqual(text.count("no picture: the station did not reach this screen"), 3)
        self.assertIn("pair 2: the initiator fell 40 ms behind real time", text)
        self.assertIn("2 pairs: 1 clean, 1 with errors", text)
        with open(os.path.join(folder, "frames-per-second.svg"), encoding="utf-8") as f:
            plot = f.read()
        self.assertIn("pair 1: 567 frames/s", plot)
        self.assertIn("no rate", plot)


class TwoHostsReport(ReportCase):
    def test_the_two_host_lab_writes_a_page_of_both_stations_and_its_table(self):
        needs_chromium(self)
        # The lab's TMPDIR: its switches' sockets lie in it.
        scratch = tempfile.mkdtemp(prefix="report-test-", dir=short_folder())
        self.addCleanup(shutil.rmtree, scratch, True)
        with open(source("examples", "lab-two-hosts.json"), encoding="utf-8") as f:
            description = json.load(f)
        description["seconds"] = 3
        lab_file = os.path.join(scratch, "lab-two-hosts.json")
        with open(lab_file, "w", encoding="utf-8") as f:
            json.dump(description, f)
        folder, results_file = os.path.join(scratch, "report"), os.path.join(scratch, "results.json")
        argv = [source("scripts", "lab"), "--bin", ARGS.bin, "--results", results_file,
                "--report", folder] + ([] if lab_test.namespaces_can_be_made() is None else ["--no-namespaces"])
        # A run in which a station fell behind real time is made again (see
        # Lab.run_in_pace).
        for attempt in range(1, lab_test.RUNS_IN_PACE + 1):
            done = subprocess.run(argv + [lab_file], capture_output=True, text=True, timeout=120,
                                  env=dict(os.environ, TMPDIR=scratch))
            print("$ %s\n%s%s" % (" ".join(argv), done.stdout, done.stderr))
            behind = lab_test.stations_behind(results_file)
            if not behind or attempt == lab_test.RUNS_IN_PACE:
                break
            print("run %d: %s fell behind real time, so the lab runs again" % (attempt, ", ".join(behind)))
        with open(results_file, encoding="utf-8") as f:
            results = json.load(f)
        pair, = results
        for side in ("initiator", "responder"):
            self.assertEqual(pair[side + "_status"], 0, pair["problems"])
            self.assertIsNone(pair[side + "_lag_ms"], "the %s fell behind real time" % side)
            self.assertFalse(pair[side + "_ended_early"], pair["problems"])
        self.assertEqual(done.returncode, 0)
        parsed = self.open_report(folder)
        self.assert_self_contained(folder, parsed)
        self.assert_table_is(parsed, results)
        # The table the runner printed, cell for cell (its columns are two
        # spaces apart at least).
        printed = [re.split(r"  +", line.strip()) for line in done.stdout.splitlines()[:2]]
        self.assertEqual(printed, parsed.rows)
        for snap in ("initiator-done", "initiator-result", "responder-table"):
            picture = os.path.join(folder, "pair-1-%s.png" % snap)
            self.assertEqual(png_size(picture), (720, 400), snap)
        self.assertIn("1 pairs: 1 clean, 0 with errors", "".join(parsed.text))


GROUPS = {"page": MadeUpReport, "two_hosts": TwoHostsReport}


def main():
    global ARGS
    ARGS = test_groups.parse_arguments(GROUPS)
    return test_groups.run_groups(GROUPS, ARGS.group)


if __name__ == "__main__":
    sys.exit(main())
