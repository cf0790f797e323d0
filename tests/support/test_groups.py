"""What the suite's Python test runners share: their command line
(--bin DIR --source DIR [GROUP]), running the chosen groups of cases with
CTest's statuses, and the short folder their sockets and user nobody's
files go in.

A GROUP names a TestCase class, or a tuple of them. The status is 0 when
every test passed, 1 when one failed, and 77 when every test run was
skipped (no root, no namespaces, a tool missing), so that CTest reports the
group as skipped with the reason.
"""
import argparse
import os
import sys
import unittest


def parse_arguments(groups):
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("group", nargs="?", choices=sorted(groups))
    arguments, _ = parser.parse_known_args()
    arguments.bin = os.path.abspath(arguments.bin)
    return arguments


def run_groups(groups, chosen=None):
    """Runs the cases of group `chosen` (all of them when None)."""
    picked = [groups[chosen]] if chosen else list(groups.values())
    cases = [c for group in picked for c in (group if isinstance(group, tuple) else (group,))]
    loader = unittest.TestLoader()
    suite = unittest.TestSuite(loader.loadTestsFromTestCase(c) for c in cases)
    outcome = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if not outcome.wasSuccessful():
        return 1
    if outcome.testsRun and len(outcome.skipped) == outcome.testsRun:
        return 77
    return 0


def short_folder():
    """/tmp where it can be used: a folder others may reach, whose paths
    leave room for a socket's 107 bytes, whatever TMPDIR is."""
    return "/tmp" if os.access("/tmp", os.W_OK | os.X_OK) else None
