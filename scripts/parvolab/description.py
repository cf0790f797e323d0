"""The lab's description: its hosts, their stations and the pairs they make."""
import json
import os
import re
import stat

from parvolab.settings import SCHEMA, LabError
from parvolab.ssh_hosts import Remote

# As the programs read their machine descriptions: a regular file of at
# most 1 MiB, nested at most 32 levels deep (a lab's own keys go four deep).
LARGEST = 1 << 20
DEEPEST = 32
# A value quoted in a message (the schema's checker quotes whole lists).
LONGEST_QUOTE = 200


def kind_of(mode):
    for test, name in ((stat.S_ISDIR, "a directory"), (stat.S_ISFIFO, "a FIFO"),
                       (stat.S_ISSOCK, "a socket"), (stat.S_ISCHR, "a device"),
                       (stat.S_ISBLK, "a device"), (stat.S_ISLNK, "a symbolic link")):
        if test(mode):
            return name
    return "not a regular file"


def short(text, most=LONGEST_QUOTE):
    """Text for a one-line message: control characters escaped, cut with
    "..." when long."""
    text = re.sub(r"[\x00-\x1f\x7f-\x9f]", lambda m: "\\x%02X" % ord(m.group()), str(text))
    return text if len(text) <= most else text[:most] + "..."


def read_text(path):
    """The description's text: looked at before it is opened (a FIFO would
    hang the runner, a device never ends), and read within the bound."""
    try:
        before = os.stat(path)
    except OSError as e:
        raise LabError("%s: cannot be read: %s" % (path, e.strerror))
    if not stat.S_ISREG(before.st_mode):
        raise LabError("%s: is %s, not a lab description" % (path, kind_of(before.st_mode)))
    too_large = LabError("%s: larger than 1 MiB, too large for a lab description" % path)
    if before.st_size > LARGEST:
        raise too_large
    try:
        fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
    except OSError as e:
        raise LabError("%s: cannot be read: %s" % (path, e.strerror))
    try:
        opened = os.fstat(fd)
        if not stat.S_ISREG(opened.st_mode):
            raise LabError("%s: is %s, not a lab description" % (path, kind_of(opened.st_mode)))
        data = b""
        # Bounded while it is read: a file that gives more than its size
        # said (a /proc file, one that grows) stops at the bound.
        while True:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            data += chunk
            if len(data) > LARGEST:
                raise too_large
    except OSError as e:
        raise LabError("%s: cannot be read: %s" % (path, e.strerror))
    finally:
        os.close(fd)
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise LabError("%s: not UTF-8 (byte %d)" % (path, e.start))


def check_depth(path, text):
    """Refuses nesting past DEEPEST before the JSON reader (which recurses)
    sees it; in linear time, strings skipped."""
    depth = 0
    for m in re.finditer(r'"(?:[^"\\]|\\.)*"|[\[{]|[\]}]', text):
        token = m.group()
        if token in "[{":
            depth += 1
            if depth > DEEPEST:
                raise LabError("%s: nested more than %d levels deep" % (path, DEEPEST))
        elif token in "]}":
            depth -= 1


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
    text = read_text(path)
    check_depth(path, text)
    try:
        lab = json.loads(text)
    except (ValueError, RecursionError) as e:
        raise LabError("%s: not valid JSON: %s" % (path, short(e)))
    try:
        import jsonschema
    except ImportError:
        raise LabError("python3-jsonschema is not installed (scripts/setup installs it)")
    with open(SCHEMA, encoding="utf-8") as f:
        schema = json.load(f)
    error = jsonschema.exceptions.best_match(jsonschema.Draft7Validator(schema).iter_errors(lab))
    if error is not None:
        where = "/".join(str(p) for p in error.absolute_path) or "the lab"
        # The checker quotes the value it refused, a whole list of hosts too:
        # the quote is cut, what is wrong with it kept.
        message = error.message
        quoted = repr(error.instance)
        if len(quoted) > 60 and quoted in message:
            message = message.replace(quoted, short(quoted, 60))
        raise LabError("%s: %s: %s" % (path, short(where), short(message)))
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
