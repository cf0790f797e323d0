#!/usr/bin/env python3
"""The folder layers check on small scratch trees: it finds a circle of two
folders and one through a third, in headers and in sources, across the
programs' top folders, and a file named like a test outside tests/; a tree
whose folders point one way passes.

    folder_layers_check_test.py
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
import folder_layers_check  # noqa: E402

# (what the tree shows, {file: the folders it includes}, problems expected)
CASES = [
    ("folders that point one way",
     {"setup_diag/ui/window.cpp": ["setup_diag/program"],
      "setup_diag/diag/test_log.cpp": ["setup_diag/ui", "setup_diag/program"],
      "tests/ui/window_test.cpp": ["setup_diag/ui"]}, 0),
    ("two folders that include each other",
     {"setup_diag/ui/window.cpp": ["setup_diag/program"],
      "setup_diag/program/program_exit.cpp": ["setup_diag/ui"]}, 1),
    ("a circle through a third folder, from a header",
     {"host/screen/screen_picture.h": ["host/terminal"],
      "host/terminal/key_recorder.cpp": ["host/scripted"],
      "host/scripted/key_script.cpp": ["host/screen"]}, 1),
    ("a circle across the top folders",
     {"virtual_pc/lan_board/board.cpp": ["host/session"],
      "host/session/run.cpp": ["virtual_pc/lan_board"]}, 1),
    ("a diagnostic named like a test",
     {"setup_diag/adapter/cable_test.cpp": ["setup_diag/program"]}, 1),
    ("a test script outside tests/",
     {"scripts/lab_test.py": []}, 1),
]


def build(root, files):
    for path, folders in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            for folder in folders:
                f.write('#include "%s/some_header.h"\n' % folder)


def main():
    failed = 0
    for what, files, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            build(root, files)
            found = [line for line in folder_layers_check.problems(root)
                     if not line.startswith("  ")]
        if len(found) != expected:
            failed += 1
            print("FAILED: %s: %d problems expected, found %r" % (what, expected, found))
        else:
            print("ok: %s" % what)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
