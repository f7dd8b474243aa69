"""What the e2e runs' D-Bus stand-ins share: serve one object under a well-known name until
killed, recording the calls made to it in a file, and tell whether the name is taken.

A stand-in's own script calls main(): "serve CALLS_FILE" or "ready"."""
import sys

import dbus
import dbus.service


def serve(bus_of, service, make_object, calls_file):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = bus_of()
    open(calls_file, "w", encoding="utf-8").close()
    served = make_object(bus, calls_file)
    name = dbus.service.BusName(service, bus, do_not_queue=True)
    GLib.MainLoop().run()
    del served, name


def main(arguments, bus_of, service, make_object, usage):
    """bus_of: dbus.SessionBus or dbus.SystemBus; make_object(bus, calls_file) makes the
    served object."""
    if arguments[:1] == ["serve"] and len(arguments) == 2:
        serve(bus_of, service, make_object, arguments[1])
        return 0
    if arguments == ["ready"]:
        return 0 if bus_of().name_has_owner(service) else 1
    print(usage, file=sys.stderr)
    return 2
