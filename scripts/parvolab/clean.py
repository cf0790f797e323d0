"""Removing what lab runners that were killed outright left behind."""
import os
import re
import shutil
import signal
import subprocess
import tempfile

from parvolab.settings import NAMESPACE_PREFIX
from parvolab.ssh_hosts import clean_remote_leftovers


def gone(pid):
    return not os.path.exists("/proc/%s" % pid)


def kill_all(pids):
    for pid in pids:
        try:
            os.kill(int(pid), signal.SIGKILL)
        except (ProcessLookupError, ValueError):
            pass


def processes_in(folder):
    """Processes working in `folder` or naming it (its stations, switches
    and filters)."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            cwd = os.readlink("/proc/%s/cwd" % pid)
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                command = f.read().decode(errors="replace")
        except OSError:
            continue
        if cwd.startswith(folder) or folder in command:
            found.append(pid)
    return found


def clean_leftovers():
    """What lab runners that no longer run left (killed outright, with no
    chance to clean up): their namespaces and the processes in them, their
    folders and the processes working there, and their folders on the hosts
    they reached over SSH. A running lab's are its own."""
    listed = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    for line in listed.splitlines():
        name = line.split()[0] if line.split() else ""
        m = re.match(re.escape(NAMESPACE_PREFIX) + r"(\d+)-", name)
        if m and gone(m.group(1)):
            kill_all(subprocess.run(["ip", "netns", "pids", name], capture_output=True,
                                    text=True).stdout.split())
            subprocess.run(["ip", "netns", "delete", name])
            print("removed namespace " + name)
    folders = tempfile.gettempdir()
    for name in sorted(os.listdir(folders)):
        m = re.match(re.escape(NAMESPACE_PREFIX) + r"(\d+)-", name)
        if m and gone(m.group(1)):
            folder = os.path.join(folders, name)
            kill_all(processes_in(folder))
            if not clean_remote_leftovers(folder):
                print("kept folder %s: its record names hosts still to clean" % folder)
                continue
            shutil.rmtree(folder, ignore_errors=True)
            print("removed folder " + folder)
