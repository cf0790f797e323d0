"""What every part of the lab shares: its names, its timings, the limits it judges by."""
import os
import re


# The source tree: this package is in its scripts/ folder.
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCHEMA = os.path.join(ROOT, "docs", "lab.schema.json")
PROGRAM = "lab"

# Every name the lab gives a namespace or its folder starts so, then the
# runner's process ID: `--clean` knows a leftover of a runner that was
# killed outright.
NAMESPACE_PREFIX = "parvolab-"
# The lab's own subnet on its own bridge: no namespace of the lab has any
# other interface or any route beyond it.
SUBNET = "10.77"
MULTICAST_GROUP = "239.77.0.1"   # administratively scoped, TTL 1

TO_ON_NETWORK_MENU = "Down Down Enter Down Down Enter"
RESPONDERS_AHEAD = 1.0     # seconds the Responders are up before any Initiator
SETTLE = 2.0               # seconds from Enter to the first count
LINGER = 3.0               # seconds a Responder waits past its Initiator's end
SLACK = 30.0               # past the planned end a station is stopped
# A 1040-byte Data frame and its Echo on 10 Mbit/s, each with preamble,
# check sequence and gap: 851 us each, 587 round trips a second.
LIMIT_PER_SECOND = 587.4
LAG = re.compile(r"fell (\d+) ms behind real time")

WINDOWS = {
    "The on-network diagnostics shows that there is no errors !": "no errors",
    "There are some problems during receiving data from the": "receive errors",
    "There are some problems while sending data to the network.": "send errors",
    "The received data packets does not match the transmited": "missing data",
}


class LabError(Exception):
    """The lab cannot be run: one line for the user, exit status 2."""
