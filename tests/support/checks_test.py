#!/usr/bin/env python3
"""Checks check_layers.py and check_architecture.py themselves on small source trees made for
each case: the faults they must find, and trees they must pass.

Usage: checks_test.py"""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_layers.py")
ARCHITECTURE_CHECKER = pathlib.Path(__file__).with_name("check_architecture.py")

# The root CMakeLists.txt's layer table, as check_layers.py knows the layers.
LAYER_TABLE = """# layers, bottom to top:
#
#   core      the seams
#   look      colours
#   settings  the settings file
#   service   the service client
#   response  the response document
#   report    the report tree
#             and its loader
#   history   the history of reports
#   update    the software update
#   shell     tray
#   session   the main window
#   app       main()
#
# A library links exactly the libraries whose headers it includes.
"""

LIBRARY_LISTS = {
    "core": "add_library(vantiro_core INTERFACE)\n",
    "look": "vantiro_add_library(NAME vantiro_look SOURCES A.cpp LIBS vantiro_core)\n",
    "settings": "vantiro_add_library(NAME vantiro_settings SOURCES A.cpp LIBS vantiro_core)\n",
    "response": "vantiro_add_library(NAME vantiro_response SOURCES A.cpp LIBS vantiro_core)\n",
    "report": "vantiro_add_library(NAME vantiro_report SOURCES A.cpp LIBS vantiro_core vantiro_look vantiro_settings)\n",
}


def run_checker(files: dict, root: str = "") -> subprocess.CompletedProcess:
    """Runs the checker on a tree of the given files (path under src/ to text), with a
    CMakeLists.txt for every library folder that has none among them; in root when given."""
    if not root:
        with tempfile.TemporaryDirectory() as scratch:
            return run_checker(files, scratch)
    if not (pathlib.Path(root) / "CMakeLists.txt").exists():
        (pathlib.Path(root) / "CMakeLists.txt").write_text(LAYER_TABLE)
    src = pathlib.Path(root) / "src"
    src.mkdir(exist_ok=True)
    for path, text in files.items():
        (src / path).parent.mkdir(parents=True, exist_ok=True)
        (src / path).write_text(text)
    for folder in (p for p in src.iterdir() if p.is_dir()):
        lists = folder / "CMakeLists.txt"
        if not lists.exists():
            lists.write_text(LIBRARY_LISTS[folder.name])
    return subprocess.run([sys.executable, str(CHECKER), root], capture_output=True, text=True,
                          check=False)


class IncludeCycles(unittest.TestCase):
    CASES = {
        "two file pairs": ({
            "settings/IniFile.h": "class IniSnapshot;\n",
            "settings/IniFile.cpp": '#include "settings/IniFile.h"\n#include "settings/IniSnapshot.h"\n',
            "settings/IniSnapshot.h": "",
            "settings/IniSnapshot.cpp": '#include "settings/IniSnapshot.h"\n#include "settings/IniFile.h"\n',
        }, "settings/IniFile, settings/IniSnapshot"),
        "three headers in a loop": ({
            "look/A.h": '#include "look/B.h"\n',
            "look/B.h": '#include "look/C.h"\n',
            "look/C.h": '#include "look/A.h"\n',
        }, "look/A, look/B, look/C"),
        "a source file closes the loop": ({
            "look/A.h": "",
            "look/A.cpp": '#include "look/A.h"\n#include "look/B.h"\n',
            "look/B.h": '#include "look/A.h"\n',
        }, "look/A, look/B"),
    }

    def test_cycles_are_faults(self):
        for name, (files, members) in self.CASES.items():
            with self.subTest(name):
                result = run_checker(files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn("include each other", result.stdout)
                self.assertIn(members, result.stdout)

    def test_includes_in_one_direction_pass(self):
        result = run_checker({
            "core/Seam.h": "",
            "look/A.h": '#include "core/Seam.h"\n',
            "look/A.cpp": '#include "look/A.h"\n#include "look/B.h"\n',
            "look/B.h": "",
            "look/B.cpp": '#include "look/B.h"\n#include "core/Seam.h"\n',
            "report/R.cpp": '#include "look/A.h"\n#include "look/B.h"\n#include "settings/S.h"\n',
            "settings/S.h": "",
        })
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("no include cycles", result.stdout)


class ClassNames(unittest.TestCase):
    def test_one_name_in_src_and_tools_is_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            tools = pathlib.Path(root) / "tools" / "devserver"
            tools.mkdir(parents=True)
            (tools / "UpdateFolder.h").write_text("class UpdateFolder {\npublic:\n};\n")
            result = run_checker({"look/UpdateFolder.h": "class UpdateFolder : public Base {};\n",
                                  "look/Other.h": "class UpdateFolder;\nstruct Other {};\n"},
                                 root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("class UpdateFolder is defined more than once: src/look/UpdateFolder.h, "
                      "tools/devserver/UpdateFolder.h", result.stdout)
        self.assertNotIn("Other", result.stdout)


class LayerTable(unittest.TestCase):
    def test_a_library_missing_from_the_table_is_a_fault(self):
        with tempfile.TemporaryDirectory() as root:
            (pathlib.Path(root) / "CMakeLists.txt").write_text(
                LAYER_TABLE.replace("#   shell     tray\n", ""))
            result = run_checker({}, root)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("the layer table of CMakeLists.txt names core look settings service response report "
                      "history update session app", result.stdout)


def run_architecture_check(page: str, table: str = LAYER_TABLE) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        (pathlib.Path(root) / "CMakeLists.txt").write_text(table)
        (pathlib.Path(root) / "docs").mkdir()
        (pathlib.Path(root) / "docs" / "ARCHITECTURE.md").write_text(page)
        return subprocess.run([sys.executable, str(ARCHITECTURE_CHECKER), root],
                              capture_output=True, text=True, check=False)


def described(names, skip=()):
    return "| library | its job |\n|---|---|\n" + "".join(
        f"| `src/{name}` | what {name} does |\n" for name in names if name not in skip)


LIBRARIES = ["core", "look", "settings", "service", "response", "report", "history", "update", "shell",
             "session", "app"]


class ArchitecturePage(unittest.TestCase):
    def test_every_library_described_passes(self):
        result = run_architecture_check(described(LIBRARIES))
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_library_not_described_is_a_fault(self):
        result = run_architecture_check(described(LIBRARIES, skip=["update"]))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("does not describe src/update", result.stdout)

    def test_a_row_without_text_does_not_describe(self):
        result = run_architecture_check(described(LIBRARIES).replace("what app does", ""))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("does not describe src/app", result.stdout)

    def test_a_library_added_to_the_table_needs_a_description(self):
        table = LAYER_TABLE.replace("#   report ", "#   archive   the reports kept\n#   report ")
        result = run_architecture_check(described(LIBRARIES), table)
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("does not describe src/archive", result.stdout)
        page = described(LIBRARIES) + "\n## The reports kept: `src/archive`\n\nSQLite.\n"
        self.assertEqual(run_architecture_check(page, table).returncode, 0)

    def test_a_library_gone_from_the_table_is_a_fault(self):
        result = run_architecture_check(described(LIBRARIES + ["widgets"]))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn("describes src/widgets, which CMakeLists.txt's layer table does not name",
                      result.stdout)


class Layers(unittest.TestCase):
    def test_upward_include_is_a_fault(self):
        result = run_checker({"look/A.cpp": '#include "report/R.h"\n', "report/R.h": ""})
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/look/A.cpp: includes report/, which is not below look", result.stdout)

    def test_include_without_link_is_a_fault(self):
        result = run_checker({"settings/A.cpp": '#include "look/L.h"\n', "look/L.h": ""})
        self.assertEqual(result.returncode, 1)
        self.assertIn("vantiro_settings does not link vantiro_look", result.stdout)

    def test_widgets_in_a_widget_free_library_are_faults(self):
        cases = {
            "links a GUI module": (
                {"response/CMakeLists.txt":
                     "vantiro_add_library(NAME vantiro_response SOURCES A.cpp LIBS vantiro_core Qt6::Widgets)\n"},
                "src/response links Qt6::Widgets, but it is free of widgets"),
            "links a library with widgets": (
                {"response/CMakeLists.txt":
                     "vantiro_add_library(NAME vantiro_response SOURCES A.cpp LIBS vantiro_core vantiro_look)\n",
                 "response/A.cpp": '#include "look/L.h"\n', "look/L.h": ""},
                "src/response links vantiro_look, but src/response is free of widgets"),
            "includes a widget header": (
                {"response/A.cpp": "#include <QWidget>\n"},
                "src/response/A.cpp: includes <QWidget>, but src/response is free of widgets"),
        }
        for name, (files, fault) in cases.items():
            with self.subTest(name):
                result = run_checker(files)
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(fault, result.stdout)

    def test_widgets_in_the_session_workflow_are_faults(self):
        lists = ("vantiro_add_library(NAME vantiro_session_workflow SOURCES W.cpp W.h\n"
                 "    LIBS vantiro_core vantiro_settings{extra})\n"
                 "vantiro_add_library(NAME vantiro_session SOURCES V.cpp\n"
                 "    LIBS vantiro_session_workflow vantiro_core vantiro_look Qt6::Widgets)\n")
        clean = {"session/CMakeLists.txt": lists.format(extra=""), "session/W.h": "",
                 "session/V.cpp": '#include <QWidget>\n#include "session/W.h"\n#include "look/L.h"\n',
                 "look/L.h": "", "core/C.h": ""}
        cases = {
            "includes a widget header": (
                {"session/W.cpp": "#include <QWidget>\n"},
                "src/session/W.cpp: includes <QWidget>, but vantiro_session_workflow is free of widgets"),
            "includes the window": (
                {"session/W.cpp": '#include "session/V.h"\n', "session/V.h": ""},
                "src/session/W.cpp: includes session/V.h, which is not part of vantiro_session_workflow"),
            "links a GUI module": (
                {"session/CMakeLists.txt": lists.format(extra=" Qt6::Gui"), "session/W.cpp": ""},
                "vantiro_session_workflow links Qt6::Gui, but it is free of widgets"),
        }
        for name, (files, fault) in cases.items():
            with self.subTest(name):
                result = run_checker({**clean, **files})
                self.assertEqual(result.returncode, 1, result.stdout)
                self.assertIn(fault, result.stdout)
        result = run_checker({**clean, "session/W.cpp": '#include "session/W.h"\n#include "core/C.h"\n'})
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_widget_free_library_with_core_only_passes(self):
        result = run_checker({"response/A.cpp": '#include <QByteArray>\n#include "core/C.h"\n',
                              "core/C.h": ""})
        self.assertEqual(result.returncode, 0, result.stdout)


if __name__ == "__main__":
    unittest.main()
