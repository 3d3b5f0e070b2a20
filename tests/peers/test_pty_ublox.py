"""A u-blox-ordered receiver at 115200 baud behind a pseudo-terminal, read on COM1 by its
stable name: a symbolic link, as /dev/serial/by-id/... stands for a USB receiver.

The test writes a burst (RMC, VTG, GGA, GSA, three GSV, GLL) at the start of every second at
the line rate. At least 90 % of the polls must give a fix, each the position of a burst
sent. Then the receiver is unplugged (the master end closed, the link removed) and plugged in
again as a new pseudo-terminal under the same link: the program, polling all along, must open
it again by itself and give fixes again.

Usage: test_pty_ublox.py PATH-OF-vela5-script
"""

import os
import sys
import tempfile
import time

from gpsbabel_track import fail
from ublox_run import Burster, run

UNPLUGGED_SECONDS = 1.5


def open_receiver(link):
    master, slave = os.openpty()
    path = os.ttyname(slave)
    os.close(slave)
    if os.path.lexists(link):
        os.remove(link)
    os.symlink(path, link)
    return master


def main():
    if len(sys.argv) != 2:
        fail("usage: test_pty_ublox.py PATH-OF-vela5-script")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="peer-ublox-pty-") as work:
        link = os.path.join(work, "usb-u-blox_GNSS_receiver-if00")
        master = {"fd": open_receiver(link)}
        burster = Burster(master["fd"])

        def replug():
            burster.set_line(None)
            os.close(master["fd"])
            os.remove(link)
            time.sleep(UNPLUGGED_SECONDS)
            master["fd"] = open_receiver(link)
            burster.set_line(master["fd"])
            return time.monotonic()

        env = dict(os.environ)
        env.pop("GPS_COM1", None)
        try:
            summary, _ = run(program, work, link, 40017, burster, replug, 35, env)
        finally:
            burster.stop()
            os.close(master["fd"])
    print("pseudo-terminal at 115200 baud: " + summary)


if __name__ == "__main__":
    main()
