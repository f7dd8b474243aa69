#!/usr/bin/env python3
"""A small StatusNotifierItem host for the end-to-end runs, on the session bus.

  sni_host.py serve ITEMS_FILE   be the org.kde.StatusNotifierWatcher with a host registered,
                                 and append "SERVICE PATH" to ITEMS_FILE for every item that
                                 registers; runs until it is stopped
  sni_host.py ready              exit 0 once the watcher owns its name
  sni_host.py activate SERVICE PATH
                                 a left click on the item (StatusNotifierItem.Activate)
  sni_host.py menu SERVICE PATH  open the item's exported menu (com.canonical.dbusmenu) and print
                                 its items, one a line: "LABEL|enabled|visible" with true or
                                 false, "-" for a separator
  sni_host.py click SERVICE PATH LABEL
                                 choose the menu item with that label
  sni_host.py properties SERVICE PATH
                                 print the item's Title, IconName and ToolTip (its title and
                                 text), one "NAME=VALUE" a line, line breaks in a value as "\\n"
"""

import os
import sys

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_PATH = "/StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"
PROPERTIES = "org.freedesktop.DBus.Properties"
INTROSPECTABLE = "org.freedesktop.DBus.Introspectable"

# Qt reads the watcher's properties through its introspection data, so they are declared here.
WATCHER_XML = f"""<!DOCTYPE node PUBLIC "-//freedesktop//DTD D-BUS Object Introspection 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd">
<node>
  <interface name="{WATCHER}">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="{PROPERTIES}">
    <method name="Get">
      <arg name="interface" type="s" direction="in"/><arg name="name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface" type="s" direction="in"/>
      <arg name="values" type="a{{sv}}" direction="out"/>
    </method>
  </interface>
  <interface name="{INTROSPECTABLE}">
    <method name="Introspect"><arg name="data" type="s" direction="out"/></method>
  </interface>
</node>
"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, items_file):
        super().__init__(bus, WATCHER_PATH)
        self.items_file = items_file
        self.items = []

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service_or_path, sender=None):
        # An item names either its service (its object is then /StatusNotifierItem) or its path.
        if service_or_path.startswith("/"):
            service, path = sender, service_or_path
        else:
            service, path = service_or_path, "/StatusNotifierItem"
        entry = f"{service}{path}"
        self.items.append(entry)
        with open(self.items_file, "a", encoding="utf-8") as items:
            items.write(f"{service} {path}\n")
        self.StatusNotifierItemRegistered(entry)

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, entry):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, entry):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    def properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(INTROSPECTABLE, in_signature="", out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.properties() if interface == WATCHER else {}


def serve(items_file):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    open(items_file, "w", encoding="utf-8").close()
    watcher = Watcher(bus, items_file)
    # The host's name first, so that the watcher says a host is there from its first moment.
    host_name = dbus.service.BusName(f"org.kde.StatusNotifierHost-{os.getpid()}", bus)
    watcher_name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    watcher.StatusNotifierHostRegistered()
    GLib.MainLoop().run()
    del host_name, watcher_name


def ready():
    return 0 if dbus.SessionBus().name_has_owner(WATCHER) else 1


def menu_of(service, path):
    bus = dbus.SessionBus()
    item = bus.get_object(service, path)
    menu_path = item.Get(ITEM, "Menu", dbus_interface=PROPERTIES)
    return dbus.Interface(bus.get_object(service, menu_path), MENU)


def menu_items(menu):
    """Opens the menu as a host does, and gives (id, properties) of its top-level items."""
    menu.AboutToShow(dbus.Int32(0))
    menu.Event(dbus.Int32(0), "opened", dbus.String("", variant_level=1), dbus.UInt32(0))
    _, layout = menu.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"))
    children = layout[2]
    items = [(int(child[0]), dict(child[1])) for child in children]
    menu.Event(dbus.Int32(0), "closed", dbus.String("", variant_level=1), dbus.UInt32(0))
    return items


def describe(properties):
    if properties.get("type") == "separator":
        return "-"
    # Mnemonics are marked with "_" in the protocol.
    label = str(properties.get("label", "")).replace("_", "")
    enabled = bool(properties.get("enabled", True))
    visible = bool(properties.get("visible", True))
    return f"{label}|{str(enabled).lower()}|{str(visible).lower()}"


def print_menu(service, path):
    for _, properties in menu_items(menu_of(service, path)):
        print(describe(properties))
    return 0


def click(service, path, label):
    menu = menu_of(service, path)
    for item_id, properties in menu_items(menu):
        if describe(properties).split("|")[0] == label:
            menu.Event(dbus.Int32(item_id), "clicked", dbus.Int32(0, variant_level=1),
                       dbus.UInt32(0))
            return 0
    print(f"no menu item {label!r}", file=sys.stderr)
    return 1


def print_properties(service, path):
    item = dbus.SessionBus().get_object(service, path)
    values = item.GetAll(ITEM, dbus_interface=PROPERTIES)
    # ToolTip is (icon name, icon pixmaps, title, text).
    tool_tip = values.get("ToolTip", ("", [], "", ""))
    shown = {
        "Title": values.get("Title", ""),
        "IconName": values.get("IconName", ""),
        "ToolTipTitle": tool_tip[2],
        "ToolTipText": tool_tip[3],
    }
    for name, value in shown.items():
        text = str(value).replace("\\", "\\\\").replace("\n", "\\n")
        print(f"{name}={text}")
    return 0


def activate(service, path):
    item = dbus.SessionBus().get_object(service, path)
    item.Activate(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM)
    return 0


def main(arguments):
    commands = {
        "serve": (1, serve),
        "ready": (0, ready),
        "activate": (2, activate),
        "menu": (2, print_menu),
        "click": (3, click),
        "properties": (2, print_properties),
    }
    if not arguments or arguments[0] not in commands or len(arguments) - 1 != commands[arguments[0]][0]:
        print(__doc__, file=sys.stderr)
        return 2
    return commands[arguments[0]][1](*arguments[1:]) or 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
