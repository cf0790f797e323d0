#!/usr/bin/env python3
"""debian/control's Build-Depends is the one list of the packages the build
needs, and it is complete:

- scripts/build-depends (which scripts/setup installs from) reads the list
  as dpkg itself parses it;
- scripts/setup's own tools name no package of the list a second time;
- every Debian package CMake names for a missing dependency
  (cmake/dependencies.cmake) is in the list, or a tool of scripts/setup's
  that the package's build turns off (Google Benchmark);
- every file the configured build found (its CMakeCache.txt) belongs to a
  package of the list, to one they depend on, to build-essential's or to
  an essential one: a dependency found only because it happens to be
  installed here fails it, where a clean build root would not have it.

Usage: build_depends_test.py --source DIR --build DIR
"""
import argparse
import os
import re
import subprocess
import sys

# Found by CMake but not needed by the build, with the reason.
NOT_NEEDED = {
    "PKG_CONFIG_EXECUTABLE": "FindCurses uses pkg-config when it is there and does without",
    "GITCOMMAND": "for CTest's dashboards, which the build turns off",
    "MEMORYCHECK_COMMAND": "for CTest's dashboards, which the build turns off",
    "COVERAGE_COMMAND": "for CTest's dashboards, which the build turns off",
}
# CMake looks for Google Benchmark where the build may have it; the
# package's build turns the benchmarks off.
NOT_IN_PACKAGE_BUILD = {"libbenchmark-dev"}


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


def dpkg_build_depends(source):
    """The names in Build-Depends as dpkg's own parser reads them."""
    script = r'''
        use Dpkg::Control::Info; use Dpkg::Deps;
        my $c = Dpkg::Control::Info->new($ARGV[0])->get_source();
        my $d = deps_parse($c->{"Build-Depends"}, build_dep => 1, reduce_profiles => 0);
        for my $dep ($d->get_deps()) {
            my $first = $dep->isa("Dpkg::Deps::OR") ? ($dep->get_deps())[0] : $dep;
            print $first->{package}, "\n";
        }'''
    names = run("perl", "-e", script, os.path.join(source, "debian", "control")).split()
    return ["debhelper" if n == "debhelper-compat" else n for n in names]


def setup_tools(source):
    with open(os.path.join(source, "scripts", "setup"), encoding="utf-8") as f:
        match = re.search(r"^tools=\(([^)]*)\)", f.read(), re.M)
    if not match:
        sys.exit("FAILED: scripts/setup has no line tools=(...)")
    return match.group(1).split()


def cmake_named_packages(source):
    """The packages of each parvo_missing("WHAT" PACKAGE ...) call."""
    named = set()
    for folder, _, files in os.walk(source):
        if any(part.startswith("build") or part in (".git", "debian") for part in
               os.path.relpath(folder, source).split(os.sep)):
            continue
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    for call in re.findall(r'parvo_missing\("[^"]*"\s+("[^"]*"|[^\s)]+)', f.read()):
                        named.update(call.strip('"').split())
    return named


def depends_of(packages):
    """The packages each of PACKAGES depends on (first alternatives too)."""
    out = run("dpkg-query", "-W", "-f=${Depends},${Pre-Depends}\n", *packages)
    names = set()
    for item in re.split(r"[,|\n]", out):
        item = re.sub(r"\(.*?\)|:any", "", item).strip()
        if item:
            names.add(item)
    return names


def essential_packages():
    out = run("dpkg-query", "-W", "-f=${Package} ${Essential}\n")
    return {line.split()[0] for line in out.splitlines() if line.endswith(" yes")}


def owners(path):
    """The packages dpkg has PATH from: as named, else without /usr (a
    merged /usr, where dpkg knows /bin/gzip), else where its link leads."""
    names = [path, re.sub(r"^/usr(?=/(bin|sbin|lib)/)", "", path), os.path.realpath(path)]
    found = set()
    for name in dict.fromkeys(names):
        if found:
            break
        result = subprocess.run(["dpkg-query", "-S", name], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            if ": " in line:
                for package in line.split(": ", 1)[0].split(", "):
                    found.add(package.split(":")[0])
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    args = parser.parse_args()
    failures = []

    listed = run(os.path.join(args.source, "scripts", "build-depends")).split()
    parsed = dpkg_build_depends(args.source)
    if listed != parsed:
        failures.append(f"scripts/build-depends prints {listed}, dpkg reads {parsed}")
    build_depends = set(parsed)

    twice = build_depends & set(setup_tools(args.source))
    if twice:
        failures.append(f"scripts/setup's tools name {sorted(twice)} of Build-Depends again")

    for package in sorted(cmake_named_packages(args.source) - build_depends - NOT_IN_PACKAGE_BUILD):
        failures.append(f"CMake names the Debian package {package}, which Build-Depends has not")

    allowed = (build_depends | depends_of(sorted(build_depends)) | essential_packages()
               | {"build-essential"} | depends_of(["build-essential"]))
    with open(os.path.join(args.build, "CMakeCache.txt"), encoding="utf-8") as f:
        cache = f.read()
    checked = 0
    for key, path in re.findall(r"^([A-Za-z0-9_]+):(?:FILEPATH|PATH)=(/.+)$", cache, re.M):
        if key.startswith("CMAKE_") or key in NOT_NEEDED or key.startswith("benchmark_"):
            continue
        if not os.path.exists(path):
            continue
        packages = owners(path)
        checked += 1
        if not packages & allowed:
            failures.append(f"the build found {path} ({key}) of "
                            f"{', '.join(sorted(packages)) or 'no package'}, "
                            "which Build-Depends does not bring")
    if checked == 0:
        failures.append(f"no file found by CMake in {args.build}/CMakeCache.txt")

    for failure in failures:
        print("FAILED:", failure, file=sys.stderr)
    if failures:
        return 1
    print(f"Build-Depends: {len(build_depends)} packages; {checked} files CMake found are theirs")
    return 0


if __name__ == "__main__":
    sys.exit(main())
