#!/usr/bin/env python3
"""The JSON Schema of the machine description (docs/machine.schema.json)
judges descriptions as the programs do: the example descriptions (examples/,
the JSON examples in README.md and docs/) and the good ones of
tests/schema/descriptions.json pass both, its bad ones fail both, and every
number key agrees at its limits in every way a number can be written. What
the programs check beyond a schema's reach (folders, one key against
another) is the table's beyond_schema part.

Usage: schema_test.py --checker PATH/description_check --source SOURCE_DIR
"""
import argparse
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

ARGS = None
MISSING_FOLDER = "no-such-folder"


def source(*parts):
    return os.path.join(ARGS.source, *parts)


def load_schema():
    with open(source("docs", "machine.schema.json"), encoding="utf-8") as f:
        return json.load(f)


def schema_accepts(validator, description):
    return validator.is_valid(description)


def with_drive_folders(description, folder):
    """The description with its drive folders made inside `folder` (an
    absolute folder becomes one there too), except the missing one a case
    asks for."""
    if not isinstance(description, dict) or not isinstance(description.get("drives"), dict):
        return description
    description = dict(description)
    drives = {}
    for letter, path in description["drives"].items():
        if isinstance(path, str) and path and path != MISSING_FOLDER:
            if os.path.isabs(path):
                path = "drive_" + "".join(c for c in letter if c.isalnum())
            os.makedirs(os.path.join(folder, path), exist_ok=True)
        drives[letter] = path
    description["drives"] = drives
    return description


def programs_verdicts(files):
    """'ok' or 'refused: MESSAGE' for each description file, as the
    programs judge it."""
    verdicts = []
    # Many files a run, few runs.
    for start in range(0, len(files), 500):
        batch = files[start:start + 500]
        out = subprocess.run([ARGS.checker] + batch, check=True, capture_output=True,
                             text=True).stdout.splitlines()
        if len(out) != len(batch):
            raise AssertionError("the checker answered %d of %d files" % (len(out), len(batch)))
        verdicts += out
    return verdicts


class Judged:
    """Descriptions judged by the schema and by the programs."""

    def __init__(self, cases):
        # cases: (name, description value, file or None to write one)
        self.folder = tempfile.mkdtemp(prefix="parvo-schema-")
        validator = jsonschema.Draft7Validator(load_schema())
        files = []
        self.rows = []
        for index, (name, description, path) in enumerate(cases):
            if path is None:
                case_folder = os.path.join(self.folder, str(index))
                os.makedirs(case_folder)
                description = with_drive_folders(description, case_folder)
                path = os.path.join(case_folder, "machine.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(description, f, ensure_ascii=False)
            files.append(path)
            self.rows.append([name, description, schema_accepts(validator, description)])
        for row, verdict in zip(self.rows, programs_verdicts(files)):
            row.append(verdict)

    def report(self, rows):
        lines = []
        for name, description, schema, programs in rows[:40]:
            lines.append("%s: schema %s, programs %s: %s" % (
                name, "accepts" if schema else "refuses", programs,
                json.dumps(description, ensure_ascii=False)[:300]))
        return "\n".join(lines)


def json_blocks(markdown):
    """The JSON objects among the code blocks of a markdown text (fenced
    blocks and blocks indented by four blanks)."""
    blocks = []
    lines = markdown.splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.strip().startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].strip().startswith("```"):
                j += 1
            blocks.append("\n".join(lines[i + 1:j]))
            i = j + 1
            continue
        if line.startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            j = i
            while j < len(lines) and (lines[j].startswith("    ") or not lines[j].strip()):
                j += 1
            blocks.append("\n".join(l[4:] for l in lines[i:j]))
            i = j
            continue
        i += 1
    found = []
    for block in blocks:
        text = block.strip()
        if not text.startswith("{"):
            continue
        # A block may hold several descriptions, one after another.
        decoder = json.JSONDecoder()
        position = 0
        while position < len(text):
            try:
                value, end = decoder.raw_decode(text, position)
            except json.JSONDecodeError:
                break
            if isinstance(value, dict):
                found.append(value)
            position = end
            while position < len(text) and text[position].isspace():
                position += 1
    return found


def documented_examples():
    cases = []
    # The lab's page and examples describe labs (docs/lab.schema.json,
    # checked by tests/lab/), not machines.
    pages = [source("README.md")] + sorted(p for p in glob.glob(source("docs", "*.md"))
                                           if os.path.basename(p) != "lab.md") + \
        sorted(glob.glob(source("docs", "man", "*.md")))
    for page in pages:
        with open(page, encoding="utf-8") as f:
            for n, description in enumerate(json_blocks(f.read())):
                cases.append(("%s example %d" % (os.path.relpath(page, ARGS.source), n + 1),
                              description, None))
    for path in sorted(p for p in glob.glob(source("examples", "*.json"))
                       if not os.path.basename(p).startswith("lab-")):
        # Checked where they are: their folders are beside them.
        with open(path, encoding="utf-8") as f:
            cases.append((os.path.relpath(path, ARGS.source), json.load(f), path))
    return cases


def table():
    with open(source("tests", "schema", "descriptions.json"), encoding="utf-8") as f:
        return json.load(f)


# Every key that holds a number: where it sits in a description, its range
# and a multiple it must be. Every one takes the same forms (decimal, 0x, an
# h suffix; 16 digits at most).
def at(path, value):
    """A description with `value` at `path` and whatever else that key needs."""
    board = {"io_base": 768, "irq": 5}
    if path == "video_mode":
        return {"video_mode": value}
    if path == "mechanism":
        return {"pci_bios": {"mechanism": value}}
    if path == "io_devices.base":
        return {"io_devices": [{"base": value, "size": 1}]}
    if path == "io_devices.size":
        return {"io_devices": [{"base": 256, "size": value}]}
    if path == "ticks":
        return {"ticks": value}
    if path == "io_base":
        board["io_base"] = value
    elif path == "irq":
        board["irq"] = value
    elif path == "eeprom":
        board["eeprom"] = [value]
    elif path.startswith("stuck_bit."):
        bit = {"page": 0, "offset": 1, "mask": 1}
        bit[path.split(".")[1]] = value
        board["faults"] = {"stuck_bit": bit}
    elif path.startswith("ram_bit."):
        bit = {"address": 1, "mask": 1}
        bit[path.split(".")[1]] = value
        board["faults"] = {"ram_bit": bit}
    elif path.startswith("wire.") or path.startswith("transmit."):
        group, key = path.split(".")
        board["faults"] = {group: {key: value}}
    return {"boards": [board]}


NUMBER_KEYS = [
    # path, low, high, multiple
    ("video_mode", 0, 0x13, 1),
    ("mechanism", 0, 0xFF, 1),
    ("io_devices.base", 0x100, 0xFFFF, 1),
    ("io_devices.size", 1, 0xFF00, 1),
    ("ticks", 0, 0x1800AF, 1),
    ("io_base", 0, 0xFFFF, 32),
    ("irq", 0, 0xFF, 1),
    ("eeprom", 0, 0xFFFF, 1),
    ("stuck_bit.page", 0, 3, 1),
    ("stuck_bit.offset", 0, 0x0F, 1),
    ("stuck_bit.mask", 0, 0xFF, 1),
    ("ram_bit.address", 0, 0x7FFF, 1),
    ("ram_bit.mask", 0, 0xFF, 1),
    ("wire.drop_every", 0, 0xFFFFFFFF, 1),
    ("wire.damage_every", 0, 0xFFFFFFFF, 1),
    ("transmit.fail_every", 0, 0xFFFFFFFF, 1),
    ("transmit.stall_at", 0, 0xFFFFFFFF, 1),
]


DIGITS = 16


def written_forms(number):
    """The ways a user may write `number`, right and wrong."""
    digits = DIGITS
    forms = [number, float(number), number + 0.5, -number - 1,
             str(number), str(number).zfill(digits), str(number).zfill(digits + 1),
             "%#x" % number, "0X%X" % number, "0x" + ("%x" % number).zfill(digits),
             "0x" + ("%x" % number).zfill(digits + 1), "%xh" % number, "%XH" % number,
             ("%x" % number).zfill(digits) + "h", ("%x" % number).zfill(digits + 1) + "h",
             "+%d" % number, " %d" % number, "%d " % number, "%d.0" % number, "%d\n" % number,
             "0x%xh" % number]
    return forms


def number_cases():
    cases = []
    for path, low, high, multiple in NUMBER_KEYS:
        numbers = {low, low + 1, high - 1, high, high + 1, (low + high) // 2}
        if low > 0:
            numbers.add(low - 1)
        if multiple > 1:
            numbers |= {multiple, multiple + 1, 0x6100, 0x6110, high - multiple + 1}
        for number in sorted(numbers):
            for form in written_forms(number):
                cases.append(("%s = %r" % (path, form), at(path, form), None))
        for odd in ["", "0x", "h", "x", "-", "0x-1", True, None, [], {}]:
            cases.append(("%s = %r" % (path, odd), at(path, odd), None))
    return cases


class MachineSchemaTest(unittest.TestCase):
    def assertNoneWrong(self, judged, wrong):
        """The descriptions' folder goes when all is right; when not, it is
        kept for a look and the message says where."""
        if not wrong:
            shutil.rmtree(judged.folder, ignore_errors=True)
        self.assertEqual(wrong, [], "\n%s\n(the descriptions judged are kept in %s)" % (
            judged.report(wrong), judged.folder))

    def test_the_schema_is_a_draft_7_schema(self):
        jsonschema.Draft7Validator.check_schema(load_schema())

    def test_every_example_is_accepted_by_both(self):
        cases = documented_examples()
        cases += [(c["why"], c["description"], None) for c in table()["good"]]
        judged = Judged(cases)
        wrong = [r for r in judged.rows if not (r[2] and r[3] == "ok")]
        self.assertNoneWrong(judged, wrong)

    def test_every_bad_description_is_refused_by_both(self):
        judged = Judged([(c["why"], c["description"], None) for c in table()["bad"]])
        wrong = [r for r in judged.rows if r[2] or r[3] == "ok"]
        self.assertNoneWrong(judged, wrong)

    def test_what_the_schema_cannot_see_only_the_programs_refuse(self):
        judged = Judged([(c["why"], c["description"], None) for c in table()["beyond_schema"]])
        wrong = [r for r in judged.rows if not r[2] or r[3] == "ok"]
        self.assertNoneWrong(judged, wrong)

    def test_numbers_are_judged_alike_at_their_limits_in_every_form(self):
        judged = Judged(number_cases())
        beyond = "io_base = '"  # decimal text: the multiple of 32 is the programs' alone
        wrong = [r for r in judged.rows if r[2] != (r[3] == "ok")
                 and not (r[0].startswith(beyond) and r[2] and r[1]["boards"][0]["io_base"].strip().isdigit()
                          and int(r[1]["boards"][0]["io_base"]) % 32 != 0)]
        self.assertNoneWrong(judged, wrong)


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    parser.add_argument("--source", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)
