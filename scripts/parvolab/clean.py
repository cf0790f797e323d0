"""The runner's marker, and removing what lab runners that were killed
outright left behind: only what a lab made, known by the marker in its
folder, never by a name alone."""
import json
import os
import shutil
import signal
import stat
import subprocess
import tempfile

from parvolab.settings import NAMESPACE_PREFIX
from parvolab.ssh_hosts import clean_remote_leftovers

# In every lab's folder: the runner's process ID and start time (so a
# process ID used again by another program does not pass for the runner),
# and the namespaces it made (their links and devices live in them).
MARKER = ".parvolab-runner.json"


def start_time(pid):
    """The process's start time in clock ticks since boot, or None when no
    such process runs."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii", errors="replace") as f:
            fields = f.read()
    except OSError:
        return None
    # The command name (field 2) is in parentheses and may hold anything.
    return int(fields[fields.rindex(")") + 2:].split()[19])


def write_marker(made):
    """(Re)writes the marker in the lab's folder: made afresh and renamed
    into place, so a reader never sees half of it."""
    pid = os.getpid()
    marker = {"runner": pid, "started": start_time(pid), "namespaces": list(made.namespaces)}
    fresh = os.path.join(made.folder, MARKER + ".new")
    try:
        os.unlink(fresh)
    except FileNotFoundError:
        pass
    fd = os.open(fresh, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600)
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump(marker, f)
    os.rename(fresh, os.path.join(made.folder, MARKER))


def read_marker(folder):
    """The marker of a lab's folder, or None and why it is not taken as one
    (not this user's, a link, no marker, not the marker the runner
    writes)."""
    try:
        info = os.lstat(folder)
    except OSError:
        return None, "it is gone"
    if stat.S_ISLNK(info.st_mode) or not stat.S_ISDIR(info.st_mode):
        return None, "not a folder"
    if info.st_uid != os.geteuid():
        return None, "another user's (uid %d)" % info.st_uid
    try:
        fd = os.open(os.path.join(folder, MARKER), os.O_RDONLY | os.O_NOFOLLOW | os.O_NONBLOCK)
    except OSError:
        return None, "not a lab's folder (no runner's marker in it)"
    try:
        marker = None
        if stat.S_ISREG(os.fstat(fd).st_mode):
            marker = json.loads(os.read(fd, 1 << 16).decode("utf-8"))
    except (OSError, ValueError):
        marker = None
    finally:
        os.close(fd)
    if (not isinstance(marker, dict) or not isinstance(marker.get("runner"), int)
            or not isinstance(marker.get("started"), int)
            or not isinstance(marker.get("namespaces"), list)):
        return None, "its marker is not a lab runner's"
    return marker, None


def runner_gone(marker):
    """Whether the runner that wrote the marker has ended (its process ID
    free, or taken by a process started at another time)."""
    return start_time(marker["runner"]) != marker["started"]


def kill_all(pids):
    for pid in pids:
        try:
            os.kill(int(pid), signal.SIGKILL)
        except (ProcessLookupError, ValueError):
            pass


def within(path, folder):
    return path == folder or path.startswith(folder + os.sep)


def processes_in(folder):
    """Processes working in the lab's folder or given a file in it (its
    stations, switches and filters): the folder itself or what is inside,
    never a folder whose name merely begins the same."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            cwd = os.readlink("/proc/%s/cwd" % pid)
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                words = f.read().decode(errors="replace").split("\0")
        except OSError:
            continue
        if within(cwd, folder) or any(within(w, folder) for w in words):
            found.append(pid)
    return found


def namespaces_now():
    listed = subprocess.run(["ip", "netns", "list"], capture_output=True, text=True).stdout
    return {line.split()[0] for line in listed.splitlines() if line.split()}


def clean_namespaces(marker, existing, said):
    prefix = "%s%d-" % (NAMESPACE_PREFIX, marker["runner"])
    for name in marker["namespaces"]:
        # Only names of the runner's own making, as it names them.
        if not isinstance(name, str) or not name.startswith(prefix) or name not in existing:
            continue
        kill_all(subprocess.run(["ip", "netns", "pids", name], capture_output=True,
                                text=True).stdout.split())
        subprocess.run(["ip", "netns", "delete", name], capture_output=True)
        if name in namespaces_now():
            said.append("left namespace %s: it could not be deleted" % name)
        else:
            said.append("removed namespace " + name)


def clean_leftovers():
    """What lab runners that no longer run left (killed outright, with no
    chance to clean up): their namespaces and the processes in them, their
    folders and the processes working there, as each runner's marker names
    them, and their folders on the hosts they reached over SSH. A running lab's are its own; a folder without a runner's marker
    (a user's, of a similar name) is left alone and said to be."""
    said = []
    try:
        existing = namespaces_now()
    except OSError:
        existing = set()
    folders = tempfile.gettempdir()
    for name in sorted(os.listdir(folders)):
        if not name.startswith(NAMESPACE_PREFIX):
            continue
        folder = os.path.join(folders, name)
        marker, why = read_marker(folder)
        if marker is None:
            said.append("left %s: %s" % (folder, why))
            continue
        if not runner_gone(marker):
            said.append("left folder %s: its runner (process %d) still runs"
                        % (folder, marker["runner"]))
            continue
        clean_namespaces(marker, existing, said)
        kill_all(processes_in(folder))
        if not clean_remote_leftovers(folder, said.append):
            said.append("kept folder %s: its record names hosts still to clean" % folder)
            continue
        problems = []
        shutil.rmtree(folder, onerror=lambda function, path, info: problems.append(path))
        if os.path.lexists(folder):
            said.append("left folder %s: %d entries could not be removed" % (folder, len(problems)))
        else:
            said.append("removed folder " + folder)
    for line in said:
        print(line)
