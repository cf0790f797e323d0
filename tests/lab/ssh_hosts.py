"""Machines reachable over SSH, made of network namespaces of this machine.

A `SshHosts` is a small LAN of its own: a bridge in a namespace of its own,
a namespace for the machine the lab runner runs on (`runner`, 10.78.0.1)
and one namespace per host (10.78.0.2 and on), each running its own sshd
that listens only on its host's address. The runner is started inside its
namespace (`in_runner`), so every frame and every SSH connection stays on
this LAN: none of these namespaces has a route beyond it, and nothing of
this machine's own network or ssh set-up is touched.

The keys, the sshd configurations, the known hosts and the client's ssh
configuration are made for the occasion in a scratch folder (mode 0700);
`close` stops the sshds it started, deletes the namespaces and removes the
folder.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "support"))
import test_groups  # noqa: E402

SUBNET = "10.78.0"
RUNNER_ADDRESS = SUBNET + ".1"
SSHD = "/usr/sbin/sshd"
# sshd's privilege separation folder, fixed when it was built; made when
# this machine has none (as Debian's own sshd service makes it), and left:
# another run of these tests may be using it.
PRIVSEP_FOLDER = "/run/sshd"


def run(argv):
    done = subprocess.run(argv, capture_output=True, text=True)
    if done.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(argv), done.stderr.strip()))
    return done.stdout


def why_not():
    """Why no SSH host can be made here, or None."""
    if os.geteuid() != 0:
        return "network namespaces and sshd need root"
    for tool in (SSHD, shutil.which("ssh"), shutil.which("ssh-keygen")):
        if not tool or not os.access(tool, os.X_OK):
            return "openssh-server and openssh-client are not installed (scripts/setup installs them)"
    probe = "parvossh-probe-%d" % os.getpid()
    done = subprocess.run(["ip", "netns", "add", probe], capture_output=True, text=True)
    if done.returncode != 0:
        return "no network namespace can be made here: " + done.stderr.strip()
    subprocess.run(["ip", "netns", "delete", probe])
    return None


class SshHost:
    def __init__(self, index, namespace, folder):
        self.index = index
        self.namespace = namespace
        self.address = "%s.%d" % (SUBNET, index + 2)
        self.folder = folder
        # The machine's own $TMPDIR, as its sessions see it: where the lab
        # makes its folder there.
        self.tmp = os.path.join(folder, "tmp")
        self.sshd = None

    @property
    def target(self):
        return "root@" + self.address


class SshHosts:
    def __init__(self, count, path=None):
        """`count` hosts; `path`, when given, is the PATH their sshd gives a
        session (else sshd's own)."""
        self.prefix = "parvossh-%d-" % os.getpid()
        self.namespaces = []
        self.hosts = []
        # Its sockets (ssh's master connections) lie in it, and user nobody
        # must reach it: not under TMPDIR, which may be long, or lie in a
        # checkout only its owner may enter.
        self.scratch = tempfile.mkdtemp(prefix="parvossh-", dir=test_groups.short_folder())
        try:
            self._make(count, path)
        except BaseException:
            self.close()
            raise

    def _namespace(self, name):
        ns = self.prefix + name
        run(["ip", "netns", "add", ns])
        self.namespaces.append(ns)
        run(["ip", "-n", ns, "link", "set", "lo", "up"])
        return ns

    def _cable(self, lan, ns, port, address):
        run(["ip", "-n", lan, "link", "add", port, "type", "veth", "peer", "name", "eth0",
             "netns", ns])
        run(["ip", "-n", lan, "link", "set", port, "master", "lan", "up"])
        run(["ip", "-n", ns, "address", "add", address + "/24", "dev", "eth0"])
        run(["ip", "-n", ns, "link", "set", "eth0", "up"])
        # Multicast (VXVDE) leaves by the LAN; there is no other route.
        run(["ip", "-n", ns, "route", "add", "224.0.0.0/4", "dev", "eth0"])

    def _make(self, count, path):
        lan = self._namespace("lan")
        run(["ip", "-n", lan, "link", "add", "lan", "type", "bridge"])
        run(["ip", "-n", lan, "link", "set", "lan", "up"])
        self.runner = self._namespace("runner")
        self._cable(lan, self.runner, "runner", RUNNER_ADDRESS)
        os.makedirs(PRIVSEP_FOLDER, 0o755, exist_ok=True)
        self.client_key = os.path.join(self.scratch, "client_key")
        run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", "lab test", "-f",
             self.client_key])
        shutil.copy(self.client_key + ".pub", os.path.join(self.scratch, "authorized_keys"))
        known = []
        for i in range(count):
            folder = os.path.join(self.scratch, "host%d" % (i + 2))
            os.mkdir(folder, 0o700)
            host = SshHost(i, self._namespace("host%d" % (i + 2)), folder)
            os.mkdir(host.tmp, 0o700)
            self._cable(lan, host.namespace, "host%d" % (i + 2), host.address)
            key = os.path.join(folder, "host_key")
            run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-C", host.address, "-f", key])
            with open(key + ".pub", encoding="utf-8") as f:
                known.append("%s %s" % (host.address, " ".join(f.read().split()[:2])))
            with open(os.path.join(folder, "sshd_config"), "w", encoding="utf-8") as f:
                f.write("\n".join([
                    "ListenAddress " + host.address,
                    "HostKey " + key,
                    "AuthorizedKeysFile " + os.path.join(self.scratch, "authorized_keys"),
                    "PidFile " + os.path.join(folder, "sshd.pid"),
                    # The scratch folder is under /tmp, which anyone may write:
                    # sshd would refuse root's key there.
                    "StrictModes no",
                    "PermitRootLogin prohibit-password",
                    "PasswordAuthentication no",
                    "KbdInteractiveAuthentication no",
                    "UsePAM no",
                    "PrintMotd no",
                    "SetEnv TMPDIR=%s%s" % (host.tmp, " PATH=" + path if path else ""),
                ]) + "\n")
            self.hosts.append(host)
        self.known_hosts = os.path.join(self.scratch, "known_hosts")
        with open(self.known_hosts, "w", encoding="utf-8") as f:
            f.write("\n".join(known) + "\n")
        # The client's configuration, for the runner's --ssh-config: what a
        # user's own ~/.ssh/config would say for these machines.
        self.ssh_config = os.path.join(self.scratch, "ssh_config")
        with open(self.ssh_config, "w", encoding="utf-8") as f:
            f.write("\n".join([
                "Host %s.*" % SUBNET,
                "  IdentityFile " + self.client_key,
                "  IdentitiesOnly yes",
                "  UserKnownHostsFile " + self.known_hosts,
                "  GlobalKnownHostsFile /dev/null",
                "  StrictHostKeyChecking yes",
                "  ConnectTimeout 5",
            ]) + "\n")
        for host in self.hosts:
            self.start(host)

    def start(self, host):
        """Starts the host's sshd and waits until it listens."""
        log = open(os.path.join(host.folder, "sshd.log"), "ab")
        host.sshd = subprocess.Popen(
            ["ip", "netns", "exec", host.namespace, SSHD, "-D", "-e", "-f",
             os.path.join(host.folder, "sshd_config")],
            stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
        log.close()
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.ssh(host, "true").returncode == 0:
                return
            if host.sshd.poll() is not None:
                break
            time.sleep(0.1)
        with open(os.path.join(host.folder, "sshd.log"), encoding="utf-8", errors="replace") as f:
            raise RuntimeError("sshd of %s did not start: %s" % (host.address, f.read().strip()))

    def stop(self, host):
        """Stops the host's sshd (and the sessions it runs)."""
        if host.sshd is None:
            return
        try:
            os.killpg(host.sshd.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        try:
            host.sshd.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(host.sshd.pid, signal.SIGKILL)
            host.sshd.wait()
        host.sshd = None

    def share_with(self, uid):
        """Lets user `uid` reach the hosts as the tests do: the client's
        key becomes that user's (ssh takes no key others may read), the
        configuration and the known hosts stay root's and readable."""
        os.chmod(self.scratch, 0o755)
        os.chown(self.client_key, uid, -1)
        for f in (self.ssh_config, self.known_hosts):
            os.chmod(f, 0o644)

    def in_runner(self, argv):
        """`argv` as run on the lab runner's machine."""
        return ["ip", "netns", "exec", self.runner] + list(argv)

    def ssh(self, host, command):
        """`command` on `host`, over SSH from the runner's machine."""
        return subprocess.run(self.in_runner(["ssh", "-F", self.ssh_config, "-o", "BatchMode=yes",
                                              host.target, command]),
                              capture_output=True, text=True)

    def processes(self, host):
        """What runs on the host besides its sshd: (pid, command line)."""
        found = []
        pids = subprocess.run(["ip", "netns", "pids", host.namespace], capture_output=True,
                              text=True).stdout.split()
        for pid in pids:
            if host.sshd is not None and int(pid) == host.sshd.pid:
                continue
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    found.append((int(pid), f.read().replace(b"\0", b" ").decode(errors="replace")))
            except OSError:
                pass
        return found

    def in_host(self, host, argv):
        """`argv` run in the host's namespace directly, without SSH."""
        return subprocess.run(["ip", "netns", "exec", host.namespace] + list(argv),
                              capture_output=True, text=True)

    def close(self):
        for host in self.hosts:
            self.stop(host)
        for ns in reversed(self.namespaces):
            # A session sshd left (a station it started) goes with its host.
            pids = subprocess.run(["ip", "netns", "pids", ns], capture_output=True,
                                  text=True).stdout.split()
            for pid in pids:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except (ProcessLookupError, ValueError):
                    pass
            subprocess.run(["ip", "netns", "delete", ns], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        self.namespaces = []
        shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
