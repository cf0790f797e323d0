#!/usr/bin/env python3
"""Every test of the suite, as CTest names it, has a name that says what it
is and stays the same from build to build: no index of a parameter (a name
generator per parameterised suite) and no printed parameter.
Usage: test_names_check.py CTEST BUILD_DIR"""
import re
import subprocess
import sys


def main():
    ctest, build = sys.argv[1:3]
    listing = subprocess.run([ctest, "-N", "--test-dir", build], capture_output=True, text=True,
                             check=True).stdout
    names = re.findall(r"^\s*Test\s+#\d+: (.*)$", listing, re.M)
    bad = [n for n in names
           if re.search(r"/\d+(\.|$)", n) or "#" in n or "GetParam" in n or "TypeParam" in n]
    for name in bad:
        print("not a readable name: %s" % name)
    print("%d tests, %d without a readable name" % (len(names), len(bad)))
    return 1 if bad or not names else 0


if __name__ == "__main__":
    sys.exit(main())
