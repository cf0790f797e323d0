"""Hosts of the lab on other machines, reached over SSH.

A host that names `"ssh": "USER@ADDRESS"` runs its stations on that
machine: `ssh` in BatchMode (never a password prompt) with the user's own
configuration, one master connection per host that every later command of
the lab shares. Before anything starts, each such host is checked: it can
be reached, its parvolin is there and of this one's version, and the
join's interface has a route for multicast. Its stations live in a folder
of the lab's own there (`parvolab-remote-P-XXXXXXXX` under its `$TMPDIR`); each
station's screens, status and share of a core come back over its
connection when it ends, and the folder is removed, with whatever still
runs in it, when the lab ends or is interrupted.

Stations on other machines meet over VXVDE on the LAN (multicast UDP,
TTL 1). A pair with one station here and one there goes through a gateway
of this machine: the station's own segment here, joined by `vde_plug` to
the pair's VXVDE network on the LAN.

The remote folders are recorded in `remote-hosts.json` in the lab's folder
here: `--clean` reaches them from there when the runner was killed.
"""
import json
import os
import re
import secrets
import shlex
import subprocess
import threading
import time

from parvolab.network import vde_switch
from parvolab.processes import Process, run
from parvolab.settings import MULTICAST_GROUP, NAMESPACE_PREFIX, PROGRAM, SLACK, LabError

RECORD = "remote-hosts.json"
# A remote station outlives a runner that lost its connection by no more
# than this past its planned end.
REMOTE_SLACK = SLACK + 10.0
# The lab's own gateway to the LAN, on its bridge: no host has this address.
GATEWAY_ADDRESS = "10.77.255.254/16"


class Remote:
    """A host's machine: how ssh reaches it, and the lab's folder there."""

    def __init__(self, entry):
        self.target = entry["ssh"]
        self.port = entry.get("port")
        self.identity = entry.get("identity")
        self.bin = entry.get("bin")
        self.interface = entry.get("interface")
        self.config = None       # the ssh configuration file given to the runner, if any
        self.control = None      # the master connection's socket, here
        self.master = None
        self.binary = None       # parvolin there
        self.folder = None       # the lab's folder there

    def ssh(self):
        """ssh and the options this host is reached with, up to the
        destination; the user's own configuration applies to the rest."""
        argv = ["ssh", "-o", "BatchMode=yes"]
        if self.config:
            argv += ["-F", self.config]
        if self.port:
            argv += ["-p", str(self.port)]
        if self.identity:
            argv += ["-i", os.path.expanduser(self.identity)]
        return argv

    def command(self, script, *arguments):
        """The argv that runs the POSIX shell `script` there with
        `arguments`, over the master connection."""
        line = " ".join(["sh", "-c", shlex.quote(script), "parvolab"]
                        + [shlex.quote(str(a)) for a in arguments])
        return self.ssh() + ["-o", "ControlMaster=no", "-S", self.control, "--", self.target,
                             line]


def lan_segment(number, interface=None):
    """Pair `number`'s segment on the LAN: its own VXVDE network."""
    return "vxvde://%s/vni=%d/ttl=1%s" % (MULTICAST_GROUP, number,
                                          "/if=" + interface if interface else "")


def refuse_what_ssh_cannot_do(path, join, hosts):
    """What a description asks of a host over SSH that cannot be: one line."""
    for h in hosts:
        if h.remote is None:
            continue
        if join == "tap":
            raise LabError("%s: host %s is reached over SSH: its stations meet over vxvde, "
                           "not taps" % (path, h.name))
        if h.faulty:
            raise LabError("%s: host %s is reached over SSH: its cable is a real one, "
                           "it takes no faults" % (path, h.name))


# ------------------------------------------------------------- the record

def write_record(folder, hosts):
    """The remote hosts' folders, for `--clean`: written fresh and renamed
    into place, so a reader sees the old record or the new one."""
    entries = [{"name": h.name, "ssh": h.remote.ssh(), "target": h.remote.target,
                "folder": h.remote.folder} for h in hosts if h.remote and h.remote.folder]
    text = (json.dumps({"hosts": entries}, indent=1) + "\n").encode()
    dir_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        temporary = RECORD + ".new"
        try:
            os.unlink(temporary, dir_fd=dir_fd)
        except FileNotFoundError:
            pass
        fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW, 0o600,
                     dir_fd=dir_fd)
        with os.fdopen(fd, "wb") as f:
            f.write(text)
        os.rename(temporary, RECORD, src_dir_fd=dir_fd, dst_dir_fd=dir_fd)
    finally:
        os.close(dir_fd)


# -------------------------------------------------------------- the checks

CHECK = r"""
bin=$1 interface=$2 group=$3
if [ -n "$bin" ]; then program="$bin/parvolin"; else program=$(command -v parvolin) || program=; fi
if [ -z "$program" ] || [ ! -x "$program" ]; then
  echo "missing ${program:-parvolin on the PATH}"; exit 0
fi
echo "binary $program"
echo "version $("$program" --version 2>&1 | head -n 1)"
if ! command -v ip >/dev/null 2>&1; then
  echo "route unknown"
elif [ -n "$interface" ]; then
  echo "route $(ip -o link show dev "$interface" 2>&1 | head -n 1)"
else
  echo "route $(ip -o route get "$group" 2>&1 | head -n 1)"
fi
"""

MAKE_FOLDER = r"""mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXXXX" """


def multicast_route_problem(route, interface):
    """Why the join cannot leave by this route (`ip -o` route or link
    line), or None."""
    if route == "unknown":
        return None   # no ip there: VXVDE says so itself if it cannot
    if interface:
        flags = re.search(r"<([^>]*)>", route)
        flags = flags.group(1).split(",") if flags else []
        if "MULTICAST" not in flags or "UP" not in flags:
            return "has no interface %s up for multicast (%s)" % (interface, route.strip())
        return None
    if not re.search(r"\bdev \S+", route):
        return "has no route for multicast to %s (%s)" % (MULTICAST_GROUP, route.strip())
    return None


def last_line(text, otherwise):
    lines = [line for line in text.strip().splitlines() if line.strip()]
    return lines[-1].strip() if lines else otherwise


def open_master(made, folder, host):
    """The host's master connection, or why there is none."""
    r = host.remote
    r.control = os.path.join(folder, "ssh-%d" % (host.index + 1))
    argv = r.ssh()
    effective = subprocess.run(argv + ["-G", r.target], capture_output=True, text=True)
    if effective.returncode != 0:
        return last_line(effective.stderr, "ssh cannot read its configuration")
    if re.search(r"^connecttimeout none$", effective.stdout, re.M):
        # A machine that is down would hold the lab for minutes of TCP.
        argv += ["-o", "ConnectTimeout=10"]
    log = r.control + ".log"
    r.master = Process(made, "ssh-%d" % (host.index + 1),
                       argv + ["-M", "-N", "-o", "ControlMaster=yes", "-o", "ControlPersist=no",
                               "-S", r.control, "--", r.target], folder, log)
    while not r.master.done.is_set():
        check = subprocess.run(r.ssh() + ["-S", r.control, "-O", "check", "--", r.target],
                               capture_output=True)
        if check.returncode == 0:
            return None
        r.master.wait_until(time.monotonic() + 0.1)
    with open(log, encoding="utf-8", errors="replace") as f:
        return "cannot be reached: " + last_line(f.read(), "ssh ended with status %s"
                                                 % r.master.status)


def check_host(made, folder, host, version):
    """Why the host cannot take part, or None; its folder is made when it
    can."""
    r = host.remote
    why = open_master(made, folder, host)
    if why:
        return why
    done = subprocess.run(r.command(CHECK, r.bin or "", r.interface or "", MULTICAST_GROUP),
                          capture_output=True, text=True)
    if done.returncode != 0:
        return "cannot be asked: " + last_line(done.stderr, "status %d" % done.returncode)
    said = dict(line.split(" ", 1) for line in done.stdout.splitlines() if " " in line)
    if "missing" in said:
        return "has no parvolin (%s): install it or give its \"bin\" folder" % said["missing"]
    r.binary = said.get("binary")
    theirs = said.get("version", "").strip()
    if theirs != version:
        return "runs %s (%s), this lab %s" % (theirs or "no version", r.binary, version)
    why = multicast_route_problem(said.get("route", ""), r.interface)
    if why:
        return why
    # Not the runner's own prefix: `--clean` there leaves a lab of this
    # machine alone while it runs.
    done = subprocess.run(r.command(MAKE_FOLDER, "%sremote-%d" % (NAMESPACE_PREFIX, os.getpid())),
                          capture_output=True, text=True)
    if done.returncode != 0 or not done.stdout.strip().startswith("/"):
        return "cannot make the lab's folder: " + last_line(done.stderr, "mktemp failed")
    r.folder = done.stdout.strip()
    return None


def check_remote_hosts(made, folder, hosts, binary, config):
    """Checks every host reached over SSH, all at once; one line for each
    that cannot take part. The remote folders made meanwhile are recorded,
    and removed when the lab is taken down."""
    remote = [h for h in hosts if h.remote]
    if not remote:
        return
    for h in remote:
        h.remote.config = config
    made.before_undo.append(lambda: take_down(remote))
    mine = subprocess.run([binary, "--version"], capture_output=True, text=True)
    version = (mine.stdout.strip().splitlines() or [""])[0]
    problems = {}
    lock = threading.Lock()

    def one(host):
        try:
            why = check_host(made, folder, host, version)
        except (OSError, subprocess.SubprocessError) as e:
            why = "cannot be checked: %s" % e
        with lock:
            if why:
                problems[host.index] = why
            write_record(folder, hosts)

    threads = [threading.Thread(target=one, args=(h,), daemon=True) for h in remote]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.1)   # SIGINT is taken between waits
    if problems:
        raise LabError(("\n%s: " % PROGRAM).join(
            "host %s (%s) %s" % (h.name, h.remote.target, problems[h.index])
            for h in remote if h.index in problems))


def check_this_machine(pairs):
    """A gateway to the LAN needs this machine's own multicast route."""
    if not any(needs_gateway(p) for p in pairs):
        return
    done = subprocess.run(["ip", "-o", "route", "get", MULTICAST_GROUP], capture_output=True,
                          text=True)
    why = multicast_route_problem(done.stdout if done.returncode == 0 else done.stderr, None)
    if why:
        raise LabError("this machine %s: its pairs with a station over SSH need one" % why)


# --------------------------------------------------------------- the wires

def needs_gateway(pair):
    remote = [s.host.remote is not None for s in (pair.initiator, pair.responder)]
    return any(remote) and not all(remote)


def make_gateway_namespace(made):
    """A namespace on the lab's bridge whose vde_plugs carry the frames of
    the pairs with a station on another machine between the bridge and this
    machine's own network."""
    prefix = "%s%d-" % (NAMESPACE_PREFIX, os.getpid())
    wire, gateway = prefix + "wire", prefix + "gateway"
    run(["ip", "netns", "add", gateway], "the lab's gateway")
    # Through the runner's own bookkeeping where it has one (it names the
    # namespaces it made for `--clean`), else into the list undone at the end.
    getattr(made, "add_namespace", made.namespaces.append)(gateway)
    run(["ip", "-n", wire, "link", "add", "gateway", "type", "veth", "peer", "name", "eth0",
         "netns", gateway], "the lab's gateway")
    run(["ip", "-n", wire, "link", "set", "gateway", "master", "lab", "up"], "the lab's gateway")
    ns = ["ip", "-n", gateway]
    run(ns + ["link", "set", "lo", "up"], "the lab's gateway")
    run(ns + ["address", "add", GATEWAY_ADDRESS, "dev", "eth0"], "the lab's gateway")
    run(ns + ["link", "set", "eth0", "up"], "the lab's gateway")
    run(ns + ["route", "add", "224.0.0.0/4", "dev", "eth0"], "the lab's gateway")
    return gateway


def wire_remote_stations(made, folder, pairs, namespaces):
    """Every station on another machine gets its pair's segment on the LAN;
    a pair with its other station here gets a gateway to it."""
    gateway = None
    for p in pairs:
        for s in (p.initiator, p.responder):
            if s.host.remote:
                s.segment = lan_segment(p.number, s.host.remote.interface)
        if not needs_gateway(p):
            continue
        log = os.path.join(folder, "gateway%d.log" % p.number)
        if namespaces:
            # The pair's segment on the bridge, to a hub here, to the LAN.
            gateway = gateway or make_gateway_namespace(made)
            hub = vde_switch(made, None, folder, "gateway%d" % p.number)
            Process(made, "gateway%d-lab" % p.number,
                    ["ip", "netns", "exec", gateway, "vde_plug", "vde://" + hub,
                     "vxvde://%s/vni=%d/ttl=1/if=eth0" % (MULTICAST_GROUP, p.number)],
                    folder, log + ".lab", keep_stdin=True)
        else:
            hub = os.path.join(folder, "pair%d" % p.number)   # the pair's own switch
        Process(made, "gateway%d" % p.number, ["vde_plug", "vde://" + hub, lan_segment(p.number)],
                folder, log, keep_stdin=True)
    if any(needs_gateway(p) for p in pairs):
        time.sleep(0.3)


# ------------------------------------------------------------ the stations

STATION = r"""
home=$1 program=$2 machine=$3 keys=$4 limit=$5 mark=$6
mkdir "$home" && cd "$home" || exit 125
printf '%s\n' "$machine" > machine.json
printf '%s\n' "$keys" > keys
start=$(date +%s.%N)
PARVO_MACHINE=machine.json PARVO_STATE="$home/state" PARVO_KEYS=keys PARVO_SCREEN=screens \
  timeout -s KILL "$limit" "$program" X >&2
status=$?
end=$(date +%s.%N)
echo "$mark" >&2
echo "status $status" >&2
echo "elapsed $start $end" >&2
times >&2
echo "$mark" >&2
cat screens >&2 2>/dev/null
exit 0
"""

TIMES = re.compile(r"(\d+)m([\d.]+)s")


class RemoteStation(Process):
    """A station on another machine, through its ssh: what the station
    wrote goes to its `output` here, its screens to `screens`, and its
    status and share of a core are the remote station's, not ssh's."""

    def __init__(self, made, station, argv, home, mark):
        self.home = home
        self.mark = mark
        super().__init__(made, station.label, argv, home, os.path.join(home, "remote"))

    def _reap(self):
        _, status, _ = os.wait4(self.popen.pid, 0)
        self.elapsed = time.monotonic() - self.started
        self.popen.returncode = os.waitstatus_to_exitcode(status)
        self.status = self.popen.returncode
        try:
            self._take_report()
        except (OSError, ValueError):
            pass
        self.done.set()

    def _take_report(self):
        with open(os.path.join(self.home, "remote"), encoding="utf-8", errors="replace") as f:
            text = f.read()
        parts = text.split(self.mark + "\n")
        with open(os.path.join(self.home, "output"), "w", encoding="utf-8") as f:
            f.write(parts[0])
        if len(parts) != 3:
            # The connection ended before the station did: ssh's last words
            # are the station's.
            if self.status == 0:
                self.status = 255
            return
        said = dict(line.split(" ", 1) for line in parts[1].splitlines() if " " in line
                    and line.split(" ", 1)[0] in ("status", "elapsed"))
        self.status = int(said["status"])
        start, end = (float(x) for x in said["elapsed"].split())
        self.elapsed = end - start
        times = TIMES.findall(parts[1])
        if len(times) >= 4:   # the shell's own, then its children's
            self.cpu_seconds = sum(int(m) * 60 + float(s) for m, s in times[2:4])
        with open(os.path.join(self.home, "screens"), "w", encoding="utf-8") as f:
            f.write(parts[2])


def start_remote_station(made, station, home):
    """Starts `station` on its host's machine from the files in `home`."""
    r = station.host.remote
    with open(os.path.join(home, "machine.json"), encoding="utf-8") as f:
        machine = f.read().strip()
    with open(os.path.join(home, "keys"), encoding="utf-8") as f:
        keys = f.read().strip()
    # Its key script's waits are its planned run.
    limit = sum(float(w) for w in re.findall(r"wait:([\d.]+)", keys)) + REMOTE_SLACK
    mark = "parvolab-report-" + secrets.token_hex(8)
    argv = r.command(STATION, "%s/%s" % (r.folder, station.label), r.binary, machine,
                     keys, "%d" % limit, mark)
    return RemoteStation(made, station, argv, home, mark)


# ------------------------------------------------------------ the take-down

TAKE_DOWN = r"""
folder=$1
case $folder in */parvolab-*) ;; *) exit 1 ;; esac
cd / || exit 1
inside() {
  for p in /proc/[0-9]*; do
    c=$(readlink "$p/cwd" 2>/dev/null) || continue
    case $c in "$folder"|"$folder"/*) echo "${p#/proc/}" ;; esac
  done
}
list=$(inside)
[ -z "$list" ] || kill -TERM $list 2>/dev/null
n=0
while [ -n "$(inside)" ] && [ $n -lt 30 ]; do sleep 0.1; n=$((n + 1)); done
list=$(inside)
[ -z "$list" ] || kill -KILL $list 2>/dev/null
rm -rf -- "$folder"
"""


def take_down(hosts):
    """Ends whatever still runs in the lab's folder on each host (SIGTERM,
    then SIGKILL after 3 s) and removes the folder, over the master
    connection while it lasts."""
    def one(host):
        r = host.remote
        if not r.folder:
            return
        argv = r.command(TAKE_DOWN, r.folder)
        if r.master is None or r.master.done.is_set():
            argv = r.ssh() + ["--", r.target, argv[-1]]
        try:
            subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=20)
        except subprocess.TimeoutExpired:
            return
        r.folder = None

    threads = [threading.Thread(target=one, args=(h,), daemon=True) for h in hosts]
    for t in threads:
        t.start()
    for t in threads:
        t.join(25)


def clean_remote_leftovers(folder, say=print):
    """What a killed runner left on its remote hosts, from its record in
    its folder here; False when a host could not be reached, so that the
    record is kept for the next `--clean`."""
    try:
        with open(os.path.join(folder, RECORD), encoding="utf-8") as f:
            entries = json.load(f)["hosts"]
    except (OSError, ValueError, KeyError):
        return True
    cleaned = True
    for e in entries:
        line = " ".join(["sh", "-c", shlex.quote(TAKE_DOWN), "parvolab", shlex.quote(e["folder"])])
        try:
            done = subprocess.run(e["ssh"] + ["--", e["target"], line], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=30)
            why = None if done.returncode == 0 else last_line(done.stderr, "ssh failed")
        except subprocess.TimeoutExpired:
            why = "no answer in 30 s"
        if why is None:
            say("removed %s on %s" % (e["folder"], e["target"]))
        else:
            say("could not remove %s on %s: %s" % (e["folder"], e["target"], why))
            cleaned = False
    return cleaned
