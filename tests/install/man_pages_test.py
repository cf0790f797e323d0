#!/usr/bin/env python3
"""The manual pages parvolin(1) and parvoset(1) as built: groff reads them
without a warning, they have their sections, and what they document keeps
up with the code: every environment variable the programs read, every key
name of the key scripts, every exit status of the runner.

Usage: man_pages_test.py --man-dir BUILD/man --source SOURCE_DIR
"""
import argparse
import glob
import os
import re
import subprocess
import sys
import unittest

ARGS = None
PAGES = ["parvolin.1", "parvoset.1"]
PROGRAM_FOLDERS = ["host", "virtual_pc", "setup_diag", "installer", "platform"]
SECTIONS = ["NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "THE DOS COMMAND LINE", "THE TERMINAL",
            "KEY SCRIPTS", "RECORDING A RUN", "THE MACHINE DESCRIPTION", "ENVIRONMENT",
            "EXIT STATUS", "FILES", "EXAMPLES", "SEE ALSO"]


def page_path(page):
    return os.path.join(ARGS.man_dir, page)


def rendered(page):
    """The page as man shows it, without bold and underlining."""
    out = subprocess.run(["groff", "-t", "-man", "-Tutf8", "-P-cbou", page_path(page)],
                         check=True, capture_output=True, text=True).stdout
    return out


def sections(text):
    """Section heading -> its text (headings stand at the left margin)."""
    found = {}
    name = None
    for line in text.splitlines():
        if line and not line[0].isspace() and line.upper() == line and not line.startswith("PARVO"):
            name = line.strip()
            found[name] = ""
        elif name is not None:
            found[name] += line + "\n"
    return found


def program_sources():
    for folder in PROGRAM_FOLDERS:
        for path in glob.glob(os.path.join(ARGS.source, folder, "**", "*.cpp"), recursive=True) + \
                glob.glob(os.path.join(ARGS.source, folder, "**", "*.h"), recursive=True):
            with open(path, encoding="utf-8") as f:
                yield path, f.read()


def variables_read():
    """Every environment variable the programs read by name."""
    names = set()
    for _, text in program_sources():
        names |= set(re.findall(r'getenv\("([A-Z_][A-Z0-9_]*)"\)', text))
        # Names read in a loop over a list of them.
        for listed in re.findall(r'for \(const char\* \w+ : \{([^}]*)\}\)[^{]*\{[^}]*getenv', text):
            names |= set(re.findall(r'"([A-Z_][A-Z0-9_]*)"', listed))
    # The host's PATH is only searched for an editor.
    names.discard("PATH")
    return names


def key_names():
    with open(os.path.join(ARGS.source, "host", "scripted", "key_script.cpp"), encoding="utf-8") as f:
        text = f.read()
    table = text[text.index("kNamedKeys[]"):]
    table = table[:table.index("};")]
    return re.findall(r'\{"([A-Za-z0-9]+)",', table)


def exit_statuses():
    with open(os.path.join(ARGS.source, "host", "session", "dos_session.cpp"), encoding="utf-8") as f:
        return re.findall(r"constexpr int k\w+ = (\d+);", f.read())


def project_version():
    with open(os.path.join(ARGS.source, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(\w+ VERSION ([0-9.]+)", f.read()).group(1)


def host_options():
    with open(os.path.join(ARGS.source, "host", "session", "host_options.cpp"), encoding="utf-8") as f:
        return re.findall(r'\{"(--[a-z]+)", "PARVO_', f.read())


class ManPagesTest(unittest.TestCase):
    def test_groff_reads_the_pages_without_a_warning(self):
        for page in PAGES:
            with self.subTest(page=page):
                result = subprocess.run(["groff", "-t", "-man", "-Tutf8", "-ww", "-z",
                                         page_path(page)], capture_output=True, text=True)
                self.assertEqual((result.returncode, result.stderr), (0, ""))
                self.assertTrue(os.path.getsize(page_path(page) + ".gz") > 0)

    def test_every_page_has_its_sections(self):
        for page in PAGES:
            with self.subTest(page=page):
                found = sections(rendered(page))
                self.assertEqual([s for s in SECTIONS if s not in found], [], sorted(found))

    def test_every_variable_the_programs_read_is_documented(self):
        names = variables_read()
        self.assertTrue({"PARVO_MACHINE", "PARVO_KEYS", "PARVO_RECORD"} <= names, names)
        for page in PAGES:
            environment = sections(rendered(page))["ENVIRONMENT"]
            with self.subTest(page=page):
                self.assertEqual(sorted(n for n in names if n not in environment), [])

    def test_every_key_script_token_is_documented(self):
        names = key_names()
        self.assertIn("BackTab", names)
        for page in PAGES:
            scripts = sections(rendered(page))["KEY SCRIPTS"]
            with self.subTest(page=page):
                # F1 to F12 stand for the function keys between them.
                missing = [n for n in names if not re.search(r"(?<![\w-])%s(?![\w-])" % n, scripts)
                           and not (re.fullmatch(r"F\d+", n) and "F1 to F12" in scripts)]
                missing += [t for t in ["F12", "Alt-Z", "Ctrl-Z", "key:CC/SS", "wait:SECONDS",
                                        "snap:NAME", "Ctrl-]", "# comment"] if t not in scripts]
                self.assertEqual(missing, [])

    def test_every_exit_status_is_documented(self):
        statuses = exit_statuses() + ["0"]
        self.assertIn("124", statuses)
        for page in PAGES:
            documented = re.findall(r"^\s{7}(\d+)\s", sections(rendered(page))["EXIT STATUS"],
                                    re.MULTILINE)
            with self.subTest(page=page):
                self.assertEqual(sorted(set(statuses) - set(documented)), [])

    def test_the_title_line_carries_the_version_and_the_date(self):
        for page in PAGES:
            with open(page_path(page), encoding="utf-8") as f:
                title = next(line for line in f if line.startswith(".TH "))
            with self.subTest(page=page):
                self.assertRegex(title, r'^\.TH PARVO(LIN|SET) 1 "\d{4}-\d\d-\d\d" "Parvo %s" '
                                 % re.escape(project_version()))

    def test_the_docs_check_marks_stay_out(self):
        for page in PAGES:
            with open(page_path(page), encoding="utf-8") as f:
                roff = f.read()
            with self.subTest(page=page):
                self.assertNotIn("illustration", roff)
                self.assertNotIn("<!--", roff)

    def test_every_option_is_documented(self):
        options = host_options()
        self.assertIn("--machine", options)
        for page in PAGES:
            documented = sections(rendered(page))["OPTIONS"]
            with self.subTest(page=page):
                missing = [o for o in options + ["--help", "--version"]
                           if not re.search(r"(?<![\w-])%s(?![\w-])" % o, documented)]
                self.assertEqual(missing, [])

    def test_parvolin_gives_its_usage_text(self):
        text = rendered("parvolin.1")
        for line in ["The available parameters are:", "/? : Show this message.",
                     "/T : Test the LAN adapter and output to a log file."]:
            self.assertIn(line, text)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--man-dir", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
