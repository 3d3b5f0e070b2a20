"""How the journal's tests run the program: with a state folder of their own, and on a tiny
disk that fills up.

The tiny disk is a 64 KiB tmpfs mounted for the test when it runs as root; otherwise a
file-size limit of 64 KiB (RLIMIT_FSIZE) on the program makes its writes fail the same way."""

import os
import resource
import shutil
import signal
import subprocess
import unittest

import feed

LIMIT = 64 * 1024
PROGRAM = None  # the program under test, set by the test's main


def environment(state):
    """The program's environment with its state folder at `state`."""
    env = dict(os.environ)
    env["XDG_STATE_HOME"] = state
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    return env


def mount_tiny(folder):
    """A 64 KiB tmpfs at `folder`; False when this process may not mount (or FULL_DISK_LIMIT=1
    asks for the file-size limit instead)."""
    if os.geteuid() != 0 or shutil.which("mount") is None or os.environ.get("FULL_DISK_LIMIT"):
        return False
    return subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d" % LIMIT, "tmpfs", folder],
                          capture_output=True).returncode == 0


def limit_file_size():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails instead
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, LIMIT))


class TinyDiskTest(unittest.TestCase):
    """Each test in a work folder of `FIXES` fixes (feed.work_folder) with the tiny disk at
    work/disk, and the state folder on it at work/disk/state."""
    PREFIX = None
    FIXES = None

    def setUp(self):
        self.work = feed.work_folder(self.PREFIX, self.FIXES)
        self.disk = os.path.join(self.work, "disk")
        os.mkdir(self.disk)
        self.state = os.path.join(self.disk, "state")
        self.mounted = mount_tiny(self.disk)
        print("the tiny disk: %s" % ("a 64 KiB tmpfs" if self.mounted
                                     else "a 64 KiB file-size limit (RLIMIT_FSIZE)"))

    def tearDown(self):
        if self.mounted:
            subprocess.run(["umount", self.disk])
        shutil.rmtree(self.work, ignore_errors=True)

    def run_program(self, script, *options, state=None, full=False):
        """Runs `script` in the work folder with the state folder `state` (the tiny disk's by
        default), under the file-size limit when `full` and no tiny disk is mounted; its
        transcript."""
        with open(os.path.join(self.work, "run.script"), "w") as out:
            out.write(script)
        limit = full and not self.mounted
        result = subprocess.run([PROGRAM, *options, "run.script"], cwd=self.work,
                                env=environment(state or self.state), capture_output=True,
                                timeout=300, preexec_fn=limit_file_size if limit else None)
        self.assertEqual(result.returncode, 0, result.stdout.decode()[-2000:] +
                         result.stderr.decode())
        return result.stdout.decode()
