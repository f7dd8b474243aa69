#!/usr/bin/env python3
"""A small notification server for the end-to-end runs, on the session bus.

  notification_server.py serve CALLS_FILE
                                 be org.freedesktop.Notifications (with the "actions" and
                                 "body" capabilities) and append every Notify call to CALLS_FILE
                                 as one line of JSON: app_name, replaces_id, app_icon, summary,
                                 body, actions, hints (their plain values), timeout; runs until it
                                 is stopped
  notification_server.py ready   exit 0 once the server owns its name
"""

import json
import sys

import dbus
import dbus.service

import stand_in

SERVICE = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"


def plain(value):
    """A D-Bus value as JSON can hold it."""
    if isinstance(value, (dbus.Array, list)):
        return [plain(item) for item in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, (dbus.Boolean, bool)):
        return bool(value)
    if isinstance(value, (dbus.Byte, dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16,
                          dbus.UInt32, dbus.UInt64, int)):
        return int(value)
    if isinstance(value, (dbus.Double, float)):
        return float(value)
    return str(value)


class Server(dbus.service.Object):
    def __init__(self, bus, calls_file):
        super().__init__(bus, PATH)
        self.calls_file = calls_file
        self.last_id = 0

    @dbus.service.method(SERVICE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body"]

    @dbus.service.method(SERVICE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        self.last_id = int(replaces_id) or self.last_id + 1
        call = {
            "app_name": str(app_name), "replaces_id": int(replaces_id),
            "app_icon": str(app_icon), "summary": str(summary), "body": str(body),
            "actions": plain(actions), "hints": plain(hints), "timeout": int(timeout),
        }
        with open(self.calls_file, "a", encoding="utf-8") as calls:
            calls.write(json.dumps(call) + "\n")
        return dbus.UInt32(self.last_id)

    @dbus.service.method(SERVICE, in_signature="u", out_signature="")
    def CloseNotification(self, notification_id):
        self.NotificationClosed(notification_id, dbus.UInt32(3))

    @dbus.service.method(SERVICE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("vantiro-e2e", "vantiro", "1", "1.2")

    @dbus.service.signal(SERVICE, signature="uu")
    def NotificationClosed(self, notification_id, reason):
        pass



if __name__ == "__main__":
    sys.exit(stand_in.main(sys.argv[1:], dbus.SessionBus, SERVICE, Server, __doc__))
