#!/usr/bin/env python3
"""How the docs' Depends lists are read (tests/docs/package_depends.py):
a list wrapped on indented lines, one inside a line of output, the case of
"Depends", the blocks a page marks; and that the list of the programs
under test is read (libc6 in it) without the sanitizer build's runtimes.

    package_depends_test.py --bin DIR
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import package_depends  # noqa: E402

# A block's text, and the list read from it (None: the block has none).
DOCUMENTED = [
    ("Depends: a (>= 1), b", ["a (>= 1)", "b"]),
    ("Depends: a (>= 1),\n         b (>= 2),\n         c", ["a (>= 1)", "b (>= 2)", "c"]),
    ("Depends: a,\nnot indented: b", ["a"]),
    ("installed: parvo 0.1.0; depends: a (>= 1), b\nTest complete!", ["a (>= 1)", "b"]),
    ("Depends:   a  (>=  1) ,  b", ["a (>= 1)", "b"]),
    ("Suggests: vde2, nano", None),
]

PAGE = """Text.

<!-- check: depends -->

    Depends: a,
             b

<!-- check: text -->

    Depends: not, this

<!-- check: depends -->

    out: one
    depends: c
"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    args = parser.parse_args()
    failures = []
    for text, expected in DOCUMENTED:
        got = package_depends.documented(text)
        if got != expected:
            failures.append("%r reads as %r, not %r" % (text, got, expected))
    blocks = [(line, package_depends.documented(text))
              for line, text in package_depends.depends_blocks(PAGE)]
    if blocks != [(3, ["a", "b"]), (12, ["c"])]:
        failures.append("the page's depends blocks read as %r" % blocks)
    programs = [os.path.join(args.bin, name) for name in ("parvolin", "parvoset")]
    real = package_depends.of_programs(programs)
    names = [item.split()[0] for item in real]
    if "libc6" not in names:
        failures.append("the programs' Depends %r have no libc6" % real)
    unwanted = [n for n in names if package_depends.SANITIZER_RUNTIMES.match(n)]
    if unwanted:
        failures.append("the programs' Depends keep the sanitizer's %r" % unwanted)
    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    if failures:
        return 1
    print("the docs' Depends read as written; the programs': %s" % ", ".join(real))
    return 0


if __name__ == "__main__":
    sys.exit(main())
