"""A private system bus with a mocked ModemManager and a mocked GeoClue, for the phone sources.

The mocks are python3-dbusmock objects whose methods and properties take their signatures from
the interface descriptions the services' Debian packages install (modemmanager-dev,
geoclue-2.0), so that a mock cannot drift from the real interface. The program finds the bus
through DBUS_SYSTEM_BUS_ADDRESS, which start() sets for every process started after it.
"""

import os
import signal
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

import dbus
import dbusmock
from dbusmock import DBusTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers"))
from gpsbabel_track import fail  # noqa: E402

INTERFACES = "/usr/share/dbus-1/interfaces"
MOCK = dbusmock.MOCK_IFACE

MM = "org.freedesktop.ModemManager1"
MM_PATH = "/org/freedesktop/ModemManager1"
MODEM = MM + ".Modem"
LOCATION = MM + ".Modem.Location"
NMEA = 1 << 2  # MM_MODEM_LOCATION_SOURCE_GPS_NMEA
LAC_CI = 1 << 0  # MM_MODEM_LOCATION_SOURCE_3GPP_LAC_CI
STATE_LOCKED = 2
STATE_REGISTERED = 8

GEOCLUE = "org.freedesktop.GeoClue2"
GEOCLUE_MANAGER_PATH = "/org/freedesktop/GeoClue2/Manager"
GEOCLUE_MANAGER = GEOCLUE + ".Manager"
GEOCLUE_CLIENT = GEOCLUE + ".Client"
GEOCLUE_LOCATION = GEOCLUE + ".Location"
CLIENT_PATH = "/org/freedesktop/GeoClue2/Client/1"
ACCURACY_EXACT = 8
UNKNOWN_ALTITUDE = -1.7976931348623157e308


class Interface:
    """Method and property signatures of one interface, from its installed description."""

    def __init__(self, name, file_name=None):
        path = os.path.join(INTERFACES, (file_name or name) + ".xml")
        if not os.path.exists(path):
            fail("%s is missing (tools/install-deps installs it)" % path)
        node = ElementTree.parse(path).getroot()
        interface = next(i for i in node.iter("interface") if i.get("name") == name)
        self.name = name
        self.methods = {}
        for method in interface.iter("method"):
            args = list(method.iter("arg"))
            self.methods[method.get("name")] = (
                "".join(a.get("type") for a in args if a.get("direction", "in") == "in"),
                "".join(a.get("type") for a in args if a.get("direction") == "out"))
        self.properties = {p.get("name"): p.get("type") for p in interface.iter("property")}

    def method(self, name, code):
        """A dbusmock method tuple with the interface's signatures."""
        in_sig, out_sig = self.methods[name]
        return (name, in_sig, out_sig, code)

    def props(self, **values):
        """Property values typed as the interface declares them."""
        unknown = set(values) - set(self.properties)
        if unknown:
            fail("%s has no properties %s" % (self.name, sorted(unknown)))
        return {name: typed(self.properties[name], value) for name, value in values.items()}


def typed(signature, value):
    basic = {"u": dbus.UInt32, "i": dbus.Int32, "b": dbus.Boolean, "d": dbus.Double,
             "s": dbus.String, "o": dbus.ObjectPath}
    if signature in basic:
        return basic[signature](value)
    if signature == "a{uv}":
        return dbus.Dictionary({dbus.UInt32(k): v for k, v in value.items()}, signature="uv")
    if signature == "(tt)":
        return dbus.Struct((dbus.UInt64(value[0]), dbus.UInt64(value[1])), signature="tt")
    fail("no conversion for signature %s" % signature)


class Bus:
    """A private system bus, stopped with stop()."""

    def __init__(self):
        DBusTestCase.start_system_bus()
        self.pid = DBusTestCase.system_bus_pid
        self.bus = dbus.SystemBus()
        self.services = []

    def stop(self):
        for service in self.services:
            service.stop()
        os.kill(self.pid, signal.SIGTERM)


class Service:
    """One mocked service in a process of its own: started, stopped and started again."""

    def __init__(self, bus, name, path, interface, object_manager=False):
        self.bus = bus
        self.name, self.path, self.interface = name, path, interface
        self.object_manager = object_manager
        self.process = None
        bus.services.append(self)

    def start(self):
        argv = [sys.executable, "-m", "dbusmock", "--system"]
        if self.object_manager:
            argv.append("-m")
        self.process = subprocess.Popen(argv + [self.name, self.path, self.interface],
                                        stdout=subprocess.DEVNULL)
        DBusTestCase.wait_for_bus_object(self.name, self.path, system_bus=True)
        return self

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process = None

    def mock(self, path=None):
        return dbus.Interface(self.bus.bus.get_object(self.name, path or self.path), MOCK)

    def get(self, path, interface, name):
        proxy = self.bus.bus.get_object(self.name, path)
        return proxy.Get(interface, name, dbus_interface=dbus.PROPERTIES_IFACE)


# --- ModemManager ---------------------------------------------------------------------------

def nmea(body):
    checksum = 0
    for c in body.encode():
        checksum ^= c
    return "$%s*%02X" % (body, checksum)


def modem_manager(bus):
    return Service(bus, MM, MM_PATH, MM, object_manager=True)


def add_modem(service, number, traces, state=STATE_REGISTERED, capabilities=NMEA | LAC_CI,
              enabled=LAC_CI, location=True):
    """Modem `number`, whose GetLocation answers each snapshot of `traces` in turn, one per
    call (each a second of the receiver's output), and then the last one again. Setup sets
    the Enabled and SignalsLocation properties as ModemManager does; GetLocation fails, as
    ModemManager's does, while NMEA is not enabled."""
    modem = Interface(MODEM)
    path = "%s/Modem/%d" % (MM_PATH, number)
    service.mock().AddObject(path, MODEM, modem.props(State=state), [])
    if not location:
        return path
    where = Interface(LOCATION)
    snapshots = [{NMEA: dbus.String("\r\n".join(t), variant_level=1)} for t in traces] or [{}]
    service.mock(path).AddProperties(LOCATION, where.props(
        Capabilities=capabilities, Enabled=enabled, SignalsLocation=False,
        Location=snapshots[0]))
    setup = (
        "self.props['%(i)s']['Enabled'] = dbus.UInt32(args[0])\n"
        "if args[0]:\n"
        "    self.props['%(i)s']['SignalsLocation'] = dbus.Boolean(args[1])\n" % {"i": LOCATION})
    snapshot_texts = [{int(k): str(v) for k, v in s.items()} for s in snapshots]
    get_location = (
        "import dbus\n"
        "if not self.props['%(i)s']['Enabled'] & %(nmea)d:\n"
        "    raise dbus.exceptions.DBusException('location not enabled',\n"
        "        name='org.freedesktop.ModemManager1.Error.Core.WrongState')\n"
        "snapshots = %(snapshots)r\n"
        "served = getattr(self, 'served', 0)\n"
        "self.served = served + 1\n"
        "ret = self.props['%(i)s']['Location']\n"
        "following = snapshots[min(served + 1, len(snapshots) - 1)]\n"
        "self.props['%(i)s']['Location'] = dbus.Dictionary(\n"
        "    {dbus.UInt32(k): dbus.String(v, variant_level=1) for k, v in following.items()},\n"
        "    signature='uv')\n" % {"i": LOCATION, "nmea": NMEA, "snapshots": snapshot_texts})
    service.mock(path).AddMethods(LOCATION, [where.method("Setup", setup),
                                             where.method("GetLocation", get_location)])
    return path


def setup_calls(service, path):
    """The (sources, signal_location) of each Setup call the modem got."""
    return [(int(args[0]), bool(args[1]))
            for _, args in service.mock(path).GetMethodCalls("Setup")]


# --- GeoClue --------------------------------------------------------------------------------

def geoclue(bus):
    return Service(bus, GEOCLUE, GEOCLUE_MANAGER_PATH, GEOCLUE_MANAGER)


def location_props(latitude, longitude, accuracy, seconds, altitude=UNKNOWN_ALTITUDE,
                   speed=-1.0, heading=-1.0):
    return Interface(GEOCLUE_LOCATION).props(
        Latitude=latitude, Longitude=longitude, Accuracy=accuracy, Altitude=altitude,
        Speed=speed, Heading=heading, Description="", Timestamp=(seconds, 0))


def add_geoclue_client(service, first, refusal=None):
    """The client GetClient gives. Start refuses with AccessDenied and `refusal` as its text
    when that is given (the agent said no, or there is none), and without a desktop ID as
    GeoClue does; otherwise it reports the location `first` (location_props)."""
    manager = Interface(GEOCLUE_MANAGER)
    client = Interface(GEOCLUE_CLIENT)
    service.mock().AddMethods(GEOCLUE_MANAGER, [
        manager.method("GetClient", "ret = dbus.ObjectPath('%s')" % CLIENT_PATH)])
    service.mock().AddObject(CLIENT_PATH, GEOCLUE_CLIENT, client.props(
        Location="/", DistanceThreshold=0, TimeThreshold=0, DesktopId="",
        RequestedAccuracyLevel=0, Active=False), [])
    add_location(service, 1, first)
    start = (
        "import dbus\n"
        "refusal = %(refusal)r\n"
        "if refusal or not self.props['%(c)s']['DesktopId']:\n"
        "    raise dbus.exceptions.DBusException(refusal or 'no desktop ID',\n"
        "        name='org.freedesktop.DBus.Error.AccessDenied')\n"
        "self.props['%(c)s']['Active'] = dbus.Boolean(True)\n"
        "self.props['%(c)s']['Location'] = dbus.ObjectPath('%(l)s')\n"
        "self.EmitSignal('%(c)s', 'LocationUpdated', 'oo', [dbus.ObjectPath('/'),\n"
        "                dbus.ObjectPath('%(l)s')])\n"
        % {"refusal": refusal, "c": GEOCLUE_CLIENT, "l": location_path(1)})
    service.mock(CLIENT_PATH).AddMethods(GEOCLUE_CLIENT, [
        client.method("Start", start), client.method("Stop", "")])


def revoke(service):
    """The person takes the permission back: GeoClue stops the client (Active false) and
    refuses to start it again."""
    client = Interface(GEOCLUE_CLIENT)
    service.mock(CLIENT_PATH).AddMethods(GEOCLUE_CLIENT, [client.method(
        "Start", "raise dbus.exceptions.DBusException('revoked', "
                 "name='org.freedesktop.DBus.Error.AccessDenied')")])
    proxy = service.bus.bus.get_object(GEOCLUE, CLIENT_PATH)
    proxy.Set(GEOCLUE_CLIENT, "Active", dbus.Boolean(False),
              dbus_interface=dbus.PROPERTIES_IFACE)


def location_path(number):
    return "%s/Location/%d" % (CLIENT_PATH, number)


def add_location(service, number, props):
    service.mock().AddObject(location_path(number), GEOCLUE_LOCATION, props, [])


def move_to(service, number, props):
    """A new location object, made the client's, and LocationUpdated for it."""
    add_location(service, number, props)
    before = service.get(CLIENT_PATH, GEOCLUE_CLIENT, "Location")
    proxy = service.bus.bus.get_object(GEOCLUE, CLIENT_PATH)
    proxy.Set(GEOCLUE_CLIENT, "Location", dbus.ObjectPath(location_path(number)),
              dbus_interface=dbus.PROPERTIES_IFACE)
    service.mock(CLIENT_PATH).EmitSignal(GEOCLUE_CLIENT, "LocationUpdated", "oo",
                      [before, dbus.ObjectPath(location_path(number))])
