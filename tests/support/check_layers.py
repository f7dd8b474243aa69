#!/usr/bin/env python3
"""Checks the program's layering: every library of src/ includes headers only of itself and of
the libraries it links (read from its CMakeLists.txt), and only of layers below it. The
widget-free libraries link no Qt GUI module and include none of its headers.

Usage: check_layers.py <source root>. Prints one line per fault; exit status 1 when any."""
import pathlib
import re
import sys

# Bottom to top; libraries on one line are side by side and may not include each other.
LAYERS = [["core"], ["look"], ["settings"], ["service"], ["response"], ["report"], ["update", "shell"], ["session"], ["app"]]
LEVEL = {name: level for level, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# Libraries that the fuzz targets and benchmarks of the response document link without widgets.
WIDGET_FREE = {"core", "response"}
GUI_MODULES = ("Widgets", "Gui")
LINKED = re.compile(r"\bvantiro_([a-z]+)\b")
NOT_LIBRARIES = {"add", "warnings"}


def linked_libraries(folder: pathlib.Path) -> set:
    text = (folder / "CMakeLists.txt").read_text()
    return {name for name in LINKED.findall(text) if name not in NOT_LIBRARIES} - {folder.name}


def gui_headers() -> set:
    """The names of the Qt GUI modules' headers, as an include names them."""
    names = set()
    for qt in pathlib.Path("/usr/include").glob("*/qt6"):
        for module in GUI_MODULES:
            folder = qt / f"Qt{module}"
            if folder.is_dir():
                names |= {p.name for p in folder.iterdir()}
                names |= {f"Qt{module}/{p.name}" for p in folder.iterdir()}
    return names


def widget_faults(src: pathlib.Path):
    headers = gui_headers()
    for library in sorted(WIDGET_FREE):
        folder = src / library
        cmake = (folder / "CMakeLists.txt").read_text()
        for module in GUI_MODULES:
            if f"Qt6::{module}" in cmake:
                yield f"src/{library} links Qt6::{module}, but it is free of widgets"
        for name in sorted(linked_libraries(folder) - WIDGET_FREE):
            yield f"src/{library} links vantiro_{name}, but src/{library} is free of widgets"
        for source in sorted(folder.rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for included in SYSTEM_INCLUDE.findall(source.read_text()):
                if included in headers:
                    yield f"{source.relative_to(src.parent)}: includes <{included}>, but src/{library} is free of widgets"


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
    found = list(faults(root / "src")) + list(widget_faults(root / "src"))
    for line in found:
        print(line)
    if not found:
        print(f"layers: {len(LEVEL)} libraries, every include matches the link graph; "
              f"{', '.join(sorted(WIDGET_FREE))} free of widgets")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
