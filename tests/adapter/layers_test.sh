#!/usr/bin/env bash
# The packet engine of the on-network test lies under its protocol: the
# engine's files include nothing of the protocol (they report up through
# the NetEngineEvents they are given), so no file of the engine calls into
# a file that calls back into it.
# Usage: layers_test.sh SOURCE_DIR
set -euo pipefail
adapter="$1/setup_diag/adapter"
protocol='network_protocol\.h|network_diagnostic\.h|network_screen\.h'
found="$(grep -EHn "#include \"setup_diag/adapter/($protocol)\"" \
  "$adapter"/net_engine.h "$adapter"/net_events.* "$adapter"/net_interrupts.cpp \
  "$adapter"/net_receive.cpp "$adapter"/net_transmit.cpp || true)"
if [ -n "$found" ]; then
  echo "FAILED: the packet engine includes the protocol:" >&2
  echo "$found" >&2
  exit 1
fi
echo "the packet engine includes nothing of the protocol"
