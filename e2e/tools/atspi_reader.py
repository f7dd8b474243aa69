#!/usr/bin/env python3
"""Reads the program's windows as a screen reader does, through AT-SPI, for the end-to-end runs.

  atspi_reader.py ready APP      exit 0 once the application APP is on the AT-SPI bus and its
                                 report tree ("General Summary") has rows
  atspi_reader.py tree APP       print the report tree: its name, its column headings, then for
                                 every row the cells' names, one "ROW name|name|..." line, the
                                 first cell's description ("TEXT ...") and, for a site, whether
                                 it is expanded ("SITE expanded" or "SITE collapsed")
  atspi_reader.py settings APP   print the Settings page: every group ("GROUP name") and, in
                                 it, every control as "ROLE|name|states", the states those of
                                 checked, enabled, editable that apply, then a field's text
                                 ("text=...") or a spin box's value ("value=..."),
                                 comma-separated

  atspi_reader.py trend-cell APP LABEL
                                 print "X Y", the middle of the trend cell of the first row
                                 labelled LABEL, on the screen
  atspi_reader.py trend-table APP
                                 press "Show as Table" in the trend chart window and print its
                                 table: "TABLE name", "HEADINGS ...", then "ROW name|name|..."

A name that is empty is printed as "<none>", so that a missing name shows in the comparison.
"""

import sys

import pyatspi

TREE_NAME = "General Summary"
CONTROL_ROLES = {
    pyatspi.ROLE_CHECK_BOX: "check box",
    pyatspi.ROLE_PUSH_BUTTON: "push button",
    pyatspi.ROLE_TEXT: "text",
    pyatspi.ROLE_PASSWORD_TEXT: "password text",
    pyatspi.ROLE_SPIN_BUTTON: "spin button",
}


def shown(text):
    return text if text else "<none>"


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def find_all(root, predicate):
    """Every descendant of root that predicate accepts, in document order."""
    found = []
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        if node is not root and predicate(node):
            found.append(node)
        stack.extend(reversed([node.getChildAtIndex(i) for i in range(node.childCount)]))
    return found


def report_tree(app):
    trees = find_all(app, lambda node: node.getRole() in (pyatspi.ROLE_TREE_TABLE,
                                                          pyatspi.ROLE_TREE,
                                                          pyatspi.ROLE_TABLE)
                     and node.name == TREE_NAME)
    return trees[0] if trees else None


def ready(name):
    app = application(name)
    tree = report_tree(app) if app else None
    return 0 if tree is not None and tree.queryTable().nRows > 0 else 1


def print_tree(name):
    app = application(name)
    tree = report_tree(app) if app else None
    if tree is None:
        print(f"no tree named {TREE_NAME!r} in {name!r}", file=sys.stderr)
        return 1
    table = tree.queryTable()
    print(f"TREE {shown(tree.name)}")
    headers = [table.getColumnHeader(column) for column in range(table.nColumns)]
    print("HEADINGS " + "|".join(shown(header.name if header else "") for header in headers))
    for row in range(table.nRows):
        cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
        print("ROW " + "|".join(shown(cell.name if cell else "") for cell in cells))
        first = cells[0]
        print(f"TEXT {shown(first.description if first else '')}")
        states = first.getState() if first else None
        if states is not None and states.contains(pyatspi.STATE_EXPANDABLE):
            expanded = states.contains(pyatspi.STATE_EXPANDED)
            print("SITE " + ("expanded" if expanded else "collapsed"))
    return 0


def trend_cell(name, label):
    app = application(name)
    tree = report_tree(app) if app else None
    if tree is None:
        return 1
    table = tree.queryTable()
    for row in range(table.nRows):
        if table.getAccessibleAt(row, 0).name == label:
            cell = table.getAccessibleAt(row, table.nColumns - 1)
            extents = cell.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print(f"{extents.x + extents.width // 2} {extents.y + extents.height // 2}")
            return 0
    print(f"no row {label!r}", file=sys.stderr)
    return 1


def print_trend_table(name):
    app = application(name)
    if app is None:
        return 1
    # A checkable button is a toggle button to Qt's bridge.
    toggles = find_all(app, lambda node: node.getRole() in (pyatspi.ROLE_TOGGLE_BUTTON,
                                                            pyatspi.ROLE_CHECK_BOX,
                                                            pyatspi.ROLE_PUSH_BUTTON)
                       and node.name == "Show as Table")
    if not toggles:
        print("no button 'Show as Table'", file=sys.stderr)
        return 1
    toggle = toggles[0]
    if not toggle.getState().contains(pyatspi.STATE_CHECKED):
        toggle.queryAction().doAction(0)
    tables = find_all(app, lambda node: node.getRole() == pyatspi.ROLE_TABLE
                      and node.getState().contains(pyatspi.STATE_SHOWING))
    if not tables:
        print("no table shown", file=sys.stderr)
        return 1
    table = tables[0].queryTable()
    print(f"TABLE {shown(tables[0].name)}")
    headers = [table.getColumnHeader(column) for column in range(table.nColumns)]
    print("HEADINGS " + "|".join(shown(header.name if header else "") for header in headers))
    for row in range(table.nRows):
        cells = [table.getAccessibleAt(row, column) for column in range(table.nColumns)]
        print("ROW " + "|".join(shown(cell.name if cell else "") for cell in cells))
    return 0


def control_states(node):
    states = node.getState()
    names = []
    if node.getRole() == pyatspi.ROLE_CHECK_BOX:
        names.append("checked" if states.contains(pyatspi.STATE_CHECKED) else "unchecked")
    names.append("enabled" if states.contains(pyatspi.STATE_ENABLED) else "disabled")
    if states.contains(pyatspi.STATE_EDITABLE):
        names.append("editable")
    role = node.getRole()
    if role == pyatspi.ROLE_TEXT:
        text = node.queryText()
        names.append("text=" + text.getText(0, text.characterCount))
    elif role == pyatspi.ROLE_SPIN_BUTTON:
        names.append(f"value={node.queryValue().currentValue:g}")
    return ",".join(names)


def print_settings(name):
    app = application(name)
    if app is None:
        print(f"no application {name!r}", file=sys.stderr)
        return 1
    groups = find_all(app, lambda node: node.getRole() in (pyatspi.ROLE_PANEL,
                                                           pyatspi.ROLE_GROUPING)
                      and node.childCount > 0
                      and any(node.getChildAtIndex(i).getRole() == pyatspi.ROLE_CHECK_BOX
                              for i in range(node.childCount)))
    if not groups:
        print("no group of controls found", file=sys.stderr)
        return 1
    for group in groups:
        print(f"GROUP {shown(group.name)}")
        for control in find_all(group, lambda node: node.getRole() in CONTROL_ROLES):
            role = CONTROL_ROLES[control.getRole()]
            print(f"{role}|{shown(control.name)}|{control_states(control)}")
    return 0


def main(argv):
    commands = {"ready": ready, "tree": print_tree, "settings": print_settings,
                "trend-cell": trend_cell, "trend-table": print_trend_table}
    arguments = {"trend-cell": 2}
    if len(argv) < 3 or argv[1] not in commands or len(argv) != 2 + arguments.get(argv[1], 1):
        print(__doc__, file=sys.stderr)
        return 2
    return commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
