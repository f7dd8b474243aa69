#!/usr/bin/env python3
"""Checks scripts/check-format.sh and scripts/check-shell.sh themselves on small trees made for
each case: the deviations and faults they must find, the files they must leave out, and trees
they must pass.

Usage: gates_test.py <source root>"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
FORMAT_CHECK = ROOT / "scripts" / "check-format.sh"
SHELL_CHECK = ROOT / "scripts" / "check-shell.sh"

FORMATTED = "int twice(int value) {\n    return value * 2;\n}\n"
UNFORMATTED = "int  twice( int value ){return value*2;}\n"


def make_tree(root: pathlib.Path, files: dict) -> None:
    for path, text in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_text(text)


def run(script: pathlib.Path, *args: str) -> subprocess.CompletedProcess:
    return subprocess.run(["bash", str(script), *args], capture_output=True, text=True,
                          check=False)


class FormatCheck(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))
        shutil.copy(ROOT / ".clang-format", self.root / ".clang-format")

    def test_a_formatted_tree_passes(self):
        make_tree(self.root, {"src/A.cpp": FORMATTED, "src/A.h": "int twice(int value);\n"})
        result = run(FORMAT_CHECK, str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("all 2 files are formatted", result.stdout)

    def test_the_deviating_files_are_named(self):
        make_tree(self.root, {"src/A.cpp": FORMATTED, "tests/B.cpp": UNFORMATTED,
                              "tools/C.h": "struct C{int a;};\n"})
        result = run(FORMAT_CHECK, str(self.root))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.split(), ["tests/B.cpp", "tools/C.h"])
        self.assertIn("2 of 3 files deviate", result.stderr)

    def test_the_project_style_is_the_one_applied(self):
        # Under LLVM's own style (two-space indents, 80 columns) this is formatted.
        make_tree(self.root, {"src/A.cpp": "int f() {\n  return 1;\n}\n"})
        self.assertEqual(run(FORMAT_CHECK, str(self.root)).returncode, 1)

    def test_fix_formats_in_place(self):
        make_tree(self.root, {"src/A.cpp": UNFORMATTED})
        result = run(FORMAT_CHECK, "--fix", str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual((self.root / "src/A.cpp").read_text(), FORMATTED)
        self.assertEqual(run(FORMAT_CHECK, str(self.root)).returncode, 0)

    def test_build_folders_are_left_out(self):
        make_tree(self.root, {"src/A.cpp": FORMATTED, "build-test/moc_A.cpp": UNFORMATTED})
        result = run(FORMAT_CHECK, str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_in_a_checkout_ignored_files_are_left_out_and_new_ones_checked(self):
        make_tree(self.root, {".gitignore": "/out/\n", "src/A.cpp": FORMATTED,
                              "out/Generated.cpp": UNFORMATTED, "src/New.cpp": UNFORMATTED})
        subprocess.run(["git", "init", "-q", str(self.root)], check=True)
        result = run(FORMAT_CHECK, str(self.root))
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(result.stdout.split(), ["src/New.cpp"])


class ShellCheck(unittest.TestCase):
    def setUp(self):
        self.root = pathlib.Path(self.enterContext(tempfile.TemporaryDirectory()))

    def test_sound_scripts_pass(self):
        make_tree(self.root, {"scripts/a.sh": '#!/bin/bash\necho "$1"\n',
                              ".ci/run": '#!/usr/bin/env bash\nexec scripts/a.sh "$@"\n'})
        result = run(SHELL_CHECK, str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("nothing in 2 scripts", result.stdout)

    def test_faults_are_named_with_their_line(self):
        cases = {
            "a .sh file": ("e2e/a.sh", '#!/bin/bash\nset -e\nrm -rf $1/cache\n', "e2e/a.sh:3:"),
            "a script without extension": ("scripts/run", '#!/bin/sh\nfor f in $(ls); do :; done\n',
                                           "scripts/run:2:"),
        }
        for name, (path, text, where) in cases.items():
            with self.subTest(name):
                make_tree(self.root, {path: text})
                result = run(SHELL_CHECK, str(self.root))
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(where, result.stdout)
                (self.root / path).unlink()

    def test_a_sourced_script_is_followed(self):
        # Not followed, shellcheck notes SC1091 on the source line.
        make_tree(self.root, {
            "e2e/lib.sh": "#!/bin/bash\nsay() { echo \"$1\"; }\n",
            "e2e/scenarios/one.sh": '#!/bin/bash\n# shellcheck source=../lib.sh\n'
                                    'source "$(dirname "$0")/../lib.sh"\nsay hello\n'})
        result = run(SHELL_CHECK, str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)

    def test_data_and_other_files_are_left_out(self):
        make_tree(self.root, {"scripts/a.sh": '#!/bin/bash\necho "$1"\n',
                              "tests/fuzz/corpus/update/input": "#!/bin/sh\necho $1\n",
                              "tools/gen.py": "#!/usr/bin/env python3\nprint(1)\n",
                              "notes": "echo $1\n"})
        result = run(SHELL_CHECK, str(self.root))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn("nothing in 1 scripts", result.stdout)


if __name__ == "__main__":
    unittest.main()
