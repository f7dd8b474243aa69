#!/usr/bin/env python3
"""Checks the program's layering: every library of src/ includes headers only of itself and of
the libraries it links (read from its CMakeLists.txt), and only of layers below it, in the
order of the root CMakeLists.txt's layer table; and no two
files of src/ include each other, directly or through others. A header and its source file
count as one (IniFile.h and IniFile.cpp are IniFile). Also that no two headers of src/ and
tools/ define classes of one name, which would break the one-definition rule in a program
that links both. The widget-free libraries link no Qt GUI module and include none of
its headers.

Usage: check_layers.py <source root>. Prints one line per fault; exit status 1 when any."""
import pathlib
import re
import sys

# Bottom to top; libraries on one line are side by side and may not include each other.
LAYERS = [["core"], ["look"], ["settings"], ["service"], ["response"], ["report"], ["history"], ["update", "shell"], ["session"], ["app"]]
LEVEL = {name: level for level, names in enumerate(LAYERS) for name in names}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/[^"]+"', re.MULTILINE)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.MULTILINE)
# Libraries that the fuzz targets and benchmarks of the response document link without widgets.
WIDGET_FREE = {"core", "response"}
GUI_MODULES = ("Widgets", "Gui")
INCLUDED_FILE = re.compile(r'^\s*#\s*include\s+"([a-z]+/[^"]+)"', re.MULTILINE)
LINKED = re.compile(r"\bvantiro_([a-z]+)\b")
TABLE_ROW = re.compile(r"^#   ([a-z]+)  ")
CLASS_DEFINITION = re.compile(r"^(?:class|struct)\s+(\w+)(?:\s+final)?\s*[:{]", re.MULTILINE)
NOT_LIBRARIES = {"add", "warnings"}


def layer_table(root: pathlib.Path) -> list:
    """The libraries the layer table of the root CMakeLists.txt names, bottom to top: its rows
    are comment lines "#   <name>  <what it is>" after the line that says "layers, bottom to
    top", up to the first empty comment line after them."""
    names, started = [], False
    for line in (root / "CMakeLists.txt").read_text().splitlines():
        if not started:
            started = "layers, bottom to top" in line
            continue
        row = TABLE_ROW.match(line)
        if row:
            names.append(row.group(1))
        elif names and line.strip() == "#":
            break
    return names


def table_faults(root: pathlib.Path):
    named = layer_table(root)
    ours = [name for names in LAYERS for name in names]
    if named != ours:
        yield (f"the layer table of CMakeLists.txt names {' '.join(named) or 'nothing'}; "
               f"{pathlib.Path(__file__).name} knows {' '.join(ours)}: make them agree")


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
        if not (folder / "CMakeLists.txt").is_file():
            continue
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


# Libraries of a folder that keeps a widget-free part apart: that library's sources include no
# Qt GUI header and no header of ours from outside the libraries it links.
WIDGET_FREE_PARTS = {"session": "vantiro_session_workflow"}
LIBRARY_BLOCK = re.compile(r"vantiro_add_library\(NAME (\w+)(.*?)\)", re.S)


def part_faults(src: pathlib.Path):
    headers = gui_headers()
    for folder_name, target in sorted(WIDGET_FREE_PARTS.items()):
        folder = src / folder_name
        if not (folder / "CMakeLists.txt").is_file():
            continue
        blocks = {m.group(1): m.group(2) for m in LIBRARY_BLOCK.finditer(
            (folder / "CMakeLists.txt").read_text())}
        if target not in blocks:
            yield f"src/{folder_name}/CMakeLists.txt defines no {target}"
            continue
        block = blocks[target]
        files = set(re.findall(r"\b(\w+\.(?:h|cpp))\b", block))
        stems = {pathlib.PurePosixPath(name).stem for name in files}
        linked = {name for name in LINKED.findall(block) if name not in NOT_LIBRARIES}
        for module in GUI_MODULES:
            if f"Qt6::{module}" in block:
                yield f"{target} links Qt6::{module}, but it is free of widgets"
        for name in sorted(linked - WIDGET_FREE - {"settings", "service"}):
            yield f"{target} links vantiro_{name}, which is not free of widgets"
        for name in sorted(files):
            source = folder / name
            text = source.read_text()
            for included in SYSTEM_INCLUDE.findall(text):
                if included in headers:
                    yield f"src/{folder_name}/{name}: includes <{included}>, but {target} is free of widgets"
            for included in INCLUDED_FILE.findall(text):
                library, stem = included.split("/")[0], pathlib.PurePosixPath(included).stem
                if library == folder_name and stem not in stems:
                    yield f"src/{folder_name}/{name}: includes {included}, which is not part of {target}"
                elif library != folder_name and library not in linked:
                    yield f"src/{folder_name}/{name}: includes {included}, but {target} does not link vantiro_{library}"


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


def sources(src: pathlib.Path):
    return sorted(p for p in src.rglob("*") if p.suffix in (".h", ".cpp"))


def include_graph(src: pathlib.Path) -> dict:
    """Each file pair of src/ (its path without suffix) to the file pairs it includes."""
    graph = {}
    for source in sources(src):
        unit = source.relative_to(src).with_suffix("").as_posix()
        included = graph.setdefault(unit, set())
        for name in INCLUDED_FILE.findall(source.read_text()):
            target = pathlib.PurePosixPath(name).with_suffix("").as_posix()
            if target != unit and (src / name).is_file():
                included.add(target)
    return graph


def include_cycles(graph: dict) -> list:
    """The groups of file pairs that include each other, directly or through one another (the
    graph's strongly connected components, found as Tarjan does), each sorted."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in sorted(graph.get(unit, ())):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == unit:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for unit in sorted(graph):
        if unit not in index:
            visit(unit)
    return groups


def cycle_faults(src: pathlib.Path):
    for group in include_cycles(include_graph(src)):
        yield "src/: these include each other, directly or through one another: " + ", ".join(group)


def name_faults(root: pathlib.Path):
    defined = {}
    for folder in (root / "src", root / "tools"):
        for header in sorted(folder.rglob("*.h")):
            for name in CLASS_DEFINITION.findall(header.read_text()):
                defined.setdefault(name, []).append(header.relative_to(root).as_posix())
    for name, headers in sorted(defined.items()):
        if len(headers) > 1:
            yield f"class {name} is defined more than once: {', '.join(headers)}"


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    found = (list(table_faults(root)) + list(faults(root / "src")) +
             list(cycle_faults(root / "src")) + list(name_faults(root)) +
             list(widget_faults(root / "src")) + list(part_faults(root / "src")))
    for line in found:
        print(line)
    if not found:
        print(f"layers: {len(LEVEL)} libraries, every include matches the link graph, no include cycles, "
              f"no class defined twice; {', '.join(sorted(WIDGET_FREE))} and "
              f"{', '.join(sorted(WIDGET_FREE_PARTS.values()))} free of widgets")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
