#!/usr/bin/env python3
"""A library's link line holds none of the libraries named: the board's
library and what it links take their wire and capture from outside, so
neither libvdeplug nor libpcap may reach them.
Usage: link_line_check.py "LIBRARY;..." FORBIDDEN..."""
import sys


def main():
    linked = [name for name in sys.argv[1].split(";") if name]
    forbidden = sys.argv[2:]
    found = [name for name in linked if any(word in name for word in forbidden)]
    for name in found:
        print("linked: %s" % name)
    print("link line: %s" % " ".join(linked))
    return 1 if found or not linked else 0


if __name__ == "__main__":
    sys.exit(main())
