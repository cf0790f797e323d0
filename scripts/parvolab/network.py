"""The lab's network: namespaces on a bridge, taps, VDE switches and the wirefilters of faulty cables."""
import os
import subprocess
import time

from parvolab.processes import Process, run
from parvolab.settings import MULTICAST_GROUP, NAMESPACE_PREFIX, SUBNET, LabError


def in_namespace(host):
    return ["ip", "netns", "exec", host.namespace] if host and host.namespace else []


def make_namespaces(made, hosts, join, pairs):
    prefix = "%s%d-" % (NAMESPACE_PREFIX, os.getpid())
    wire = prefix + "wire"
    done = subprocess.run(["ip", "netns", "add", wire], capture_output=True, text=True)
    if done.returncode != 0:
        raise LabError("cannot make a network namespace (%s): run with --no-namespaces"
                       % (done.stderr.strip().splitlines() or ["ip netns add failed"])[0])
    made.add_namespace(wire)
    # The bridge, in a namespace of its own: the hosts' cables end there and
    # nowhere else.
    run(["ip", "-n", wire, "link", "add", "lab", "type", "bridge"], "the lab's bridge")
    run(["ip", "-n", wire, "link", "set", "lab", "up"], "the lab's bridge")
    for h in hosts:
        h.namespace = prefix + str(h.index + 1)
        run(["ip", "netns", "add", h.namespace], "host " + h.name)
        made.add_namespace(h.namespace)
        port = "host%d" % (h.index + 1)
        run(["ip", "-n", wire, "link", "add", port, "type", "veth", "peer", "name", "eth0",
             "netns", h.namespace], "host %s's cable" % h.name)
        run(["ip", "-n", wire, "link", "set", port, "master", "lab", "up"], "host " + h.name)
        ns = ["ip", "-n", h.namespace]
        run(ns + ["link", "set", "lo", "up"], "host " + h.name)
        run(ns + ["address", "add", "%s.%d.%d/16" % (SUBNET, (h.index + 1) // 256,
                                                     (h.index + 1) % 256), "dev", "eth0"],
            "host %s's address" % h.name)
        run(ns + ["link", "set", "eth0", "up"], "host " + h.name)
        # Multicast leaves by the cable to the bridge; there is no other route.
        run(ns + ["route", "add", "224.0.0.0/4", "dev", "eth0"], "host %s's multicast route" % h.name)
    if join == "tap":
        for p in pairs:
            make_pair_taps(wire, p)


def make_pair_taps(wire, pair):
    """A pair's own segment for tap devices: a bridge of its own beside the
    lab's (this kernel's bridges filter no VLANs), a cable to it from each of
    the pair's hosts, and there a host bridge with the station's tap."""
    segment = "pair%d" % pair.number
    run(["ip", "-n", wire, "link", "add", segment, "type", "bridge"], "pair %d" % pair.number)
    run(["ip", "-n", wire, "link", "set", segment, "up"], "pair %d" % pair.number)
    for s in (pair.initiator, pair.responder):
        h = s.host
        ns = ["ip", "-n", h.namespace]
        host_side = "seg%d" % pair.number
        bridge = "br%d" % pair.number
        if subprocess.run(ns + ["link", "show", bridge], capture_output=True).returncode != 0:
            port = "h%dp%d" % (h.index + 1, pair.number)
            run(["ip", "-n", wire, "link", "add", port, "type", "veth", "peer", "name", host_side,
                 "netns", h.namespace], "pair %d's cable" % pair.number)
            run(["ip", "-n", wire, "link", "set", port, "master", segment, "up"], "pair cable")
            run(ns + ["link", "add", bridge, "type", "bridge"], "host bridge")
            run(ns + ["link", "set", host_side, "master", bridge, "up"], "host bridge")
            run(ns + ["link", "set", bridge, "up"], "host bridge")
        tap = ("t" + s.label)[:15]
        run(ns + ["tuntap", "add", "dev", tap, "mode", "tap"], "tap " + tap)
        run(ns + ["link", "set", tap, "master", bridge, "up"], "tap " + tap)
        s.uplink = "tap://" + tap


def wait_for(path, what):
    for _ in range(250):
        if os.path.exists(path):
            return
        time.sleep(0.02)
    raise LabError("%s did not start" % what)


def vde_switch(made, host, folder, name):
    sock = os.path.join(folder, name)
    Process(made, name, in_namespace(host) + ["vde_switch", "--hub", "--sock", sock],
            folder, sock + ".log", keep_stdin=True)
    wait_for(os.path.join(sock, "ctl"), "vde_switch " + name)
    return sock


def wire_stations(made, folder, hosts, join, pairs, namespaces):
    """Gives every station's board its segment: its pair's own, through a
    wirefilter where its host's cable has faults."""
    for p in pairs:
        if not namespaces:
            shared = vde_switch(made, None, folder, "pair%d" % p.number)
            uplink = "vde://" + shared
        for s in (p.initiator, p.responder):
            if namespaces and join == "vxvde":
                s.uplink = "vxvde://%s/vni=%d/ttl=1/if=eth0" % (MULTICAST_GROUP, p.number)
            elif not namespaces:
                s.uplink = uplink
            if not s.host.faulty:
                s.segment = s.uplink
                continue
            near = vde_switch(made, s.host, folder, s.label + "-near")
            if namespaces:
                far = vde_switch(made, s.host, folder, s.label + "-far")
                Process(made, s.label + "-plug",
                        in_namespace(s.host) + ["vde_plug", "vde://" + far, s.uplink],
                        folder, os.path.join(folder, s.label + "-plug.log"), keep_stdin=True)
            else:
                far = shared
            c = s.host.cable
            argv = in_namespace(s.host) + ["wirefilter", "-v", near + ":" + far]
            if c.get("loss", 0):
                argv += ["-l", "%g" % c["loss"]]
            if c.get("delay_ms", 0) or c.get("jitter_ms", 0):
                argv += ["-d", "%g+%g" % (c.get("delay_ms", 0), c.get("jitter_ms", 0))]
            Process(made, s.label + "-filter", argv, folder,
                    os.path.join(folder, s.label + "-filter.log"), keep_stdin=True)
            s.segment = "vde://" + near
    time.sleep(0.3 if any(h.faulty for h in hosts) else 0)
