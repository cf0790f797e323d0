"""The table of every pair's results, as the lab prints it."""
from parvolab.settings import LIMIT_PER_SECOND


def percent(x):
    return "%.1f %%" % (100 * x)


def print_table(results):
    head = ("pair", "hosts", "Tx OK", "Rx OK", "errors", "result", "window", "rate",
            "of limit", "CPU I", "CPU R", "sides", "pace")
    rows = []
    for o in results:
        errors = (o["tx_fail"] or 0) + (o["rx_fail"] or 0)
        fps = o["frames_per_second"]
        behind = []
        for who, side in (("I", "initiator"), ("R", "responder")):
            if o[side + "_lag_ms"] is not None:
                behind.append("%s %d ms behind" % (who, o[side + "_lag_ms"]))
            if o[side + "_ended_early"]:
                behind.append("%s ended early" % who)
        pace = ", ".join(behind) or "kept pace"
        rows.append((str(o["pair"]), "%s > %s" % (o["initiator_host"], o["responder_host"]),
                     str(o["tx_ok"] if o["tx_ok"] is not None else "-"),
                     str(o["rx_ok"] if o["rx_ok"] is not None else "-"), str(errors),
                     "%02Xh" % o["result"] if o["result"] is not None else "-", o["window"],
                     "%d frames/s" % round(fps) if fps is not None else "-",
                     "%.0f %%" % (100 * fps / LIMIT_PER_SECOND) if fps is not None else "-",
                     percent(o["initiator_cpu"]), percent(o["responder_cpu"]),
                     "agree" if o["agrees"] else "differ", pace))
    widths = [max(len(r[k]) for r in rows + [head]) for k in range(len(head))]
    numeric = {2, 3, 4, 7, 8, 9, 10}
    for r in [head] + rows:
        print("  ".join(c.rjust(w) if k in numeric else c.ljust(w)
                        for k, (c, w) in enumerate(zip(r, widths))).rstrip())
    for o in results:
        for problem in o["problems"]:
            print("pair %d: %s" % (o["pair"], problem))
    clean = sum(1 for o in results if o["clean"])
    print("%d pairs: %d clean, %d with errors" % (len(results), clean, len(results) - clean))
