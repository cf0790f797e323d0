#!/usr/bin/env bash
# The on-network test between local stations, measured: Data frames per
# second an Initiator sends (each answered by an Echo), against the 587 a
# second that a 10 Mbit/s segment carries for a Data frame and its Echo,
# and each station's share of a CPU core. One pair on a point-to-point wire,
# then 1, 2 and 4 pairs on one VDE switch.
#
#   bench/network_stations.sh [BIN_DIR] [SECONDS]
#
# BIN_DIR defaults to build/bin (scripts/build); SECONDS of test per run
# (default 10). Needs vde_switch (Debian's vde2, which scripts/setup installs).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$(cd "${1:-$root/build/bin}" && pwd)"
seconds="${2:-10}"
work="$(mktemp -d /tmp/parvo-bench-XXXXXX)"
trap 'kill $(cat "$work/switch.pid" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT

menu="Down Down Enter Down Down Enter"
# The Initiator's counts two seconds into the test and SECONDS later (the
# waits add up across the snap).
initiator_keys="$menu Enter wait:2 snap:first wait:$seconds snap:last Esc Esc Esc Esc Esc"
responder_keys="$menu Down Enter wait:$((seconds + 6)) Esc Esc Esc Esc"

station() {  # name segment node-id keys
  local dir="$work/$1"
  mkdir -p "$dir"
  printf '{"boards": [{"io_base": "0x6100", "irq": 11, "node_id": "%s", "segment": "%s"}]}\n' \
    "$3" "$2" > "$dir/machine.json"
  printf '%s\n' "$4" > "$dir/keys"
  (cd "$dir" && PARVO_MACHINE=machine.json PARVO_STATE="$dir/state" PARVO_KEYS=keys \
    PARVO_SCREEN=screens /usr/bin/time -f "%U %S %e" -o cpu "$bin/parvolin" X >/dev/null 2>&1 || true)
}

# TxOk (row 12, last digit in column 66) of a snap in a dump file.
tx_ok() {
  python3 - "$1" "$2" <<'PY'
import sys
lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
at = lines.index("=== " + sys.argv[2])
print(int(lines[at + 1 + 12][57:67]))
PY
}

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

urls=("ptp://$work/wire")
run_pairs "point-to-point wire" 1 "${urls[@]}"

vde_switch -s "$work/switch" -d -p "$work/switch.pid"
sleep 0.3
for pairs in 1 2 4; do
  urls=()
  for i in $(seq 1 "$pairs"); do urls+=("vde://$work/switch"); done
  run_pairs "switch, $pairs pair(s)" "$pairs" "${urls[@]}"
done
