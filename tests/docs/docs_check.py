#!/usr/bin/env python3
"""The docs check: every code block of a page (README.md, docs/*.md,
docs/man/*.md) is run as it is written, or is marked as an illustration.

A block is checked when an HTML comment `<!-- check: KIND ... -->` stands
right before it (blank lines between are fine); it is an illustration when
the nearest line of text above it carries `*(illustration)*`, which the
reader sees. Any other block fails the page. docs/testing.md describes the
kinds and their directives for writers; in short:

  shell     the block's commands run one by one in the page's scratch folder
  file      the block is written into the scratch folder as a file
  machine   the block is a machine description: a program starts on it
  keys      the block is a key script: a program runs with it
  bench     `scripts/bench ARGS` lines: the benchmarks the arguments name exist
  exists    the commands' programs exist (what needs root, a terminal or minutes)
  text      not a command, a description or a key script (output, a format)
  menu-table / menu-tree  the table or list after it gives key paths and the
            screen each reaches: every path is run headless and its screen
            looked at

The blocks of a page run in order in one scratch folder, which looks like
the source tree to the commands (build/bin and build-test/bin are the
programs under test, examples/ and driver_disk/ the source tree's), with
HOME, TMPDIR and XDG_RUNTIME_DIR inside it and no terminal.

Usage: docs_check.py --bin DIR --source DIR PAGE...
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

ILLUSTRATION = "*(illustration)*"
NOT_YET = "(not yet checked)"
SNAP = "docscheck"
TIMEOUT = 120

ARGS = None


class PageError(Exception):
    pass


# ---------------------------------------------------------------- the page

class Block:
    def __init__(self, line, text, kind, language=""):
        self.line = line      # 1-based line of the block's first line
        self.text = text      # the block's contents, indentation removed
        self.kind = kind      # "code", "table" or "list"
        self.language = language  # a fenced block's info string
        self.marker = None    # the directives of its check comment
        self.illustration = False


def parse_page(text):
    """The page's code blocks (and the tables and lists a check comment
    names), each with its marker."""
    lines = text.split("\n")
    items = []          # blocks and markers in page order
    i = 0
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if stripped.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].strip().startswith("```"):
                j += 1
            items.append(Block(i + 2, "\n".join(lines[i + 1:j]), "code", stripped[3:].strip()))
            i = j + 1
            continue
        if line.startswith("    ") and stripped and (i == 0 or not lines[i - 1].strip()):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                j += 1
            body = lines[i:j]
            while body and not body[-1].strip():
                body.pop()
            indent = min(len(l) - len(l.lstrip(" ")) for l in body if l.strip())
            items.append(Block(i + 1, "\n".join(l[indent:] for l in body), "code"))
            i = j
            continue
        if stripped.startswith("<!-- check:"):
            j = i
            while "-->" not in lines[j]:
                j += 1
                if j == len(lines):
                    raise PageError("line %d: a check comment that is not closed" % (i + 1))
            comment = "\n".join(lines[i:j + 1]).strip()
            comment = comment[len("<!-- check:"):comment.rindex("-->")]
            items.append(("marker", i + 1, parse_directives(comment, i + 1), j + 1))
            i = j + 1
            continue
        if stripped.startswith("|"):
            j = i
            while j < len(lines) and lines[j].strip().startswith("|"):
                j += 1
            items.append(Block(i + 1, "\n".join(lines[i:j]), "table"))
            i = j
            continue
        if re.match(r"\s*[-*] ", line):
            j = i
            while j < len(lines) and lines[j].strip() and (
                    re.match(r"\s*[-*] ", lines[j]) or lines[j].startswith(" ")):
                j += 1
            items.append(Block(i + 1, "\n".join(lines[i:j]), "list"))
            i = j
            continue
        i += 1

    blocks = []
    pending = None
    for item in items:
        if isinstance(item, tuple):
            if pending is not None:
                raise PageError("line %d: a check comment with no block after it" % pending[1])
            pending = item
            continue
        if pending is not None:
            # Only blank lines between the comment and its block (a fenced
            # block starts at its fence).
            start = item.line - 1 if item.kind == "code" and \
                lines[item.line - 2].strip().startswith("```") else item.line
            if any(l.strip() for l in lines[pending[3]:start - 1]):
                raise PageError("line %d: a check comment must stand right before its block"
                                % pending[1])
            item.marker = pending[2]
            item.marker_line = pending[1]
            pending = None
            blocks.append(item)
        elif item.kind == "code":
            blocks.append(item)
    if pending is not None:
        raise PageError("line %d: a check comment with no block after it" % pending[1])

    for block in blocks:
        if block.kind != "code":
            continue
        # The nearest line of text above the block (its introduction); a
        # fenced block's first line is its fence.
        k = block.line - 2
        if k >= 0 and lines[k].strip().startswith("```"):
            k -= 1
        while k >= 0 and not lines[k].strip():
            k -= 1
        block.illustration = k >= 0 and ILLUSTRATION in lines[k]
    return blocks


# What each kind takes after its first line.
DIRECTIVES = {
    "shell": {"prepare", "status", "keys", "file", "contains", "stdout", "stderr", "screen"},
    "file": {"prepare"},
    "machine": {"prepare", "status", "keys", "program", "args", "file", "contains", "stdout",
                "stderr", "screen"},
    "keys": {"prepare", "status", "program", "args", "machine", "file", "contains", "stdout",
             "stderr", "screen"},
    "bench": set(),
    "exists": set(),
    "text": set(),
    "menu-table": set(),
    "menu-tree": set(),
}


# Directives whose rest is kept as written, quotes and all.
RAW_DIRECTIVES = ("prepare", "keys")


def parse_directives(comment, line):
    """'KIND ARGS' then directives, one a line or separated by ';'."""
    directives = []
    for part in re.split(r"[;\n]", comment):
        part = part.strip()
        if not part:
            continue
        name = part.split()[0]
        if directives and name in RAW_DIRECTIVES:
            # A shell command or a key script, taken as it is written.
            directives.append([name, part[len(name):].strip()])
            continue
        try:
            words = shlex.split(part)
        except ValueError as e:
            raise PageError("line %d: %s in %r" % (line, e, part))
        directives.append(words)
    if not directives:
        raise PageError("line %d: a check comment without a kind" % line)
    kind = directives[0][0]
    if kind not in DIRECTIVES:
        raise PageError("line %d: unknown check %r" % (line, kind))
    for words in directives[1:]:
        if words[0] not in DIRECTIVES[kind]:
            raise PageError("line %d: %s takes no %r" % (line, kind, words[0]))
    return directives


# --------------------------------------------------------------- the runs

class Scratch:
    """The page's scratch folder: looks like the source tree to the
    commands, with a home and a temporary folder of its own."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="parvo-docs-")
        for folder in ("build", "build-test", "home", "tmp", "run"):
            os.makedirs(os.path.join(self.root, folder))
        # A runtime folder as a session gives one: the user's alone.
        os.chmod(os.path.join(self.root, "run"), 0o700)
        for link in ("build/bin", "build-test/bin"):
            os.symlink(os.path.abspath(ARGS.bin), os.path.join(self.root, link))
        os.symlink(os.path.join(ARGS.source, "examples"), os.path.join(self.root, "examples"))
        # A copy: what a command does to it never reaches the source tree.
        shutil.copytree(os.path.join(ARGS.source, "driver_disk"), os.path.join(self.root, "driver_disk"))
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("PARVO_") and k not in ("XDG_STATE_HOME", "VISUAL", "EDITOR")}
        env["HOME"] = os.path.join(self.root, "home")
        # The wires an example names by a relative path ("ptp://parvo-wire")
        # are the page's own, never those of the user's stations.
        env["XDG_RUNTIME_DIR"] = os.path.join(self.root, "run")
        env["TMPDIR"] = os.path.join(self.root, "tmp")
        env["PATH"] = os.path.abspath(ARGS.bin) + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        self.env = env

    def path(self, name):
        return os.path.join(self.root, name)

    def close(self, failed):
        """Removes the folder, or keeps it for a look when the check failed
        and returns the words that say where it is."""
        if failed:
            return "(what the commands left is kept in %s)" % self.root
        shutil.rmtree(self.root, ignore_errors=True)
        return None

    def run(self, command, extra=None):
        env = dict(self.env)
        env.update(extra or {})
        # A session of its own: no terminal, as under cron or CI, so that
        # nothing a command starts can take over the terminal ctest runs in.
        process = subprocess.Popen(["bash", "-c", command], cwd=self.root, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, text=True, errors="replace",
                                   start_new_session=True)
        try:
            out, err = process.communicate(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            out, err = process.communicate()
            err += "\n(killed after %d s)" % TIMEOUT
        return subprocess.CompletedProcess(command, process.returncode, out, err)


def read_dumps(path):
    """name -> list of 25 rows (the last dump of each name)."""
    dumps = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
    except OSError:
        return dumps
    i = 0
    while i < len(lines):
        if lines[i].startswith("=== "):
            dumps[lines[i][4:]] = lines[i + 1:i + 26]
            i += 52
        else:
            i += 1
    return dumps


# A window's title stands on its frame, after this glyph.
TITLE_START = "\u2561"


def shows(rows, text, row=None, column=None, title=False):
    """Whether the screen shows the text: at a row and column, as a window
    title, or anywhere."""
    if row is not None:
        return 0 <= row < len(rows) and rows[row][column:column + len(text)] == text
    if title:
        return any(TITLE_START + text in r for r in rows)
    return any(text in r for r in rows)


def commands_of(block):
    """The block's command lines: continuation lines joined, blank and
    comment lines left out."""
    commands = []
    current = ""
    for line in block.text.split("\n"):
        if not current and (not line.strip() or line.strip().startswith("#")):
            continue
        if line.rstrip().endswith("\\"):
            current += line.rstrip()[:-1] + " "
            continue
        commands.append(current + line)
        current = ""
    if current:
        commands.append(current)
    return commands


def directive(marker, name, default=None):
    for words in marker[1:]:
        if words[0] == name:
            return words[1:]
    return default


def prepare(scratch, marker, problems, where):
    for words in marker[1:]:
        if words[0] == "prepare":
            done = scratch.run(words[1])
            if done.returncode != 0:
                problems.append("%s: prepare %r failed: %s" % (where, words[1], done.stderr.strip()))


def expectations(scratch, marker, dumps_file, outputs, problems, where):
    """The directives that look at what the runs left."""
    for words in marker[1:]:
        name, rest = words[0], words[1:]
        if name == "file":
            for path in rest:
                if not os.path.exists(scratch.path(path)):
                    problems.append("%s: no file %s" % (where, path))
        elif name == "contains":
            try:
                with open(scratch.path(rest[0]), encoding="utf-8", errors="replace") as f:
                    body = f.read()
            except OSError:
                body = None
            if body is None or rest[1] not in body:
                problems.append("%s: %s does not hold %r" % (where, rest[0], rest[1]))
        elif name in ("stdout", "stderr"):
            seen = "".join(o[0 if name == "stdout" else 1] for o in outputs)
            if rest[0] not in seen:
                problems.append("%s: %s lacks %r; it was: %s" % (where, name, rest[0], seen[-400:]))
        elif name == "screen":
            snap = rest[0]
            file = dumps_file
            if ":" in snap:
                file, snap = snap.split(":", 1)
                file = scratch.path(file)
            dumps = read_dumps(file)
            if snap not in dumps:
                problems.append("%s: no screen %r (screens: %s)" % (where, snap, ", ".join(dumps)))
                continue
            if len(rest) == 4:
                row, column, text = int(rest[1]), int(rest[2]), rest[3]
                if not shows(dumps[snap], text, row, column):
                    problems.append("%s: screen %r row %d, column %d: %r, not %r" % (
                        where, snap, row, column, dumps[snap][row][column:column + len(text)], text))
                continue
            title = rest[1] == "title"
            text = rest[-1]
            if not shows(dumps[snap], text, title=title):
                problems.append("%s: screen %r does not show %s%r:\n%s" % (
                    where, snap, "the title " if title else "", text, "\n".join(dumps[snap])))


def expected_statuses(marker, count, default):
    given = directive(marker, "status")
    if given is None:
        return [default] * count
    numbers = [int(s) for s in given]
    if len(numbers) == 1:
        return numbers * count
    if len(numbers) != count:
        raise PageError("status gives %d values for %d commands" % (len(numbers), count))
    return numbers


def check_shell(scratch, block, where, problems):
    marker = block.marker
    prepare(scratch, marker, problems, where)
    extra = {}
    keys = directive(marker, "keys")
    dumps_file = scratch.path(".screens")
    if keys is not None:
        # Someone at the terminal: the keys stand for them.
        with open(scratch.path(".keys"), "w") as f:
            f.write(keys[0] + "\n")
        extra = {"PARVO_KEYS": scratch.path(".keys"), "PARVO_SCREEN": dumps_file}
    commands = commands_of(block)
    outputs = []
    for command, status in zip(commands, expected_statuses(marker, len(commands), 0)):
        done = scratch.run(command, extra)
        outputs.append((done.stdout, done.stderr))
        if done.returncode != status:
            problems.append("%s: `%s` ended with status %d, not %d: %s" % (
                where, command, done.returncode, status, (done.stderr or done.stdout).strip()[-600:]))
    expectations(scratch, marker, dumps_file, outputs, problems, where)


def run_program(scratch, program, args, keys, machine=None):
    """A headless run on a fresh state folder: its status and output."""
    state = scratch.path("state")
    shutil.rmtree(state, ignore_errors=True)
    with open(scratch.path(".keys"), "w") as f:
        f.write(keys + "\n")
    env = {"PARVO_KEYS": scratch.path(".keys"), "PARVO_SCREEN": scratch.path(".screens"),
           "PARVO_STATE": state}
    if machine:
        env["PARVO_MACHINE"] = machine
    command = " ".join(shlex.quote(w) for w in [os.path.join(os.path.abspath(ARGS.bin), program)] + args)
    return scratch.run(command, env)


def check_file(scratch, block, where, problems):
    name = block.marker[0][1]
    prepare(scratch, block.marker, problems, where)
    with open(scratch.path(name), "w") as f:
        f.write(block.text + "\n")


def check_program(scratch, block, where, problems, kind):
    marker = block.marker
    prepare(scratch, marker, problems, where)
    name = marker[0][1] if len(marker[0]) > 1 else ("machine.json" if kind == "machine" else "keys.txt")
    with open(scratch.path(name), "w") as f:
        f.write(block.text + "\n")
    program = (directive(marker, "program") or ["parvolin"])[0]
    args = directive(marker, "args", ["X"] if kind == "machine" else [])
    if kind == "machine":
        try:
            json.loads(block.text)
        except ValueError as e:
            problems.append("%s: not one JSON document: %s" % (where, e))
            return
        machine = scratch.path(name)
        script = (directive(marker, "keys") or [""])[0]
    else:
        machine = directive(marker, "machine")
        machine = scratch.path(machine[0]) if machine else None
        script = block.text
    done = run_program(scratch, program, args, script, machine)
    status = expected_statuses(marker, 1, 124)[0]
    if done.returncode != status:
        problems.append("%s: %s %s ended with status %d, not %d: %s" % (
            where, program, " ".join(args), done.returncode, status, done.stderr.strip()[-600:]))
    expectations(scratch, marker, scratch.path(".screens"), [(done.stdout, done.stderr)],
                 problems, where)


def program_words(command):
    words = shlex.split(command, comments=True)
    while words and re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", words[0]):
        words.pop(0)
    return words


def check_exists(scratch, block, where, problems):
    for command in commands_of(block):
        words = program_words(command)
        if not words:
            continue
        program = words[0]
        if "/" in program:
            for build in ("build/bin/", "build-test/bin/"):
                if program.startswith(build):
                    program = os.path.join(os.path.abspath(ARGS.bin), program[len(build):])
            path = program if os.path.isabs(program) else os.path.join(ARGS.source, program)
            if not (os.path.isfile(path) and os.access(path, os.X_OK)):
                problems.append("%s: %s is no program" % (where, words[0]))
        elif shutil.which(program) is None:
            problems.append("%s: %s is not installed" % (where, program))


def benchmarks_in_source():
    """The names bench/*.cpp registers with BENCHMARK(NAME)."""
    names = []
    for path in sorted(glob.glob(os.path.join(ARGS.source, "bench", "*.cpp"))):
        with open(path, encoding="utf-8") as f:
            names += re.findall(r"^BENCHMARK\((\w+)\)", f.read(), re.M)
    return names


def benchmarks_named(arguments):
    """What the benchmark program would list for these arguments, worked out
    from the sources (for a build without benchmarks): its filter is a
    regular expression searched in each name, a leading '-' negates it."""
    pattern = "."
    for argument in arguments:
        if argument.startswith("--benchmark_filter="):
            pattern = argument.split("=", 1)[1]
        elif argument != "--benchmark_list_tests":
            raise ValueError("%s cannot be worked out without the benchmark program" % argument)
    negate = pattern.startswith("-")
    regex = re.compile(pattern[1:] if negate else pattern)
    return [name for name in benchmarks_in_source() if bool(regex.search(name)) != negate]


def check_bench(scratch, block, where, problems):
    program = os.path.join(ARGS.bin, "parvo_bench")
    built = os.access(program, os.X_OK)
    for command in commands_of(block):
        words = program_words(command)
        if not words or words[0] != "scripts/bench":
            problems.append("%s: `%s` is not a scripts/bench line" % (where, command))
            continue
        if not os.access(os.path.join(ARGS.source, "scripts/bench"), os.X_OK):
            problems.append("%s: scripts/bench is missing" % where)
        if not built:
            # A build without benchmarks (PARVO_BENCHMARKS=OFF): the names
            # are checked against the sources instead.
            try:
                named = benchmarks_named(words[1:])
            except (ValueError, re.error) as e:
                problems.append("%s: `%s`: %s" % (where, command, e))
                continue
            if not named:
                problems.append("%s: `%s` names no benchmark of bench/" % (where, command))
            continue
        done = subprocess.run([program, "--benchmark_list_tests"]
                              + words[1:], capture_output=True, text=True, timeout=TIMEOUT)
        if done.returncode != 0 or not done.stdout.strip():
            problems.append("%s: `%s` names no benchmark: %s" % (where, command, done.stderr.strip()))


def check_text(scratch, block, where, problems):
    # A safety net: what a reader would take for a command or a description
    # is not "text". A fenced markdown block is a page's source, examples
    # and all.
    if block.language in ("markdown", "md"):
        return
    stripped = block.text.strip()
    try:
        if isinstance(json.loads(stripped), dict):
            problems.append("%s: a machine description marked as text" % where)
            return
    except ValueError:
        pass
    for line in stripped.split("\n"):
        if re.match(r"^\s*([A-Z_]+=\S*\s+)*(PARVO_[A-Z_]+=|scripts/|build/|build-test/)", line):
            problems.append("%s: %r is a command, not text" % (where, line))


# ----------------------------------------------------------- menu paths

def code_spans(text):
    return re.findall(r"`([^`]*)`", text)


# In a menu tree: `KEYS` (or "no keys") → [title] `"TEXT"` or `exit`.
PATH = re.compile(r"(?:`([^`]+)`|no keys)\s*\u2192\s*(title\s+)?`([^`]+)`")


def menu_rows(block, where):
    """(line, program, args, machine, keys, shows, title, not_yet) of a menu
    table or tree."""
    marker = block.marker
    rows = []
    if marker[0][0] == "menu-table":
        lines = block.text.split("\n")
        header = [c.strip().lower() for c in lines[0].strip().strip("|").split("|")]
        for name in ("command", "machine", "keys", "shows"):
            if name not in header:
                raise PageError("%s: the table has no %s column" % (where, name))
        for n, line in enumerate(lines[2:]):
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            cell = dict(zip(header, cells))
            command = code_spans(cell["command"])
            if not command:
                continue
            words = command[0].split()
            machine = code_spans(cell["machine"])
            keys = code_spans(cell["keys"])
            shown = code_spans(cell["shows"])
            if not shown:
                raise PageError("%s: row %d shows nothing to look for" % (where, n + 1))
            title = cell["shows"].lstrip().startswith("title")
            rows.append((block.line + 2 + n, words[0], words[1:], machine[0] if machine else None,
                         keys[0] if keys else "", shown[0], title, NOT_YET in line))
    else:
        words = marker[0][1:]
        machine = None
        if "machine" in words:
            at = words.index("machine")
            machine = words[at + 1]
            words = words[:at] + words[at + 2:]
        text = block.text
        matches = list(PATH.finditer(text))
        for k, m in enumerate(matches):
            # The mark belongs to the path it follows, up to the next one.
            after = text[m.end():matches[k + 1].start() if k + 1 < len(matches) else len(text)]
            rows.append((block.line + text[:m.start()].count("\n"), words[0], words[1:], machine,
                         m.group(1) or "", m.group(3), bool(m.group(2)), NOT_YET in after))
    return rows


def check_menu_row(row):
    scratch = Scratch()
    problem = "stopped by an error"  # kept as well
    try:
        problem = menu_row_problem(scratch, row)
    finally:
        kept = scratch.close(failed=problem is not None)
    return problem if kept is None else problem + "\n" + kept


def menu_row_problem(scratch, row):
    line, program, args, machine, keys, shown, title, not_yet = row
    machine_path = os.path.join(ARGS.source, machine) if machine else None
    done = run_program(scratch, program, args, (keys + " snap:" + SNAP).strip(), machine_path)
    dumps = read_dumps(scratch.path(".screens"))
    if shown == "exit":
        reached = done.returncode == 0 and "exit" in dumps and SNAP not in dumps
        seen = "status %d" % done.returncode
    else:
        if not (shown.startswith('"') and shown.endswith('"')):
            return "line %d: %r is neither \"TEXT\" nor exit" % (line, shown)
        reached = SNAP in dumps and shows(dumps[SNAP], shown[1:-1], title=title)
        seen = "\n".join(dumps.get(SNAP, ["no screen; " + done.stderr.strip()]))
    where = "line %d: %s%s, keys `%s`" % (line, " ".join([program] + args),
                                            " on " + machine if machine else "", keys)
    if not_yet:
        if reached:
            return "%s now reaches %s: drop %s" % (where, shown, NOT_YET)
        return None
    if not reached:
        return "%s does not reach %s:\n%s" % (where, shown, seen)
    return None


# ---------------------------------------------------------------- a page

CHECKS = {
    "shell": check_shell,
    "file": check_file,
    "exists": check_exists,
    "bench": check_bench,
    "text": check_text,
}


def check_page(page):
    with open(os.path.join(ARGS.source, page), encoding="utf-8") as f:
        blocks = parse_page(f.read())
    problems = []
    menus = []
    scratch = Scratch()
    completed = False
    try:
        for block in blocks:
            where = "%s:%d" % (page, block.line)
            if block.marker is None:
                if not block.illustration:
                    problems.append("%s: a block neither checked (<!-- check: ... -->) nor "
                                    "marked %s" % (where, ILLUSTRATION))
                continue
            if block.illustration:
                problems.append("%s: a block both checked and marked %s" % (where, ILLUSTRATION))
            kind = block.marker[0][0]
            if kind in ("menu-table", "menu-tree"):
                if block.kind not in ("table", "list"):
                    problems.append("%s: %s is for a table or a list" % (where, kind))
                    continue
                menus += menu_rows(block, where)
                continue
            if block.kind != "code":
                problems.append("%s:%d: a check comment before no code block" % (
                    page, block.marker_line))
                continue
            if kind in ("machine", "keys"):
                check_program(scratch, block, where, problems, kind)
            elif kind in CHECKS:
                CHECKS[kind](scratch, block, where, problems)
            else:
                problems.append("%s: unknown check %r" % (where, kind))
        completed = True
    finally:
        kept = scratch.close(failed=bool(problems) or not completed)
        if kept:
            problems.append("%s: %s" % (page, kept))
    if menus:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            for problem in pool.map(check_menu_row, menus):
                if problem:
                    problems.append("%s: %s" % (page, problem))
    return problems


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("pages", nargs="+")
    ARGS = parser.parse_args()
    ARGS.source = os.path.abspath(ARGS.source)
    failed = False
    for page in ARGS.pages:
        try:
            problems = check_page(page)
        except PageError as e:
            problems = ["%s: %s" % (page, e)]
        for problem in problems:
            print(problem)
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
