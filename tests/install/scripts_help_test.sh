#!/usr/bin/env bash
# Every script of scripts/ answers -h and --help alike, at once and with
# status 0 (before it installs, builds or runs anything): its opening
# comment, which ends with "Usage: scripts/NAME ...". --version gives the
# tree's version, and an argument the script does not take is refused in
# one line with status 2, as quickly (the scripts that hand their
# arguments to a program leave that to the program).
# Usage: scripts_help_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
fail() { echo "FAILED: $*" >&2; exit 1; }
count=0
project_version="$(sed -n 's/^project(parvo VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
for script in "$source_dir"/scripts/*; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  name="scripts/$(basename "$script")"
  long="$(timeout 10 "$script" --help </dev/null 2>&1)" || fail "$name --help ended with $?: $long"
  short="$(timeout 10 "$script" -h </dev/null 2>&1)" || fail "$name -h ended with $?: $short"
  [ "$long" = "$short" ] || fail "$name: -h and --help differ"
  [ "$long" = "$(awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$script")" ] ||
    fail "$name --help is not its opening comment: $long"
  grep -q "^Usage: $name\b" <<<"$long" || fail "$name --help has no line 'Usage: $name ...'"
  version="$(timeout 10 "$script" --version </dev/null 2>&1)" || fail "$name --version ended with $?"
  [ "$version" = "$name $project_version" ] || fail "$name --version says '$version'"
  case "$name" in scripts/parvolin|scripts/parvoset) ;; *)
    status=0
    timeout 10 "$script" --bogus </dev/null >"$scratch/out" 2>"$scratch/err" || status=$?
    [ "$status" -eq 2 ] || fail "$name --bogus ended with $status: $(cat "$scratch/err")"
    [ ! -s "$scratch/out" ] || fail "$name --bogus wrote to standard output: $(cat "$scratch/out")"
    [ "$(wc -l <"$scratch/err")" -eq 1 ] && grep -q -- "--bogus" "$scratch/err" ||
      fail "$name --bogus: not one line naming it: $(cat "$scratch/err")" ;;
  esac
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no scripts in $source_dir/scripts"
echo "$count scripts answer --help alike"
