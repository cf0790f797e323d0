#!/usr/bin/env bash
# The on-network test between local stations, measured: Data frames per
# second an Initiator sends (each answered by an Echo), against the 587 a
# second that a 10 Mbit/s segment carries for a Data frame and its Echo,
# and each station's share of a CPU core. One pair on a point-to-point wire,
# then 1, 2 and 4 pairs on one VDE switch.
#
#   bench/network_stations.sh [BIN_DIR] [SECONDS]
#   bench/network_stations.sh BIN_DIR SECONDS pace [RUNS]
#
# BIN_DIR defaults to build/bin (scripts/build); SECONDS of test per run
# (default 10). Needs vde_switch (Debian's vde2, which scripts/setup installs).
#
# With `pace`: RUNS (default 6) runs of one pair on a point-to-point wire
# for each of 1, 2 and 6 cores (taskset), without and with three busy loops
# per core in the stations' own session; a run is clean when the
# Initiator's counts agree (Rx OK = Tx OK, no failures), and the lines that
# say a station fell behind real time are counted. PARVO_BENCH_CORES and
# PARVO_BENCH_LOADS choose other core counts and loads ("1 2 6", "0 3");
# PARVO_BENCH_VERBOSE=1 shows what the stations said.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
seconds="${2:-10}"
mode="${3:-}"
runs="${4:-6}"
work="$(mktemp -d /tmp/parvo-bench-XXXXXX)"
trap 'kill $(cat "$work/switch.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT

menu="Down Down Enter Down Down Enter"
# The Initiator's counts two seconds into the test and SECONDS later (the
# waits add up across the snap), and once the test has ended.
initiator_keys="$menu Enter wait:2 snap:first wait:$seconds snap:last Esc snap:done Esc Esc Esc Esc"
responder_keys="$menu Down Enter wait:$((seconds + 6)) Esc Esc Esc Esc"

station() {  # name segment node-id keys
  local dir="$work/$1"
  mkdir -p "$dir"
  printf '{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", "segment": "%s"}]}\n' \
    "$3" "$2" > "$dir/machine.json"
  printf '%s\n' "$4" > "$dir/keys"
  (cd "$dir" && PARVO_MACHINE=machine.json PARVO_STATE="$dir/state" PARVO_KEYS=keys \
    PARVO_SCREEN=screens ${pin:+taskset -c "$pin"} /usr/bin/time -f "%U %S %e" -o cpu \
    "$bin/parvolin" X >/dev/null 2>stderr || true)
}

# A count of the Initiator's test screen (the last digit of row ROW in
# column 66) in a snap of a dump file; 12: Tx OK, 13: Tx Fail, 15: Rx OK,
# 16: Rx Fail.
count_at() {  # dump-file snap row
  python3 - "$1" "$2" "$3" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
at = lines.index("=== " + sys.argv[2])
print(int(lines[at + 1 + int(sys.argv[3])][57:67]))
PY
}
tx_ok() { count_at "$1" "$2" 12; }

cpu_share() {  # user sys elapsed -> percent of one core
  awk '{ printf "%.1f", 100 * ($1 + $2) / $3 }' "$1"
}

run_pairs() {  # label pairs url-of-pair-i...
  local label="$1" pairs="$2"
  shift 2
  for i in $(seq 1 "$pairs"); do
    station "r$i" "$1" "02:00:4C:50:02:0$i" "$responder_keys" &
    shift
  done
  sleep 1
  for i in $(seq 1 "$pairs"); do
    station "i$i" "${urls[$((i - 1))]}" "02:00:4C:50:01:0$i" "$initiator_keys" &
  done
  wait
  for i in $(seq 1 "$pairs"); do
    local first last rate
    first=$(tx_ok "$work/i$i/screens" first)
    last=$(tx_ok "$work/i$i/screens" last)
    rate=$(awk -v a="$first" -v b="$last" -v s="$seconds" 'BEGIN { printf "%.0f", (b - a) / s }')
    printf '%-22s pair %d: %4d Data frames/s (%3.0f %% of 587), Initiator %5s %% CPU, Responder %5s %% CPU\n' \
      "$label" "$i" "$rate" "$(awk -v r="$rate" 'BEGIN { print 100 * r / 587.4 }')" \
      "$(cpu_share "$work/i$i/cpu")" "$(cpu_share "$work/r$i/cpu")"
    rm -rf "$work/i$i" "$work/r$i"
  done
}

pace_runs() {  # cores busy-loops-per-core
  local cores="$1" load="$2" clean=0 behind=0 rates=() loops=()
  pin="0-$((cores - 1))"
  for _ in $(seq 1 $((cores * load))); do
    taskset -c "$pin" bash -c 'while :; do :; done' &
    loops+=($!)
  done
  for run in $(seq 1 "$runs"); do
    station r "ptp://$work/wire$run" "02:00:4C:50:02:01" "$responder_keys" &
    local responder=$!
    sleep 1
    station i "ptp://$work/wire$run" "02:00:4C:50:01:01" "$initiator_keys"
    wait "$responder" || true
    local tx txf rx rxf
    tx=$(count_at "$work/i/screens" done 12); txf=$(count_at "$work/i/screens" done 13)
    rx=$(count_at "$work/i/screens" done 15); rxf=$(count_at "$work/i/screens" done 16)
    if [ "$txf" -eq 0 ] && [ "$rxf" -eq 0 ] && [ "$tx" -eq "$rx" ]; then clean=$((clean + 1)); fi
    if grep -q "behind real time" "$work/i/stderr" "$work/r/stderr"; then behind=$((behind + 1)); fi
    [ -z "${PARVO_BENCH_VERBOSE:-}" ] || grep -H "" "$work/i/stderr" "$work/r/stderr" >&2 || true
    rates+=("$(( ($(tx_ok "$work/i/screens" last) - $(tx_ok "$work/i/screens" first)) / seconds ))")
    rm -rf "$work/i" "$work/r"
  done
  pin=""
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}"
  wait 2>/dev/null || true
  printf '%d core(s), %d busy loop(s) per core: clean in %d of %d runs, a station fell behind in %d; Data frames/s %s\n' \
    "$cores" "$load" "$clean" "$runs" "$behind" "${rates[*]}"
}

pin=""
if [ "$mode" = pace ]; then
  for load in ${PARVO_BENCH_LOADS:-0 3}; do
    for cores in ${PARVO_BENCH_CORES:-1 2 6}; do pace_runs "$cores" "$load"; done
  done
  exit 0
fi

urls=("ptp://$work/wire")
run_pairs "point-to-point wire" 1 "${urls[@]}"

vde_switch -s "$work/switch" -d -p "$work/switch.pid"
sleep 0.3
for pairs in 1 2 4; do
  urls=()
  for i in $(seq 1 "$pairs"); do urls+=("vde://$work/switch"); done
  run_pairs "switch, $pairs pair(s)" "$pairs" "${urls[@]}"
done
