#!/usr/bin/env python3
"""Checks that every shipped translation (translations/*.ts) is complete for the sources as they
are: lupdate brings copies of the .ts files up to date with every text of src/, and then every
message must have a finished translation, none may be obsolete or vanished, and each translation
must keep its source's placeholders: the same %1..%99 (%L1 counts as %1), as many & mnemonics
and as many line breaks.

Usage: check_translations.py LUPDATE ROOT
Prints each fault as "<file>: <context>: <source>: <fault>" and exits 1 when there is one."""
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

PLACEHOLDER = re.compile(r"%L?(\d{1,2})")


def mnemonics(text: str) -> int:
    """The & that mark a mnemonic; "&&" is a shown ampersand."""
    return len(re.findall(r"&(?!&)", text.replace("&&", "")))


def placeholders(text: str) -> list:
    return sorted(set(PLACEHOLDER.findall(text)))


def translation_faults(source: str, translation: str) -> list:
    faults = []
    if placeholders(source) != placeholders(translation):
        faults.append(
            f"placeholders {placeholders(translation)} instead of {placeholders(source)}")
    if mnemonics(source) != mnemonics(translation):
        faults.append(f"{mnemonics(translation)} & mnemonics instead of {mnemonics(source)}")
    if source.count("\n") != translation.count("\n"):
        faults.append(
            f"{translation.count(chr(10))} line breaks instead of {source.count(chr(10))}")
    return faults


def message_faults(message) -> list:
    source = message.findtext("source") or ""
    translation = message.find("translation")
    kind = translation.get("type") if translation is not None else None
    if kind in ("obsolete", "vanished"):
        return [f"{kind}: the sources no longer hold this text"]
    if kind == "unfinished":
        return ["unfinished" if (translation.text or "") else "no translation"]
    forms = translation.findall("numerusform")
    texts = [form.text or "" for form in forms] if forms else [translation.text or ""]
    if any(not text for text in texts):
        return ["no translation"]
    return [fault for text in texts for fault in translation_faults(source, text)]


def check_file(path: pathlib.Path, name: str) -> list:
    faults = []
    for context in ET.parse(path).getroot().iter("context"):
        context_name = context.findtext("name")
        for message in context.iter("message"):
            source = (message.findtext("source") or "").replace("\n", "\\n")
            for fault in message_faults(message):
                faults.append(f"{name}: {context_name}: \"{source}\": {fault}")
    return faults


def sources_of(root: pathlib.Path) -> list:
    return sorted(str(p) for pattern in ("*.cpp", "*.h", "*.ui")
                  for p in (root / "src").rglob(pattern))


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    lupdate, root = sys.argv[1], pathlib.Path(sys.argv[2])
    shipped = sorted((root / "translations").glob("*.ts"))
    if not shipped:
        print(f"no translations in {root / 'translations'}")
        return 1
    with tempfile.TemporaryDirectory() as scratch:
        copies = []
        for ts in shipped:
            copies.append(pathlib.Path(scratch) / ts.name)
            shutil.copyfile(ts, copies[-1])
        listing = pathlib.Path(scratch) / "sources.txt"
        listing.write_text("\n".join(sources_of(root)) + "\n")
        # The options of the build's update_translations target.
        run = subprocess.run([lupdate, "-locations", "none", "-no-ui-lines", "-I",
                              str(root / "src"), f"@{listing}", "-ts", *map(str, copies)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stdout + run.stderr)
            return 1
        faults = [fault for copy in copies for fault in check_file(copy, copy.name)]
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults; bring the .ts files up to date with the target "
              "update_translations and translate what it marks unfinished")
        return 1
    print(f"{len(shipped)} translations complete")
    return 0


if __name__ == "__main__":
    sys.exit(main())
