"""The u-blox-ordered receiver of test_pty_ublox.py served by a real gpsd, read on COM8.

gpsd (3.22 here) reads the pseudo-terminal the test writes the bursts to and passes the
sentences on in raw NMEA mode. At least 90 % of the polls must give a fix, each a burst's
position. Then gpsd is killed and started again on the same port and device while the
program goes on polling: its reads fail meanwhile, and fixes must come back without any user
action within 5 s of gpsd's return.

Usage: test_gpsd_ublox.py PATH-OF-vela5-script
"""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

from gpsbabel_track import fail, free_port, require_tool
from ublox_bursts import BAUD
from ublox_run import Burster, run

DOWN_SECONDS = 2.0
BACK_WITHIN = 5.0


def start_gpsd(gpsd, port, device, work):
    """gpsd in the foreground, reading the device at once (-n), read-only and passive."""
    log = open(os.path.join(work, "gpsd.log"), "ab")
    proc = subprocess.Popen([gpsd, "-N", "-n", "-b", "-p", "-s", str(BAUD), "-S", str(port),
                             device], stdout=log, stderr=log, stdin=subprocess.DEVNULL)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return proc
        except OSError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    proc.kill()
    with open(os.path.join(work, "gpsd.log"), "rb") as f:
        fail("gpsd did not start:\n" + f.read().decode(errors="replace"))


def main():
    if len(sys.argv) != 2:
        fail("usage: test_gpsd_ublox.py PATH-OF-vela5-script")
    program = sys.argv[1]
    path = os.environ.get("PATH", "/usr/bin:/bin") + ":/usr/sbin"
    gpsd = require_tool("gpsd", "gpsd", path)
    with tempfile.TemporaryDirectory(prefix="peer-ublox-gpsd-") as work:
        master, slave = os.openpty()
        device = os.ttyname(slave)
        port = free_port()
        daemon = {"proc": start_gpsd(gpsd, port, device, work)}
        burster = Burster(master)

        def restart():
            daemon["proc"].send_signal(signal.SIGKILL)
            daemon["proc"].wait()
            time.sleep(DOWN_SECONDS)
            daemon["proc"] = start_gpsd(gpsd, port, device, work)
            return time.monotonic()

        try:
            summary, delay = run(program, work, "gpsd:127.0.0.1:%d" % port, 40024, burster,
                                 restart, 55)
        finally:
            burster.stop()
            daemon["proc"].kill()
            daemon["proc"].wait()
            os.close(master)
            os.close(slave)
            # gpsd leaves its export segment, keyed by its port, behind.
            subprocess.run(["ipcrm", "-M", "0x4770%04X" % port], capture_output=True)
    if delay > BACK_WITHIN:
        fail("the first fix came %.1f s after gpsd was back, not within %.0f s"
             % (delay, BACK_WITHIN))
    print("gpsd: " + summary)


if __name__ == "__main__":
    main()
