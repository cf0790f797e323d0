"""The lab's description: its hosts, their stations and the pairs they make."""
import json

from parvolab.settings import SCHEMA, LabError
from parvolab.ssh_hosts import Remote


class Station:
    def __init__(self, host, entry):
        self.host = host
        self.role = entry["role"]
        self.node_id = entry["node_id"].upper()
        self.partner_id = entry.get("responder", "").upper()
        self.uplink = None       # its pair's segment on the bridge
        self.segment = None      # the URL its board is given
        self.home = None         # its folder: description, keys, dumps, output
        self.process = None
        self.timed_out = False

    @property
    def label(self):
        return "%s-%s" % (self.role[0], self.node_id.replace(":", "").lower())


class Host:
    def __init__(self, index, entry):
        self.index = index
        self.name = entry["name"]
        self.cable = entry.get("cable", {})
        self.stations = [Station(self, s) for s in entry["stations"]]
        self.namespace = None
        # Its machine, where it names one to reach over SSH.
        self.remote = Remote(entry) if "ssh" in entry else None

    @property
    def faulty(self):
        return any(self.cable.get(k, 0) for k in ("loss", "delay_ms", "jitter_ms"))


class Pair:
    def __init__(self, number, initiator, responder):
        self.number = number
        self.initiator = initiator
        self.responder = responder


def load_lab(path):
    try:
        with open(path, encoding="utf-8") as f:
            lab = json.load(f)
    except (OSError, ValueError) as e:
        raise LabError("%s: %s" % (path, e))
    try:
        import jsonschema
    except ImportError:
        raise LabError("python3-jsonschema is not installed (scripts/setup installs it)")
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    error = jsonschema.exceptions.best_match(jsonschema.Draft7Validator(schema).iter_errors(lab))
    if error is not None:
        where = "/".join(str(p) for p in error.absolute_path) or "the lab"
        raise LabError("%s: %s: %s" % (path, where, error.message))
    hosts = [Host(i, h) for i, h in enumerate(lab["hosts"])]
    names = [h.name for h in hosts]
    if len(set(names)) != len(names):
        raise LabError("%s: two hosts share a name" % path)
    stations = [s for h in hosts for s in h.stations]
    by_id = {}
    for s in stations:
        if s.node_id in by_id:
            raise LabError("%s: node ID %s is given twice" % (path, s.node_id))
        by_id[s.node_id] = s
    pairs, taken = [], set()
    for s in stations:
        if s.role != "initiator":
            continue
        partner = by_id.get(s.partner_id)
        if partner is None or partner.role != "responder":
            raise LabError("%s: Initiator %s names %s, which is no Responder of the lab"
                           % (path, s.node_id, s.partner_id))
        if partner.node_id in taken:
            raise LabError("%s: Responder %s is named by two Initiators" % (path, partner.node_id))
        taken.add(partner.node_id)
        pairs.append(Pair(len(pairs) + 1, s, partner))
    lonely = [s.node_id for s in stations if s.role == "responder" and s.node_id not in taken]
    if lonely:
        raise LabError("%s: Responder %s has no Initiator" % (path, lonely[0]))
    if not pairs:
        raise LabError("%s: the lab has no Initiator" % path)
    return float(lab.get("seconds", 10)), lab.get("join", "vxvde"), hosts, pairs
