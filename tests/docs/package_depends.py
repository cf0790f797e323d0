#!/usr/bin/env python3
"""The package's Depends as the docs give them and as they are.

A page gives the list in a block marked `<!-- check: depends -->`: the
text after "Depends:" (any case), continued on indented lines. The real
list is what dpkg-shlibdeps makes of the programs, as the package's build
asks it: over a build's programs (the docs check, with the sanitizer
build's own runtimes left out, which the package's build has not), or
read from the package build's debian/parvo.substvars.

As a program, from debian/rules after dh_shlibdeps: every depends block of
the pages must name the list of the substvars file.

Usage: package_depends.py --substvars FILE PAGE...
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

# Runtimes of -fsanitize=address,undefined: in a sanitizer build only.
SANITIZER_RUNTIMES = re.compile(r"^lib(asan|ubsan|lsan|tsan)\d")


def split(depends):
    """'a (>= 1), b' -> ['a (>= 1)', 'b'], blanks made single."""
    return [" ".join(item.split()) for item in depends.split(",") if item.strip()]


def documented(text):
    """The list a block gives after 'Depends:' (its indented continuation
    lines included), or None."""
    match = re.search(r"(?i)\bdepends:(.*(?:\n[ \t]+.*)*)", text)
    return split(match.group(1)) if match else None


def needed(programs):
    """The shared libraries the programs name (NEEDED)."""
    out = subprocess.run(["readelf", "-d"] + list(programs), check=True, capture_output=True,
                         text=True).stdout
    return set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", out))


def packages_of(libraries):
    found = set()
    for library in libraries:
        out = subprocess.run(["dpkg-query", "-S", "*/" + library], capture_output=True,
                             text=True).stdout
        for line in out.splitlines():
            found.update(p.split(":")[0] for p in line.split(": ", 1)[0].split(", "))
    return found


def of_programs(programs):
    """dpkg-shlibdeps' Depends of these programs, as the package's build
    links them: without the libraries they use no symbol of (a sanitizer
    build keeps those that the package's link leaves out, such as libz,
    which libpng uses)."""
    with tempfile.TemporaryDirectory(prefix="parvo-depends-") as folder:
        os.makedirs(os.path.join(folder, "debian"))
        with open(os.path.join(folder, "debian", "control"), "w", encoding="utf-8") as f:
            f.write("Source: parvo\n\nPackage: parvo\nArchitecture: any\n")
        done = subprocess.run(["dpkg-shlibdeps", "-O"] + [os.path.abspath(p) for p in programs],
                              cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("dpkg-shlibdeps: " + done.stderr.strip())
    match = re.search(r"^shlibs:Depends=(.*)$", done.stdout, re.M)
    items = split(match.group(1)) if match else []
    unused = set(re.findall(r"(?:was|were) not linked against (\S+) \((?:it uses|they use) none", done.stderr))
    unneeded = packages_of(unused) - packages_of(needed(programs) - unused)
    return [item for item in items
            if not SANITIZER_RUNTIMES.match(item) and item.split()[0] not in unneeded]


def of_substvars(path):
    with open(path, encoding="utf-8") as f:
        match = re.search(r"^shlibs:Depends=(.*)$", f.read(), re.M)
    return split(match.group(1)) if match else []


def depends_blocks(text):
    """(line, text) of each block right after a `check: depends` comment."""
    lines = text.split("\n")
    found = []
    for number, line in enumerate(lines):
        if re.match(r"\s*<!--\s*check:\s*depends\s*-->", line):
            k = number + 1
            while k < len(lines) and not lines[k].strip():
                k += 1
            block = []
            while k < len(lines) and (lines[k].startswith("    ") or not lines[k].strip()):
                block.append(lines[k][4:])
                k += 1
            found.append((number + 1, "\n".join(block)))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--substvars", required=True)
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    real = of_substvars(args.substvars)
    failed = False
    blocks = 0
    for page in args.pages:
        with open(page, encoding="utf-8") as f:
            for line, text in depends_blocks(f.read()):
                blocks += 1
                given = documented(text)
                if given != real:
                    print("%s:%d: the docs give Depends: %s; the package has: %s" % (
                        page, line, ", ".join(given or []), ", ".join(real)), file=sys.stderr)
                    failed = True
    if blocks == 0:
        print("no `check: depends` block in %s" % ", ".join(args.pages), file=sys.stderr)
        failed = True
    if not failed:
        print("the docs give the package's Depends: %s" % ", ".join(real))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
