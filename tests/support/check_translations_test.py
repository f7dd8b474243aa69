#!/usr/bin/env python3
"""Checks check_translations.py itself: on a small tree of its own, the faults it must find and
the tree it must pass; and on the program's own sources with a copy of a shipped translation
broken on purpose.

Usage: check_translations_test.py LUPDATE ROOT"""
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_translations.py")
LUPDATE = ""
ROOT = pathlib.Path()

SOURCE = """#include <QObject>
class Thing : public QObject {
    Q_OBJECT
public:
    void show() {
        setObjectName(tr("&Open %1"));
        setObjectName(tr("Two\\nlines"));
    }
};
"""

MESSAGES = {"&Open %1": "&Öffnen %1", "Two\nlines": "Zwei\nZeilen"}


def ts_text(messages: dict, kinds: dict = None) -> str:
    """A .ts file of context Thing; kinds gives a message's translation type."""
    kinds = kinds or {}
    body = ""
    for source, translation in messages.items():
        kind = f' type="{kinds[source]}"' if source in kinds else ""
        body += (f"<message><source>{escape(source)}</source>"
                 f"<translation{kind}>{escape(translation)}</translation></message>\n")
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n'
            f'<TS version="2.1" language="de_DE"><context><name>Thing</name>\n{body}'
            "</context></TS>\n")


def escape(text: str) -> str:
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def run_checker(root: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, str(CHECKER), LUPDATE, str(root)],
                          capture_output=True, text=True)


def check_tree(ts: str, source: str = SOURCE) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as scratch:
        root = pathlib.Path(scratch)
        (root / "src" / "thing").mkdir(parents=True)
        (root / "src" / "thing" / "Thing.h").write_text(source)
        (root / "translations").mkdir()
        (root / "translations" / "vantiro_de.ts").write_text(ts)
        return run_checker(root)


class SmallTree(unittest.TestCase):
    def assertFault(self, result, fault: str):
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertRegex(result.stdout, fault)

    def test_complete_translation_passes(self):
        result = check_tree(ts_text(MESSAGES))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("1 translations complete", result.stdout)

    def test_text_without_translation(self):
        source = SOURCE.replace('tr("Two\\nlines"));',
                                'tr("Two\\nlines"));\n        setObjectName(tr("New"));')
        self.assertFault(check_tree(ts_text(MESSAGES), source),
                         'vantiro_de.ts: Thing: "New": no translation')

    def test_unfinished_translation(self):
        self.assertFault(check_tree(ts_text(MESSAGES, {"&Open %1": "unfinished"})),
                         'Thing: "&Open %1": unfinished')

    def test_text_gone_from_the_sources(self):
        messages = dict(MESSAGES, Gone="Weg")
        self.assertFault(check_tree(ts_text(messages)), 'Thing: "Gone": (vanished|obsolete)')

    def test_placeholder_missing(self):
        messages = dict(MESSAGES, **{"&Open %1": "&Öffnen"})
        self.assertFault(check_tree(ts_text(messages)),
                         r"placeholders \[\] instead of \['1'\]")

    def test_placeholder_renumbered(self):
        messages = dict(MESSAGES, **{"&Open %1": "&Öffnen %2"})
        self.assertFault(check_tree(ts_text(messages)),
                         r"placeholders \['2'\] instead of \['1'\]")

    def test_locale_placeholder_counts_as_its_number(self):
        messages = dict(MESSAGES, **{"&Open %1": "%L1 &öffnen"})
        self.assertEqual(check_tree(ts_text(messages)).returncode, 0)

    def test_mnemonic_missing(self):
        messages = dict(MESSAGES, **{"&Open %1": "Öffnen %1"})
        self.assertFault(check_tree(ts_text(messages)), "0 & mnemonics instead of 1")

    def test_line_break_missing(self):
        messages = dict(MESSAGES, **{"Two\nlines": "Zwei Zeilen"})
        self.assertFault(check_tree(ts_text(messages)), "0 line breaks instead of 1")


class ShippedTranslations(unittest.TestCase):
    """The program's sources with copies of its translations, one of them broken."""

    def check_broken(self, name: str, break_it) -> subprocess.CompletedProcess:
        with tempfile.TemporaryDirectory() as scratch:
            root = pathlib.Path(scratch)
            (root / "src").symlink_to(ROOT / "src")
            (root / "translations").mkdir()
            for ts in (ROOT / "translations").glob("*.ts"):
                text = ts.read_text(encoding="utf-8")
                if ts.name == name:
                    broken = break_it(text)
                    self.assertNotEqual(broken, text, "the fault was not made")
                    text = broken
                (root / "translations" / ts.name).write_text(text, encoding="utf-8")
            return run_checker(root)

    def test_shipped_translations_pass(self):
        result = self.check_broken("vantiro_de.ts", lambda text: text + "\n")
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_unfinished_german_text_fails(self):
        result = self.check_broken(
            "vantiro_de.ts",
            lambda text: text.replace("<translation>Abmelden</translation>",
                                      '<translation type="unfinished">Abmelden</translation>'))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('vantiro_de.ts: MainForm: "Logout": unfinished', result.stdout)

    def test_french_text_missing_fails(self):
        result = self.check_broken(
            "vantiro_fr.ts",
            lambda text: re.sub(r"<message>\s*<source>Preferences Saved\.</source>.*?</message>",
                                "", text, flags=re.S))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('vantiro_fr.ts: SettingsPage: "Preferences Saved.": no translation',
                      result.stdout)

    def test_french_placeholder_lost_fails(self):
        result = self.check_broken(
            "vantiro_fr.ts",
            lambda text: text.replace("<translation>À propos de %1</translation>",
                                      "<translation>À propos</translation>"))
        self.assertEqual(result.returncode, 1, result.stdout)
        self.assertIn('AboutBox: "About %1": placeholders', result.stdout)


if __name__ == "__main__":
    LUPDATE, ROOT = sys.argv[1], pathlib.Path(sys.argv[2]).resolve()
    unittest.main(argv=sys.argv[:1])
