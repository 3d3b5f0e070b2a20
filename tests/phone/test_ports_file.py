"""The person's ports file, $XDG_CONFIG_HOME/movingmap/ports, under the script front end.

COM2 is set by the file only, COM3 by the file and by GPS_COM3: the environment wins. The
file's COM3 names a file that does not exist, so that only the environment's source opens.

Usage: test_ports_file.py PATH-OF-vela5-script
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "peers"))
from gpsbabel_track import fail, run_script  # noqa: E402

GGA = "$GPGGA,161229.487,3723.2475,N,12158.3416,W,1,07,1.0,9.0,M,,,,0000*18\r\n"

SCRIPT = """\
answer ok
command 40018
expect portHandle=open
command 40042
answer ok
expect fixValid=1 positionText="16h12m29s, 37deg23.2475min N, 121deg58.3416min W. "
command 40019
expect portHandle=open
"""


def main():
    if len(sys.argv) not in (2, 3):  # the window program may follow; unused here
        fail("usage: test_ports_file.py PATH-OF-vela5-script")
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="phone-ports-") as work:
        feed = os.path.join(work, "gga.nmea")
        with open(feed, "w", encoding="ascii", newline="") as f:
            f.write(GGA * 20)
        config = os.path.join(work, "config")
        os.makedirs(os.path.join(config, "movingmap"))
        with open(os.path.join(config, "movingmap", "ports"), "w", encoding="utf-8") as f:
            f.write("# set once on this machine\nCOM2 replay:%s\nCOM3 %s/missing.nmea\n"
                    % (feed, work))
        script = os.path.join(work, "ports.script")
        with open(script, "w", encoding="ascii") as f:
            f.write(SCRIPT)
        env = dict(os.environ, XDG_CONFIG_HOME=config, GPS_COM3="replay:" + feed)
        env.pop("GPS_COM2", None)
        out = []
        code, stderr = run_script(program, script, work,
                                  lambda proc: out.append(proc.stdout.read().decode()), env)
        if code != 0:
            fail("vela5-script exited with %d\n%s%s" % (code, "".join(out), stderr))
    print("ports file: COM2 from the file, COM3 from GPS_COM3 over the file")


if __name__ == "__main__":
    main()
