#!/usr/bin/env python3
"""Checks that docs/ARCHITECTURE.md describes every library the layer table of the root
CMakeLists.txt names: a row of its library table ("| `src/<name>` | ... |") or a heading that
names "`src/<name>`", with text beside it; and that every row of that table names a library of
the layer table, so that the page keeps no library that has gone.

Usage: check_architecture.py <source root>. Prints one line per fault; exit status 1 when any."""
import pathlib
import re
import sys

sys.path.insert(0, str(pathlib.Path(__file__).parent))
from check_layers import layer_table  # noqa: E402

PAGE = "docs/ARCHITECTURE.md"
ROW = re.compile(r"^\|\s*`src/([a-z]+)`\s*\|\s*(.*?)\s*\|\s*$", re.MULTILINE)
HEADING = re.compile(r"^#+ .*`src/([a-z]+)`", re.MULTILINE)


def faults(root: pathlib.Path):
    libraries = layer_table(root)
    if not libraries:
        yield "CMakeLists.txt: no layer table found (the rows after \"layers, bottom to top\")"
        return
    page = root / PAGE
    if not page.is_file():
        yield f"{PAGE} is missing"
        return
    text = page.read_text()
    rows = {name: what for name, what in ROW.findall(text)}
    described = {name for name, what in rows.items() if what} | set(HEADING.findall(text))
    for name in libraries:
        if name not in described:
            yield f"{PAGE} does not describe src/{name}, which CMakeLists.txt's layer table names"
    for name in sorted(set(rows) - set(libraries)):
        yield f"{PAGE} describes src/{name}, which CMakeLists.txt's layer table does not name"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root))
    for line in found:
        print(line)
    if not found:
        print(f"{PAGE} describes all {len(layer_table(root))} libraries of the layer table")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
