"""What the lab made and undoes: its processes, namespaces and folder."""
import os
import shutil
import signal
import subprocess
import threading
import time

from parvolab.settings import LabError
from parvolab.slices import preexec_short_slices


class Made:
    """Everything the lab made, undone in reverse order, once."""

    def __init__(self):
        self.processes = []    # Process
        self.namespaces = []
        self.folder = None
        self.keep = False
        # What must be undone while the processes still run (the remote
        # hosts' folders, over their ssh connections).
        self.before_undo = []

    def add_namespace(self, name):
        """A namespace made: undone at the end, and named in the folder's
        marker for `--clean` should the runner be killed outright."""
        self.namespaces.append(name)
        if self.folder:
            from parvolab.clean import write_marker
            write_marker(self)

    def undo(self):
        for step in self.before_undo:
            step()
        self.before_undo = []
        for p in reversed(self.processes):
            p.stop(signal.SIGTERM)
        deadline = time.monotonic() + 3
        for p in reversed(self.processes):
            p.wait_until(deadline)
        for p in reversed(self.processes):
            p.stop(signal.SIGKILL)
            p.wait_until(time.monotonic() + 2)
        self.processes = []
        for ns in reversed(self.namespaces):
            subprocess.run(["ip", "netns", "delete", ns], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        self.namespaces = []
        if self.folder and not self.keep:
            shutil.rmtree(self.folder, ignore_errors=True)
        elif self.folder:
            # Kept for the user: no more a leftover for `--clean` to remove.
            from parvolab.clean import MARKER
            try:
                os.unlink(os.path.join(self.folder, MARKER))
            except OSError:
                pass
        self.folder = None


class Process:
    """A process of the lab in a session of its own: its own group, reaped
    by a thread of its own, its resource use kept. A process that carries
    stations' frames (a hub, a plug, a filter) runs with the short scheduler
    slices the stations ask for themselves (parvolab/slices.py)."""

    def __init__(self, made, name, argv, cwd, log, env=None, keep_stdin=False,
                 short_slices=False):
        self.name = name
        self.done = threading.Event()
        self.status = None
        self.cpu_seconds = 0.0
        self.started = time.monotonic()
        self.elapsed = 0.0
        with open(log, "wb") as out:
            self.popen = subprocess.Popen(
                argv, cwd=cwd, env=env, stdout=out, stderr=out,
                stdin=subprocess.PIPE if keep_stdin else subprocess.DEVNULL,
                start_new_session=True,
                preexec_fn=preexec_short_slices if short_slices else None)
        made.processes.append(self)
        threading.Thread(target=self._reap, daemon=True).start()

    def _reap(self):
        _, status, usage = os.wait4(self.popen.pid, 0)
        self.elapsed = time.monotonic() - self.started
        self.cpu_seconds = usage.ru_utime + usage.ru_stime
        self.status = os.waitstatus_to_exitcode(status)
        self.popen.returncode = self.status
        self.done.set()

    def stop(self, sig):
        # Only while it is ours: once reaped its process ID may be another's.
        if not self.done.is_set():
            try:
                os.killpg(self.popen.pid, sig)
            except ProcessLookupError:
                pass

    def wait_until(self, deadline):
        return self.done.wait(max(0.0, deadline - time.monotonic()))

    @property
    def cpu_share(self):
        return self.cpu_seconds / self.elapsed if self.elapsed > 0 else 0.0


def run(argv, what):
    done = subprocess.run(argv, capture_output=True, text=True)
    if done.returncode != 0:
        raise LabError("%s: %s" % (what, (done.stderr.strip().splitlines() or ["failed"])[0]))
