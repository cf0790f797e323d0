#!/usr/bin/env python3
"""The docs check's `bench` blocks in a build without benchmarks
(PARVO_BENCHMARKS=OFF, no parvo_bench beside the programs): the names are
checked against bench/'s sources, a filter naming none is a problem, and
nothing crashes.

    docs_check_test.py --source SOURCE_DIR
"""
import argparse
import glob
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The docs check lies beside this file; nothing is written into the source
# tree for it.
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import docs_check  # noqa: E402

# A bench block's line, and how many problems the check finds in it.
CASES = [
    ("scripts/bench --benchmark_filter='BM_Port|BM_Tick'", 0),
    ("scripts/bench --benchmark_list_tests", 0),
    ("scripts/bench", 0),
    ("scripts/bench --benchmark_filter=BM_NoSuchBenchmark", 1),
    ("scripts/bench --benchmark_filter=-BM_", 1),
    ("scripts/bench --benchmark_filter='('", 1),
    ("scripts/bench --benchmark_repetitions=3", 1),
    ("build/bin/parvo_bench", 1),
]


def check(text):
    problems = []
    block = docs_check.Block(1, text, "code")
    docs_check.check_bench(None, block, "page:1", problems)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    failures = 0
    total = len(CASES) + 1
    with tempfile.TemporaryDirectory() as no_benchmarks:
        docs_check.ARGS = argparse.Namespace(bin=no_benchmarks, source=os.path.abspath(args.source))
        for text, expected in CASES:
            problems = check(text)
            if len(problems) != expected:
                failures += 1
                print("FAIL %r: %d problems, expected %d: %s" % (text, len(problems), expected,
                                                                 problems))
        # Every bench block of the pages holds up without the program.
        pages = [os.path.join(args.source, "README.md")] + sorted(
            glob.glob(os.path.join(args.source, "docs", "*.md")))
        checked = 0
        for page in pages:
            with open(page, encoding="utf-8") as f:
                blocks = docs_check.parse_page(f.read())
            for block in blocks:
                if block.marker and block.marker[0][0] == "bench":
                    checked += 1
                    total += 1
                    for problem in check(block.text):
                        failures += 1
                        print("FAIL %s:%d: %s" % (page, block.line, problem))
        if checked < 5:
            failures += 1
            print("FAIL only %d bench blocks found in the pages" % checked)
    print("%d passed, %d failed" % (max(total - failures, 0), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
