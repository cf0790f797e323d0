#!/usr/bin/env bash
# Times a scripted "parvolin /T" of an earlier commit against the current
# tree, side by side on one core, and prints the ratio new/old:
#   bench/side_by_side.sh [COMMIT [RUNS [CPU]]]
# COMMIT defaults to cfc1ddf, RUNS (pairs of runs) to 11, CPU to the last
# core. The commit is checked out in a temporary git worktree (removed
# afterwards) and both trees are built alike: RelWithDebInfo, no tests, no
# sanitizers; the current tree in build-bench/ as scripts/bench builds it.
# JOBS (default 4) sets the build's parallelism. The runs alternate, old
# first in one pair and new first in the next, so that a change in the
# machine's load falls on both; each pair gives a ratio, and the spread of
# those is printed with their median. Both programs must write the same log.
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-cfc1ddf}
runs=${2:-11}
cpu=${3:-$(($(nproc) - 1))}
jobs=${JOBS:-4}
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPARVO_TESTS=OFF)

scratch=$(mktemp -d /tmp/parvo-side-by-side.XXXXXX)
cleanup() {
  git worktree remove --force "$scratch/old" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

git worktree add --quiet --detach "$scratch/old" "$commit"
echo "building $commit in $scratch/old and the current tree in build-bench/ ..." >&2
nice -n 10 cmake -S "$scratch/old" -B "$scratch/old/build" "${flags[@]}" -DPARVO_BENCHMARKS=OFF >/dev/null
nice -n 10 cmake --build "$scratch/old/build" -j"$jobs" --target parvolin >/dev/null
nice -n 10 cmake -S . -B build-bench "${flags[@]}" -DPARVO_BENCHMARKS=ON >/dev/null
nice -n 10 cmake --build build-bench -j"$jobs" --target parvolin >/dev/null
old="$scratch/old/build/bin/parvolin"
new="$PWD/build-bench/bin/parvolin"

# The machine of BM_ScriptedTestLogRun: one board, drive C with a
# CONFIG.SYS, no keys.
run_dir="$scratch/run"
mkdir -p "$run_dir/work"
: >"$run_dir/keys.txt"
printf 'FILES=30\r\n' >"$run_dir/work/CONFIG.SYS"
printf '{"drives": {"C": "%s"}, "boards": [{"io_base": "0x6100", "irq": 11}]}\n' \
  "$run_dir/work" >"$run_dir/machine.json"

# Runs one program's /T; prints its wall time in seconds and keeps its log.
time_run() {
  local program=$1 log=$2
  rm -rf "$run_dir/state" "$run_dir/work/K731LOG"
  local start end
  start=$(date +%s%N)
  PARVO_KEYS="$run_dir/keys.txt" PARVO_SCREEN="$run_dir/screen.txt" \
    PARVO_MACHINE="$run_dir/machine.json" PARVO_STATE="$run_dir/state" \
    taskset -c "$cpu" "$program" /T >/dev/null
  end=$(date +%s%N)
  mv "$run_dir/work/K731LOG" "$log"
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f\n", ns / 1e9 }'
}

echo "pinned to core $cpu; $runs pairs; seconds per /T run"
printf '%-6s %-8s %-8s %s\n' pair old new new/old
ratios=()
olds=()
news=()
for ((i = 1; i <= runs; i++)); do
  if ((i % 2)); then
    t_old=$(time_run "$old" "$scratch/old.log")
    t_new=$(time_run "$new" "$scratch/new.log")
  else
    t_new=$(time_run "$new" "$scratch/new.log")
    t_old=$(time_run "$old" "$scratch/old.log")
  fi
  if ! cmp -s "$scratch/old.log" "$scratch/new.log"; then
    echo "the two programs wrote different logs" >&2
    exit 1
  fi
  ratio=$(awk -v new="$t_new" -v old="$t_old" 'BEGIN { printf "%.3f\n", new / old }')
  printf '%-6s %-8s %-8s %s\n' "$i" "$t_old" "$t_new" "$ratio"
  ratios+=("$ratio")
  olds+=("$t_old")
  news+=("$t_new")
done

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
lowest() { printf '%s\n' "$@" | sort -n | head -1; }
highest() { printf '%s\n' "$@" | sort -n | tail -1; }
echo "median old $(median "${olds[@]}") s, new $(median "${news[@]}") s"
echo "ratio new/old: median $(median "${ratios[@]}"), spread $(lowest "${ratios[@]}")-$(highest "${ratios[@]}")"
