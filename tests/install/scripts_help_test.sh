#!/usr/bin/env bash
# Every script of scripts/ answers -h and --help alike, at once and with
# status 0 (before it installs, builds or runs anything): its opening
# comment, which ends with "Usage: scripts/NAME ...".
# Usage: scripts_help_test.sh SOURCE_DIR
set -euo pipefail
source_dir="$1"
fail() { echo "FAILED: $*" >&2; exit 1; }
count=0
for script in "$source_dir"/scripts/*; do
  [ -f "$script" ] && [ -x "$script" ] || continue
  name="scripts/$(basename "$script")"
  long="$(timeout 10 "$script" --help </dev/null 2>&1)" || fail "$name --help ended with $?: $long"
  short="$(timeout 10 "$script" -h </dev/null 2>&1)" || fail "$name -h ended with $?: $short"
  [ "$long" = "$short" ] || fail "$name: -h and --help differ"
  [ "$long" = "$(awk 'NR == 1 { next } /^#/ { sub(/^# ?/, ""); print; next } { exit }' "$script")" ] ||
    fail "$name --help is not its opening comment: $long"
  grep -q "^Usage: $name\b" <<<"$long" || fail "$name --help has no line 'Usage: $name ...'"
  count=$((count + 1))
done
[ "$count" -gt 0 ] || fail "no scripts in $source_dir/scripts"
echo "$count scripts answer --help alike"
