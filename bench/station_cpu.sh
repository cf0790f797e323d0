#!/usr/bin/env bash
# What a station costs the host: each one's share of a CPU core (time on
# the CPU from /proc/PID/schedstat, in nanoseconds, over the time measured)
# and its context switches a second, for
#   - a headless pair on a point-to-point wire, testing (Initiator and
#     Responder, over the whole test),
#   - a headless Responder waiting with its board live and nobody on the
#     wire,
#   - in a terminal (a detached tmux pane): the main menu, a Responder
#     waiting with its board live, and a pair testing.
# Every station runs pinned (taskset) to the cores PARVO_BENCH_PIN names
# (default 0-3); the machine's load (the last minute's average) is printed
# before and after.
#
#   bench/station_cpu.sh [BIN_DIR] [SECONDS]
#
# BIN_DIR defaults to build/bin (scripts/build); SECONDS measured per
# figure (default 10). Needs tmux for the terminal figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
seconds="${2:-10}"
pin="${PARVO_BENCH_PIN:-0-3}"
work="$(mktemp -d /tmp/parvo-station-cpu-XXXXXX)"
sessions=()
cleanup() {
  for s in "${sessions[@]}"; do tmux kill-session -t "$s" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

menu="Down Down Enter Down Down Enter"   # Run Diagnostics, Run Diagnostics On Network
load() { cut -d' ' -f1 /proc/loadavg; }

machine() {  # folder segment node-id
  mkdir -p "$1"
  printf '{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", "segment": "%s"}]}\n' \
    "$3" "$2" > "$1/machine.json"
}

# CPU nanoseconds and context switches (voluntary + involuntary) of a
# process so far.
cpu_ns() { cut -d' ' -f1 "/proc/$1/schedstat"; }
switches() {
  awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"
}

# Samples the processes PID... together over SECONDS; prints a line
# "percent switches-per-second" for each.
sample() {  # seconds pid...
  local span="$1" p t0 t1
  shift
  local c0=() s0=()
  t0=$(date +%s%N)
  for p in "$@"; do c0+=("$(cpu_ns "$p")"); s0+=("$(switches "$p")"); done
  sleep "$span"
  t1=$(date +%s%N)
  local i=0
  for p in "$@"; do
    awk -v c="$(($(cpu_ns "$p") - c0[i]))" -v s="$(($(switches "$p") - s0[i]))" -v t="$((t1 - t0))" \
      'BEGIN { printf "%.2f %.0f\n", 100 * c / t, s * 1e9 / t }'
    i=$((i + 1))
  done
}

figure() {  # label "percent switches"
  set -- "$1" $2
  printf '%-52s %6s %% of a core, %6s context switches/s\n' "$1" "$2" "$3"
}

# The PID of the parvolin process started in folder DIR (its state
# directory's lock names no PID, so it is looked up by its working folder).
station_pid() {  # dir
  local p
  for _ in $(seq 100); do
    for p in $(pgrep -x parvolin || true); do
      if [ "$(readlink "/proc/$p/cwd" 2>/dev/null)" = "$1" ]; then echo "$p"; return; fi
    done
    sleep 0.1
  done
  echo "no station started in $1" >&2
  exit 1
}

headless() {  # dir keys: starts a headless station in the background
  printf '%s\n' "$2" > "$1/keys"
  (cd "$1" && PARVO_MACHINE=machine.json PARVO_STATE="$1/state" PARVO_KEYS=keys \
    PARVO_SCREEN=screens exec taskset -c "$pin" "$bin/parvolin" X >/dev/null 2>stderr) &
}

in_terminal() {  # dir session: a station in a detached tmux pane of 80 x 25
  sessions+=("$2")
  tmux new-session -d -s "$2" -x 80 -y 25 -c "$1" \
    "PARVO_MACHINE=machine.json PARVO_STATE='$1/state' exec taskset -c '$pin' '$bin/parvolin' X"
}

keys() {  # session key... (a fifth of a second apart, as typed)
  local s="$1" k
  shift
  for k in "$@"; do tmux send-keys -t "$s" "$k"; sleep 0.2; done
}

echo "$(nproc) cores, stations pinned to cores $pin; load before: $(load)"

# --- headless pair testing on a point-to-point wire ---
machine "$work/r" "ptp://$work/wire" 02:00:4C:50:02:01
machine "$work/i" "ptp://$work/wire" 02:00:4C:50:01:01
headless "$work/r" "$menu Down Enter wait:$((seconds + 10)) Esc Esc Esc Esc"
responder=$(station_pid "$work/r")
sleep 1
headless "$work/i" "$menu Enter wait:$((seconds + 5)) Esc snap:done Esc Esc Esc Esc"
initiator=$(station_pid "$work/i")
sleep 2
{ read -r ifig; read -r rfig; } < <(sample "$seconds" "$initiator" "$responder")
wait
figure "headless pair on ptp://, testing: Initiator" "$ifig"
figure "headless pair on ptp://, testing: Responder" "$rfig"
# Tx OK and Rx OK of the Initiator once its test has ended (rows 12 and 15).
awk '/^=== done/ { at = NR } at && NR == at + 13 { tx = $(NF - 1) } at && NR == at + 16 { rx = $(NF - 1) }
     END { printf "  Initiator: Tx OK %s, Rx OK %s\n", tx, rx }' "$work/i/screens"
for f in "$work/i/stderr" "$work/r/stderr"; do sed 's/^/  said: /' "$f"; done
rm -rf "$work/r" "$work/i"

# --- headless Responder waiting, its board live, nobody on the wire ---
machine "$work/r" "ptp://$work/wire" 02:00:4C:50:02:01
headless "$work/r" "$menu Down Enter wait:$((seconds + 4)) Esc Esc Esc Esc"
responder=$(station_pid "$work/r")
sleep 2
figure "headless Responder waiting, board live" "$(sample "$seconds" "$responder")"
wait
rm -rf "$work/r"

# --- in a terminal ---
if command -v tmux >/dev/null; then
  machine "$work/r" "ptp://$work/wire" 02:00:4C:50:02:01
  in_terminal "$work/r" parvo-cpu-r-$$
  responder=$(station_pid "$work/r")
  sleep 2
  figure "terminal, main menu" "$(sample "$seconds" "$responder")"
  keys parvo-cpu-r-$$ Down Down Enter Down Down Enter Down Enter
  sleep 2
  figure "terminal, Responder waiting, board live" "$(sample "$seconds" "$responder")"
  machine "$work/i" "ptp://$work/wire" 02:00:4C:50:01:01
  in_terminal "$work/i" parvo-cpu-i-$$
  initiator=$(station_pid "$work/i")
  sleep 1
  keys parvo-cpu-i-$$ Down Down Enter Down Down Enter Enter
  sleep 3
  { read -r ifig; read -r rfig; } < <(sample "$seconds" "$initiator" "$responder")
  figure "terminal pair on ptp://, testing: Initiator" "$ifig"
  figure "terminal pair on ptp://, testing: Responder" "$rfig"
  tmux capture-pane -p -t parvo-cpu-i-$$ | sed -n '12,17p' | sed 's/^/  Initiator: /'
else
  echo "no tmux: the terminal figures are left out"
fi
echo "load after: $(load)"
