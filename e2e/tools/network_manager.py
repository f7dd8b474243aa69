#!/usr/bin/env python3
"""A stand-in for NetworkManager for the end-to-end runs, on the system bus
(DBUS_SYSTEM_BUS_ADDRESS names the run's private one).

  network_manager.py serve CALLS_FILE
                                 be org.freedesktop.NetworkManager and report the network
                                 disconnected, for as long as it runs: State
                                 NM_STATE_DISCONNECTED and Connectivity NM_CONNECTIVITY_NONE, the
                                 two properties from which Qt's "networkmanager" backend of
                                 QNetworkInformation tells the reachability; append every
                                 property read to CALLS_FILE, one line each ("GetAll INTERFACE",
                                 "Get INTERFACE NAME"); runs until it is stopped
  network_manager.py ready       exit 0 once the stand-in owns its name
"""

import sys

import dbus
import dbus.service

import stand_in

SERVICE = "org.freedesktop.NetworkManager"
PATH = "/org/freedesktop/NetworkManager"
PROPERTIES = "org.freedesktop.DBus.Properties"

NM_STATE_DISCONNECTED = 20
NM_CONNECTIVITY_NONE = 1


class NetworkManager(dbus.service.Object):
    def __init__(self, bus, calls_file):
        super().__init__(bus, PATH)
        self.calls_file = calls_file
        self.properties = {
            "State": dbus.UInt32(NM_STATE_DISCONNECTED),
            "Connectivity": dbus.UInt32(NM_CONNECTIVITY_NONE),
        }

    def record(self, call):
        with open(self.calls_file, "a", encoding="utf-8") as calls:
            calls.write(call + "\n")

    def properties_of(self, interface):
        if interface != SERVICE:
            raise dbus.exceptions.DBusException(
                f"no interface {interface}",
                name="org.freedesktop.DBus.Error.UnknownInterface")
        return self.properties

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        self.record(f"GetAll {interface}")
        return dbus.Dictionary(self.properties_of(interface), signature="sv")

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        self.record(f"Get {interface} {name}")
        properties = self.properties_of(interface)
        if name not in properties:
            raise dbus.exceptions.DBusException(
                f"no property {name}", name="org.freedesktop.DBus.Error.UnknownProperty")
        return properties[name]



if __name__ == "__main__":
    sys.exit(stand_in.main(sys.argv[1:], dbus.SystemBus, SERVICE, NetworkManager, __doc__))
