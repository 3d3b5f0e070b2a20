"""The real window (Qt, offscreen) on the modem: source, with a mocked ModemManager.

`vela5 --play` loads the demo map and starts the GPS on COM1 = modem:, whose traces march
across the map. Before Go the cursor in the middle of the screen is red; after Go it is
green, as the window shows it.

Usage: test_window_modem.py PATH-OF-vela5-script PATH-OF-vela5
"""

import os
import subprocess
import sys
import tempfile

import phone_bus as pb  # first: it finds the peers folder
from gpsbabel_track import fail, require_tool
from modem_traces import snapshot

DEMO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "demo")
CENTRE = (120, 160)  # of a 240 x 320 screen: the cursor's middle
RED, GREEN = "srgb(255,0,0)", "srgb(0,255,0)"


def pixel(png, x, y):
    run = subprocess.run([require_tool("convert", "imagemagick"), png, "-format",
                          "%%[pixel:p{%d,%d}]" % (x, y), "info:"], capture_output=True,
                         text=True, timeout=60)
    return run.stdout.strip()


def main():
    if len(sys.argv) != 3:
        fail("usage: test_window_modem.py PATH-OF-vela5-script PATH-OF-vela5")
    window = sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="phone-window-") as work:
        bus = pb.Bus()
        try:
            service = pb.modem_manager(bus).start()
            pb.add_modem(service, 0, [snapshot(s) for s in range(200)])
            script = os.path.join(work, "window.script")
            with open(script, "w", encoding="ascii") as f:
                f.write("\n".join([
                    "screen 240 320", "timeout 120", "port 1 source modem:",
                    "answer ok",  # the driving warning
                    "command 40006",  # File > Load
                    'file "%s"' % os.path.join(DEMO, "home.bmp"),
                    'file "%s"' % os.path.join(DEMO, "home.ndx"),
                    "run 3", "expect mapLoaded=1 fixValid=0", "screenshot before.png",
                    "command 40017", "command 40026", "command 40036", "command 40042",
                    "answer ok",  # "Starting GPS"
                    "run 5", "expect fixValid=1", "screenshot after.png"]) + "\n")
            env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
            run = subprocess.run([window, "--play", script, "--pace", "0"], cwd=work, env=env,
                                 capture_output=True, text=True, timeout=180)
            if run.returncode != 0:
                fail("vela5 --play exited with %d\n%s%s" % (run.returncode, run.stdout,
                                                             run.stderr))
            colours = [pixel(os.path.join(work, shot), *CENTRE)
                       for shot in ("before.png", "after.png")]
            if colours != [RED, GREEN]:
                fail("the cursor was %s before Go and %s after, expected %s then %s\n%s"
                     % (colours[0], colours[1], RED, GREEN, run.stdout))
        finally:
            bus.stop()
    print("window: Go on modem:, and the cursor turned from red to green")


if __name__ == "__main__":
    main()
