"""Short scheduler slices for the processes that carry stations' frames.

A station on a live wire asks the kernel for slices of a tenth of a
millisecond (host/time/short_slices.cpp), so that a busy host lets it in
soon after each wake-up. A VDE switch, hub or wirefilter between two
stations is a process too: held off the processor for tens of milliseconds
it stalls the frames of both, and then delivers its backlog at once. So the
lab (and scripts/short-slices, for the docs' commands) gives them the same
request. Best effort: a kernel without it, or another policy, leaves the
process as it was. The request is inherited over fork and exec.
"""
import ctypes
import platform
import struct

SLICE_NS = 100 * 1000  # the shortest the kernel grants
SCHED_OTHER, SCHED_BATCH = 0, 3
# The kernel's struct sched_attr (sched_setattr(2)).
SCHED_ATTR = struct.Struct("IIqiIQQQII")
SYSCALLS = {"x86_64": (314, 315), "aarch64": (274, 275)}  # setattr, getattr


def ask_for_short_slices(pid=0):
    """Asks for short slices for `pid` (0: this process); True if granted."""
    numbers = SYSCALLS.get(platform.machine())
    if numbers is None:
        return False
    try:
        libc = ctypes.CDLL(None, use_errno=True)
    except OSError:
        return False
    setattr_nr, getattr_nr = numbers
    buf = ctypes.create_string_buffer(SCHED_ATTR.size)
    if libc.syscall(getattr_nr, pid, buf, SCHED_ATTR.size, 0) != 0:
        return False
    fields = list(SCHED_ATTR.unpack(buf.raw))
    if fields[1] not in (SCHED_OTHER, SCHED_BATCH):
        return False
    fields[0] = SCHED_ATTR.size
    fields[2] = 0          # flags
    fields[5] = SLICE_NS   # runtime: the slice asked for
    new = ctypes.create_string_buffer(SCHED_ATTR.pack(*fields), SCHED_ATTR.size)
    return libc.syscall(setattr_nr, pid, new, 0) == 0


def slice_of(pid):
    """The slice the kernel gives `pid` now (ns), from /proc; None if unknown."""
    try:
        with open("/proc/%d/sched" % pid, encoding="utf-8") as f:
            for line in f:
                if line.startswith("se.slice"):
                    return int(line.split(":")[1])
    except (OSError, ValueError):
        pass
    return None


def preexec_short_slices():
    """For subprocess.Popen(preexec_fn=...): the child asks before its exec."""
    # A refused request leaves the child as it was; there is no one to tell.
    ask_for_short_slices()
