"""Starting the stations: each a headless Parvolin with a key script of its own."""
import json
import os
import signal
import time

from parvolab.network import in_namespace
from parvolab.processes import Process
from parvolab.progress import Progress
from parvolab.settings import LINGER, RESPONDERS_AHEAD, SETTLE, SLACK, TO_ON_NETWORK_MENU
from parvolab.ssh_hosts import start_remote_station


def initiator_keys(seconds):
    # Waits add up across snaps: the counts SETTLE seconds into the test,
    # and `seconds` later.
    return ("%s Enter wait:%g snap:first wait:%g snap:last Esc snap:done Space snap:result "
            "Esc Esc Esc Esc Esc" % (TO_ON_NETWORK_MENU, SETTLE, seconds))


def responder_keys(seconds):
    return ("%s Down Enter wait:%g snap:table Esc Esc Esc Esc"
            % (TO_ON_NETWORK_MENU, RESPONDERS_AHEAD + SETTLE + seconds + LINGER))


def start_station(made, folder, binary, station, keys, shots):
    home = os.path.join(folder, station.label)
    os.makedirs(home)
    # Both stations of a pair are the lab's: their frames carry the check
    # sequence, so whatever the segment damages is a CRC error where it
    # arrives, as on a real cable.
    with open(os.path.join(home, "machine.json"), "w", encoding="utf-8") as f:
        json.dump({"boards": [{"io_base": "0x6100", "irq": 11, "node_id": station.node_id,
                               "segment": station.segment, "fcs_on_wire": True}]}, f)
        f.write("\n")
    with open(os.path.join(home, "keys"), "w", encoding="utf-8") as f:
        f.write(keys + "\n")
    if station.host.remote:
        station.home = home
        station.process = start_remote_station(made, station, home)
        return
    env = dict(os.environ, PARVO_MACHINE="machine.json", PARVO_STATE=os.path.join(home, "state"),
               PARVO_KEYS="keys", PARVO_SCREEN="screens")
    if shots:
        env["PARVO_SHOTS"] = "shots"   # every snap as a picture too, for the report
    station.home = home
    station.process = Process(made, station.label, in_namespace(station.host) + [binary, "X"],
                              home, os.path.join(home, "output"), env=env)


def run_stations(made, folder, binary, pairs, seconds, shots=False):
    # The Initiators' tests end SETTLE + seconds after their start and a
    # screen later; the Responders wait LINGER more.
    planned = RESPONDERS_AHEAD + 2 * SETTLE + seconds + LINGER
    progress = Progress(planned, len(pairs))
    for p in pairs:
        start_station(made, folder, binary, p.responder, responder_keys(seconds), shots)
    time.sleep(RESPONDERS_AHEAD)
    for p in pairs:
        start_station(made, folder, binary, p.initiator, initiator_keys(seconds), shots)
    deadline = time.monotonic() + planned + SLACK
    stations = [s for p in pairs for s in (p.initiator, p.responder)]
    try:
        # A pair is done when both its stations have ended.
        while not all(s.process.done.is_set() for s in stations) and time.monotonic() < deadline:
            progress.show(sum(p.initiator.process.done.is_set() and p.responder.process.done.is_set()
                              for p in pairs))
            time.sleep(0.5)
    finally:
        progress.end()
    for s in stations:
        if not s.process.wait_until(deadline):
            s.process.stop(signal.SIGKILL)
            s.process.wait_until(time.monotonic() + 2)
            s.timed_out = True
