#!/usr/bin/env bash
# The docs check's scratch folders: gone after a page that passes, kept
# after one that fails, the failure saying where.
# Usage: docs_check_scratch_test.sh PYTHON BIN_DIR SOURCE_DIR
set -euo pipefail
python="$1" bin="$2" source_dir="$3"
work="$(mktemp -d "${TMPDIR:-/tmp}/parvo-docs-scratch-XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# A source tree of two pages, one of whose blocks fails.
mkdir "$work/source" "$work/tmp"
ln -s "$source_dir/examples" "$source_dir/driver_disk" "$work/source/"
printf '<!-- check: shell -->\n\n    true\n' >"$work/source/passes.md"
printf '<!-- check: shell -->\n\n    false\n' >"$work/source/fails.md"
check() { TMPDIR="$work/tmp" "$python" "$source_dir/tests/docs/docs_check.py" --bin "$bin" \
  --source "$work/source" "$1"; }

check passes.md >"$work/out" 2>&1 || fail "passes.md: $(cat "$work/out")"
[ -z "$(ls -A "$work/tmp")" ] || fail "a passing page left $(ls "$work/tmp")"

if check fails.md >"$work/out" 2>&1; then fail "fails.md passed"; fi
left=("$work"/tmp/*)
[ ${#left[@]} -eq 1 ] && [ -d "${left[0]}" ] || fail "a failing page left ${left[*]}"
grep -qF "kept in ${left[0]}" "$work/out" || fail "the failure does not say where: $(cat "$work/out")"
echo "scratch folders: removed after a pass, kept and named after a failure"
