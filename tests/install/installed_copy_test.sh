#!/usr/bin/env bash
# The programs as `cmake --install` leaves them: installed into a scratch
# prefix and run from a folder outside the source tree, they lay out their
# files as documented, take the driver disk from the prefix (never from the
# source tree), and pass a share of the screen tests of the build tree
# (the test programs run the installed copy through PARVO_BIN).
# Usage: installed_copy_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source_dir="$2"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/parvo-installed-XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/parvolin bin/parvoset share/parvo/driver_disk/INSTALL.DOC \
    share/parvo/machine.schema.json share/doc/parvo/README.md share/doc/parvo/virtual-pc.md \
    share/man/man1/parvolin.1.gz share/man/man1/parvoset.1.gz; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
if [ -d "$source_dir/examples" ]; then
  for example in "$source_dir"/examples/*; do
    [ -e "$prefix/share/parvo/examples/$(basename "$example")" ] ||
      fail "example $(basename "$example") is not installed"
  done
fi

# The dissector of the test's frames, where Wireshark reads a user's Lua
# plugins when the prefix is ~/.local: tshark takes it from there.
plugin="$(ls "$prefix"/lib*/wireshark/plugins/parvo_on_network.lua 2>/dev/null | head -1)"
[ -n "$plugin" ] || fail "the Wireshark dissector is not installed in PREFIX/LIBDIR/wireshark/plugins"
if command -v tshark >/dev/null; then
  mkdir -p "$scratch/home"
  ln -s "$prefix" "$scratch/home/.local"
  HOME="$scratch/home" tshark -G plugins 2>/dev/null | grep -q "parvo_on_network.lua" ||
    fail "tshark does not find the dissector under ~/.local"
fi

# Outside the source tree and the build tree.
mkdir "$scratch/elsewhere"
cd "$scratch/elsewhere"

# The installed driver disk is the one Parvoset copies into drive A.
echo "installed copy" > "$prefix/share/parvo/driver_disk/MARKER.TXT"
set +e
PARVO_STATE="$scratch/state" PARVO_KEYS=/dev/null "$prefix/bin/parvoset" 2>/dev/null
status=$?
set -e
[ "$status" -eq 124 ] || fail "parvoset ended with $status, not waiting for a key (124)"
[ -f "$scratch/state/drive_a/MARKER.TXT" ] || fail "parvoset did not take the installed driver disk"
[ -f "$scratch/state/drive_a/INSTALL.DOC" ] || fail "drive A has no INSTALL.DOC"
rm "$prefix/share/parvo/driver_disk/MARKER.TXT"

# PARVO_MACHINE may name an installed example by its name alone: this one
# has a video mode Parvolin refuses with its fatal message.
mkdir -p "$prefix/share/parvo/examples"
echo '{"video_mode": 0}' > "$prefix/share/parvo/examples/parvo-test-mode0.json"
for name in parvo-test-mode0 parvo-test-mode0.json; do
  output="$(PARVO_STATE="$scratch/state-$name" PARVO_KEYS=/dev/null PARVO_MACHINE="$name" \
    "$prefix/bin/parvolin" 2>&1)" || fail "PARVO_MACHINE=$name: $output"
  case "$output" in
    *"incorrect video mode"*) ;;
    *) fail "PARVO_MACHINE=$name did not find the example: $output" ;;
  esac
done
rm "$prefix/share/parvo/examples/parvo-test-mode0.json"

# The screen tests, against the installed programs, side by side.
run_tests() {
  local program="$1" filter="$2" log="$scratch/$1.log"
  # The golden files are the source tree's (a build whose paths are relative
  # to its folder, as ccache's CCACHE_BASEDIR makes them, finds them from
  # there only).
  if ! PARVO_BIN="$prefix/bin" PARVO_SOURCE="$source_dir" "$build/bin/$program" --gtest_filter="$filter" >"$log" 2>&1; then
    tail -40 "$log" >&2
    fail "$program $filter"
  fi
  grep -q "^\[==========\] 0 tests" "$log" && fail "$program: no test matches $filter"
  return 0
}
pids=()
run_tests flow_tests 'GoldenScreens.*:StartupScreens.*:Arguments/UsageScreens.*' & pids+=($!)
run_tests config_tests 'SaveConfiguration.*:SetUp/ConfigurationWordWritten.*' & pids+=($!)
run_tests diag_tests 'EepromTestScreen.GoodEeprom*:TestLog.HealthyBoardGivesTheLogByteForByte' & pids+=($!)
run_tests installer_tests 'MainTopics.*:ProfileInstall.*' & pids+=($!)
run_tests host_tests 'HeadlessRunTest.*:TerminalInTmux.RunsTheInstallerCentredAndPowersItOff:Runs/RecordReplayTest.*' & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1
echo "the installed copy passes"
