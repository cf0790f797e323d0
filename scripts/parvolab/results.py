"""Reading what each pair's stations showed and said, and judging the pair."""
import json
import os

from parvolab.fresh_files import open_folder, write_fresh
from parvolab.settings import LAG, OVERFLOW, REFUSED, WINDOWS


def read_snaps(path):
    """The dumps of a headless run: each snap's 25 rows of characters."""
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
    except OSError:
        return {}
    return {line[4:]: lines[i + 1:i + 26] for i, line in enumerate(lines)
            if line.startswith("=== ")}


def count_in(line, last_column):
    """A count the program wrote right-aligned to `last_column`."""
    field = line[last_column - 9:last_column + 1].strip()
    return int(field) if field.isdigit() else None


def count_at(snap, row, last_column):
    return count_in(snap[row], last_column) if snap is not None else None


def node_id_text(node_id):
    return node_id.replace(":", " ")


def said_by(station):
    """What the station said about its pace and its wire: the largest lag
    (ms), the ring overflows (count, seconds into the test of the first),
    the frames the segment refused; None where it said nothing of it."""
    try:
        with open(os.path.join(station.home, "output"), encoding="utf-8", errors="replace") as f:
            stderr = f.read()
    except OSError:
        return {"lag": None, "overflows": None, "overflow_at": None, "refused": None}, ""
    lags = [int(m.group(1)) for m in LAG.finditer(stderr)]
    overflow = OVERFLOW.search(stderr)
    refused = REFUSED.search(stderr)
    return {"lag": max(lags) if lags else None,
            "overflows": int(overflow.group(1)) if overflow else None,
            "overflow_at": float(overflow.group(2)) if overflow else None,
            "refused": int(refused.group(1)) if refused else None}, stderr.strip()


def first_window(result):
    """The window Space shows first for a result byte."""
    if result is None:
        return "none"
    if result == 0xFF:
        return "no Responder"
    if result == 0x80:
        return "no errors"
    return next(name for bit, name in ((1, "receive errors"), (2, "send errors"), (4, "missing data"))
                if result & bit)


def judge(pair, seconds):
    i, r = pair.initiator, pair.responder
    isnaps, rsnaps = read_snaps(os.path.join(i.home, "screens")), read_snaps(os.path.join(r.home, "screens"))
    done = isnaps.get("done")
    out = {"pair": pair.number, "initiator": i.node_id, "responder": r.node_id,
           "initiator_host": i.host.name, "responder_host": r.host.name, "problems": []}
    for who, s in (("initiator", i), ("responder", r)):
        said, stderr = said_by(s)
        lag = said["lag"]
        out[who + "_lag_ms"] = lag
        out[who + "_overflows"] = said["overflows"]
        out[who + "_overflow_at"] = said["overflow_at"]
        out[who + "_refused"] = said["refused"]
        out[who + "_status"] = s.process.status
        out[who + "_cpu"] = s.process.cpu_share
        if s.timed_out:
            out["problems"].append("the %s was stopped: it did not end in time" % who)
        elif s.process.status != 0:
            last_words = stderr.splitlines()[-1] if stderr else "it said nothing"
            out["problems"].append("the %s ended with status %s: %s"
                                   % (who, s.process.status, last_words))
        if lag is not None:
            out["problems"].append("the %s fell %d ms behind real time: its host did not run it "
                                   "for longer than its receive ring holds" % (who, lag))
        if said["overflows"] is not None:
            out["problems"].append("the %s's receive ring overflowed %.1f s into the test: frames "
                                   "came in faster than it took them (its own lag, a hub's, or a "
                                   "flood), and the overflow ended its test" % (who, said["overflow_at"]))
        if said["refused"] is not None:
            out["problems"].append("the segment refused %d frames the %s sent: the station or hub "
                                   "at the other end did not read in time" % (said["refused"], who))
    counts = {k: count_at(done, row, 66) for k, row in
              (("tx_ok", 12), ("tx_fail", 13), ("rx_ok", 15), ("rx_fail", 16))}
    out.update(counts)
    first, last = count_at(isnaps.get("first"), 12, 66), count_at(isnaps.get("last"), 12, 66)
    out["frames_per_second"] = (last - first) / seconds if None not in (first, last) else None
    found = done[9][32:49] if done else ""
    out["found"] = found
    result = isnaps.get("result")
    warning = result is not None and "Responder Not Found Warning" in result[7]
    if warning:
        out["result"], out["window"] = 0xFF, "no Responder"
    elif None not in counts.values():
        out["result"] = (0x80 | (1 if counts["rx_fail"] else 0) | (2 if counts["tx_fail"] else 0)
                         | (4 if counts["rx_ok"] + counts["rx_fail"]
                            != counts["tx_ok"] + counts["tx_fail"] else 0))
        shown = result[8][12:].strip() if result else ""
        shown = shown.strip("║ ").strip()
        out["window"] = next((name for text, name in WINDOWS.items() if shown.startswith(text.strip())),
                             "none")
    else:
        out["result"], out["window"] = None, "none"
    expected = first_window(out["result"])
    if out["result"] is not None and out["window"] != expected:
        out["problems"].append("the Initiator showed the %s window for a result of %02Xh"
                               % (out["window"], out["result"]))
    if out["result"] is not None and out["result"] != 0xFF and found != node_id_text(r.node_id):
        out["problems"].append("the Initiator found %s, not its Responder" % found)
    # Only Esc should end a test; a ring overflow ends it too (the station
    # says so, above).
    table = rsnaps.get("table")
    last_snap = isnaps.get("last")
    out["initiator_ended_early"] = out["result"] != 0xFF and not (
        last_snap and "Performing Tx/Rx test" in last_snap[7])
    out["responder_ended_early"] = not (table and "RESPONDER" in table[6])
    for who in ("initiator", "responder"):
        if out[who + "_ended_early"] and out[who + "_overflows"] is None:
            out["problems"].append("the %s's test ended before its Esc, and it did not say why"
                                   % who)
    # The Responder's line of that Initiator: its counts are the mirror.
    line = next((row for row in table[12:18] if node_id_text(i.node_id) in row), None) if table else None
    if line is None:
        out["agrees"] = False
    else:
        rtx, rrx = count_in(line, 38), count_in(line, 60)
        rerr = (count_in(line, 49) or 0) + (count_in(line, 71) or 0)
        out["responder_tx_ok"], out["responder_rx_ok"] = rtx, rrx
        out["agrees"] = rtx == counts["rx_ok"] and rrx == counts["tx_ok"] and rerr == 0
    out["clean"] = (not out["problems"] and out["result"] == 0x80 and out["window"] == "no errors"
                    and out["agrees"])
    # A pair with errors and no word from either station: the lab's own
    # cable faults, if its hosts have any (the table's pace column says
    # which); else nothing explains it.
    out["cable_faults"] = bool(getattr(i.host, "faulty", False) or getattr(r.host, "faulty", False))
    return out


def write_results(path, results):
    """The pairs' results as JSON at `path`, made fresh in its folder and
    renamed over the old file (never written through a link)."""
    folder = open_folder(os.path.dirname(os.path.abspath(path)))
    try:
        write_fresh(folder, os.path.basename(path),
                    (json.dumps(results, indent=1) + "\n").encode("utf-8"))
    finally:
        os.close(folder)
