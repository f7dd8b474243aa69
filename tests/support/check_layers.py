#!/usr/bin/env python3
"""Checks the program's layering: every library of src/ includes headers only of itself and of
the libraries it links (read from its CMakeLists.txt), and only of layers below it.

Usage: check_layers.py <source root>. Prints one line per fault; exit status 1 when any."""
import pathlib
import re
import sys

# Bottom to top; libraries on one line are side by side and may not include each other.
LAYERS = [["core"], ["look"], ["settings"], ["service"], ["response"], ["report"], ["update", "shell"], ["session"], ["app"]]
LEVEL = {name: level for level, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.MULTILINE)
LINKED = re.compile(r"\bvantiro_([a-z]+)\b")
NOT_LIBRARIES = {"add", "warnings"}


def linked_libraries(folder: pathlib.Path) -> set:
    text = (folder / "CMakeLists.txt").read_text()
    return {name for name in LINKED.findall(text) if name not in NOT_LIBRARIES} - {folder.name}


def faults(src: pathlib.Path):
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        library = folder.name
        if library not in LEVEL:
            yield f"src/{library}: a folder outside the layers; add it to {__file__}"
            continue
        linked = linked_libraries(folder)
        for name in sorted(linked - LEVEL.keys()):
            yield f"src/{library}/CMakeLists.txt links an unknown library vantiro_{name}"
        for name in sorted(n for n in linked if n in LEVEL and LEVEL[n] >= LEVEL[library]):
            yield f"src/{library} links vantiro_{name}, which is not below it"
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE.findall(source.read_text()):
                where = source.relative_to(src.parent)
                if included == library:
                    continue
                if included not in LEVEL:
                    yield f"{where}: includes from unknown folder {included}/"
                elif LEVEL[included] >= LEVEL[library]:
                    yield f"{where}: includes {included}/, which is not below {library}"
                elif included not in linked:
                    yield f"{where}: includes {included}/ but vantiro_{library} does not link vantiro_{included}"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = list(faults(root / "src"))
    for line in found:
        print(line)
    if not found:
        print(f"layers: {len(LEVEL)} libraries, every include matches the link graph")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
