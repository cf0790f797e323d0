#!/usr/bin/env python3
"""The folders of the programs point one way: no folder of platform/,
virtual_pc/, host/, setup_diag/ or installer/ includes, through any chain
of other folders, a header of a folder that includes it back. And only
tests end in _test: tools that skip *_test.* (coverage, the benchmarks'
filters) must skip nothing of the programs.
Usage: folder_layers_check.py SOURCE_DIR"""
import os
import re
import sys

PROGRAM_FOLDERS = ["platform", "virtual_pc", "host", "setup_diag", "installer"]
# Folders of the tree that hold no program and no test: builds, packaging.
SKIPPED = re.compile(r"^(\.git|build[^/]*|tests)(/|$)")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TEST_NAME = re.compile(r"_test\.[^./]+$")


def folder_includes(source):
    """{folder: {included folder: the first file and line that shows it}}"""
    edges = {}
    for top in PROGRAM_FOLDERS:
        for folder, _, files in os.walk(os.path.join(source, top)):
            here = os.path.relpath(folder, source)
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for included in INCLUDE.findall(text):
                    there = os.path.dirname(included)
                    if there and there != here:
                        edges.setdefault(here, {}).setdefault(
                            there, "%s includes %s" % (os.path.join(here, name), included))
    return edges


def circles(edges):
    """The groups of two or more folders that reach each other (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in edges.get(v, {}):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return groups


def tests_outside_tests(source):
    found = []
    for folder, dirs, files in os.walk(source):
        here = os.path.relpath(folder, source)
        dirs[:] = [d for d in dirs if not SKIPPED.match(os.path.normpath(os.path.join(here, d)))]
        found += [os.path.normpath(os.path.join(here, n)) for n in files if TEST_NAME.search(n)]
    return sorted(found)


def problems(source):
    edges = folder_includes(source)
    lines = []
    for group in circles(edges):
        lines.append("folders in a circle: %s" % ", ".join(group))
        for a in group:
            for b, why in sorted(edges.get(a, {}).items()):
                if b in group:
                    lines.append("  %s" % why)
    for path in tests_outside_tests(source):
        lines.append("named like a test but outside tests/: %s" % path)
    return lines


def main():
    found = problems(sys.argv[1])
    for line in found:
        print(line)
    if not found:
        print("no folder includes another in a circle; only tests end in _test")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
