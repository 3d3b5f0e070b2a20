"""The display kept on while the GPS runs, in the real window (Qt, offscreen), against a mocked
screen saver and a mocked desktop portal on a private session bus.

Each case plays a script in `vela5 --play` that starts and stops the GPS, and reads the
program's `screenKeptOn` on the way; then the calls the mocks got are compared with what the
case expects: the screen saver's Inhibit and its UnInhibit with the same cookie, or the portal's
Inhibit for idle and the Close of the request it gave. Without either service, and without a
session bus, the same script runs to its end and nothing else happens. The script front end
only records the request: it asks no screen saver.

Usage: test_screen_on.py PATH-OF-vela5 PATH-OF-rovina2 PATH-OF-vela5-script
"""

import os
import signal
import subprocess
import sys
import tempfile

import dbus
import dbusmock
from dbusmock import DBusTestCase

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers"))
from gpsbabel_track import fail  # noqa: E402

EPOCHS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenarios",
                      "gga_epochs.nmea")
SCREEN_SAVER = "org.freedesktop.ScreenSaver"
SCREEN_SAVER_PATH = "/org/freedesktop/ScreenSaver"
PORTAL = "org.freedesktop.portal.Desktop"
PORTAL_PATH = "/org/freedesktop/portal/desktop"
PORTAL_INHIBIT = "org.freedesktop.portal.Inhibit"
PORTAL_REQUEST = "org.freedesktop.portal.Request"
REQUEST_PATH = "/org/freedesktop/portal/desktop/request/1_1/movingmap"
INHIBIT_IDLE = 8

GO = ["menu Go", "answer ok", "expect screenKeptOn=1"]  # "Starting GPS"
STOP = ["menu Stop", "answer ok", "expect screenKeptOn=0"]  # "Stopping GPS com port"
# Set > Com 1, 4800, 8N1 in each edition's menu.
SETUP = {"vela5": ["command 40017", "command 40026", "command 40036"],
         "rovina2": ['menu "Set" "Com" "1"', 'menu "Set" "Baud" "4800"',
                     'menu "Set" "parity" "8N1"']}


def play(window, work, steps, env, play_mode=True):
    script = os.path.join(work, "screen.script")
    with open(script, "w", encoding="ascii") as f:
        f.write("\n".join([
            "screen 240 320", "timeout 60", "port 1 file %s" % EPOCHS,
            "answer ok",  # the driving warning
            "expect screenKeptOn=0"] + SETUP[os.path.basename(window).split("-")[0]] + steps)
                + "\n")
    argv = [window, "--play", script, "--pace", "0"] if play_mode else [window, script]
    run = subprocess.run(argv, cwd=work, env=env, capture_output=True, text=True, timeout=120)
    if run.returncode != 0:
        fail("vela5 --play exited with %d\n%s%s" % (run.returncode, run.stdout, run.stderr))


def calls(mock):
    return [(str(name), [a for a in args]) for _, name, args in mock.GetCalls()]


def screen_saver(bus):
    server = DBusTestCase.spawn_server(SCREEN_SAVER, SCREEN_SAVER_PATH, SCREEN_SAVER,
                                       stdout=subprocess.DEVNULL)
    mock = dbus.Interface(bus.get_object(SCREEN_SAVER, SCREEN_SAVER_PATH), dbusmock.MOCK_IFACE)
    # A new cookie each time, so that an UnInhibit shows which Inhibit it ends.
    mock.AddProperty(SCREEN_SAVER, "Issued", dbus.UInt32(0))
    mock.AddMethod(SCREEN_SAVER, "Inhibit", "ss", "u",
                   "n = self.Get('%s', 'Issued') + 1\n"
                   "self.Set('%s', 'Issued', dbus.UInt32(n))\n"
                   "ret = dbus.UInt32(1000 + n)" % (SCREEN_SAVER, SCREEN_SAVER))
    mock.AddMethod(SCREEN_SAVER, "UnInhibit", "u", "", "")
    return server, mock


def portal(bus):
    server = DBusTestCase.spawn_server(PORTAL, PORTAL_PATH, PORTAL_INHIBIT,
                                       stdout=subprocess.DEVNULL)
    mock = dbus.Interface(bus.get_object(PORTAL, PORTAL_PATH), dbusmock.MOCK_IFACE)
    mock.AddMethod(PORTAL_INHIBIT, "Inhibit", "sua{sv}", "o",
                   "ret = dbus.ObjectPath('%s')" % REQUEST_PATH)
    mock.AddObject(REQUEST_PATH, PORTAL_REQUEST, {}, [("Close", "", "", "")])
    request = dbus.Interface(bus.get_object(PORTAL, REQUEST_PATH), dbusmock.MOCK_IFACE)
    return server, mock, request


def stop(server):
    server.terminate()
    server.wait()


def check_screen_saver(window, work, env, bus, steps, rounds):
    server, mock = screen_saver(bus)
    try:
        play(window, work, steps, env)
        got = calls(mock)
    finally:
        stop(server)
    # Each Go inhibits and the Stop or the exit after it lets go of that same cookie. (A Stop
    # and a Go that both come before the answer to the first Inhibit keep it: fewer rounds.)
    names = [name for name, _ in got]
    count = names.count("Inhibit")
    if not 1 <= count <= rounds or names != ["Inhibit", "UnInhibit"] * count:
        fail("the screen saver got %s, expected Inhibit then UnInhibit, up to %d times"
             % (names, rounds))
    for n in range(count):
        inhibit, uninhibit = got[2 * n][1], got[2 * n + 1][1]
        if [str(a) for a in inhibit] != ["movingmap", "GPS running"]:
            fail("Inhibit was called with %s" % inhibit)
        if int(uninhibit[0]) != 1001 + n:
            fail("UnInhibit %d let go of cookie %d, not %d" % (n, uninhibit[0], 1001 + n))


def main():
    if len(sys.argv) != 4:
        fail("usage: test_screen_on.py PATH-OF-vela5 PATH-OF-rovina2 PATH-OF-vela5-script")
    window, handheld, scripted = sys.argv[1:]
    DBusTestCase.start_session_bus()
    bus = dbus.SessionBus()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    try:
        with tempfile.TemporaryDirectory(prefix="screen-on-") as work:
            # Stop lets go; exit with the GPS running lets go; Go after Stop inhibits again.
            check_screen_saver(window, work, env, bus, GO + STOP, 1)
            check_screen_saver(window, work, env, bus, GO, 1)
            check_screen_saver(window, work, env, bus, GO + STOP + GO + STOP + GO, 3)
            # rovina2 polls from Go before its box and still while its Stop box is open.
            check_screen_saver(handheld, work, env, bus, GO + STOP, 1)
            check_screen_saver(handheld, work, env, bus, GO, 1)

            # Without the screen saver, the portal: Inhibit for idle, and Close of its request.
            server, mock, request = portal(bus)
            try:
                play(window, work, GO + STOP, env)
                asked, closed = calls(mock), calls(request)
            finally:
                stop(server)
            if [n for n, _ in asked] != ["Inhibit"] or int(asked[0][1][1]) != INHIBIT_IDLE:
                fail("the portal got %s, expected one Inhibit for idle (%d)"
                     % (asked, INHIBIT_IDLE))
            if dict(asked[0][1][2]).get("reason") != "GPS running":
                fail("the portal's Inhibit had options %s" % asked[0][1][2])
            if [n for n, _ in closed] != ["Close"]:
                fail("the portal's request got %s, expected Close" % closed)

            # The script front end records the request and leaves the desktop alone.
            server, mock = screen_saver(bus)
            try:
                play(scripted, work, GO + STOP + GO, env, play_mode=False)
                got = calls(mock)
            finally:
                stop(server)
            if got:
                fail("the script front end called the screen saver: %s" % got)

            # A bus with neither service, and no bus at all: the GPS runs as before.
            play(window, work, GO + STOP + GO, env)
            bare = {k: v for k, v in env.items() if k != "DBUS_SESSION_BUS_ADDRESS"}
            play(window, work, GO + STOP + GO, bare)
    finally:
        os.kill(DBusTestCase.session_bus_pid, signal.SIGTERM)
    print("screen kept on: screen saver and portal inhibited on Go, let go on Stop and exit")


if __name__ == "__main__":
    main()
