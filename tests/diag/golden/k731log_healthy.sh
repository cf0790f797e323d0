#!/usr/bin/env bash
# Writes the expected K731Log of TestLog.HealthyBoardGivesTheLogByteForByte
# (k731log_healthy.txt next to this script) on standard output. It is worked
# out from the machine the test describes and from the log's layout in
# docs/diagnostics.md, never from a run of Parvolin:
#
#   board     at I/O base 100h (below the mapped ports), IRQ 10, healthy,
#             EEPROM words 0000 2000 1218 5634 1234 ABCD 0000 8001
#   devices   2F8h-2FFh without "values": port p reads
#             ((p AND FFh) x 5 + (p >> 8) x 3 + 11h) AND 7Fh
#             300h-31Fh "values" 10h 20h 30h 40h 50h: port 300h+i reads the
#             (i mod 5)th of them
#             400h-41Fh "values" 5Ah: every port reads 5Ah
#             every other port from 200h up reads FFh (nothing behind it)
#   C:\       CONFIG.SYS  "DEVICE=C:\DOS\HIMEM.SYS" CR LF "FILES=30" CR LF
#             AUTOEXEC.BAT "@ECHO OFF" CR LF "PATH C:\DOS" CR LF
#             COMSPEC=C:\COMMAND.COM, so both are looked for in C:\
#   PCI BIOS  present, mechanism byte 01h
#
# Lines are built with line feeds and turned into CR LF at the end, as the
# log is written in text mode.
set -euo pipefail

repeat() {  # repeat CHARACTER COUNT
  local text=""
  for ((k = 0; k < $2; ++k)); do text+="$1"; done
  printf '%s' "$text"
}

step_line() { printf '%s{{ STEP %d }}%s' "$(repeat - 32)" "$1" "$(repeat - 33)"; }
end_line="$(repeat - 32){{  END   }}$(repeat - 33)"
config_header="$(repeat - 24)$(repeat '<' 8) config.sys $(repeat '>' 8)$(repeat - 25)"
autoexec_header="$(repeat - 24)$(repeat '<' 8) autoexec.bat $(repeat '>' 8)$(repeat - 23)"
iomap_header="$(repeat - 26)$(repeat '<' 8) IO MAP $(repeat '>' 8)$(repeat - 27)"
eeprom_header="$(repeat - 22)$(repeat '<' 8) EEPROM Contents $(repeat '>' 8)$(repeat - 22)"
diagnostics_header="$(repeat - 22)$(repeat '<' 10) Diagnostics $(repeat '>' 10)$(repeat - 22)"

values300=(0x10 0x20 0x30 0x40 0x50)
port_value() {  # sets v to what port $1 reads
  local p=$1
  if ((p >= 0x2F8 && p <= 0x2FF)); then
    v=$(((((p & 0xFF) * 5) + ((p >> 8) * 3) + 0x11) & 0x7F))
  elif ((p >= 0x300 && p <= 0x31F)); then
    v=$((values300[(p - 0x300) % 5]))
  elif ((p >= 0x400 && p <= 0x41F)); then
    v=$((0x5A))
  else
    v=255
  fi
}

# Lines from 200h to FFE0h, 20h ports apart; the upper 16 values only when
# the line's first port and the port 16 above it read alike.
io_map() {
  local p k v line first
  # The column numbers 00-1F, as the lines' values stand under them: eight
  # blanks, "00", then a blank before each further number.
  printf '        00'
  for ((k = 1; k < 32; ++k)); do printf ' %02X' "$k"; done
  printf '\n'
  for ((p = 0x200; p <= 0xFFE0; p += 0x20)); do
    printf -v line '\n$%4X-- ' "$p"
    for ((k = 0; k < 16; ++k)); do
      port_value $((p + k))
      printf -v line '%s%02X ' "$line" "$v"
    done
    port_value "$p"; first=$v
    port_value $((p + 16))
    if ((first == v)); then
      for ((k = 16; k < 32; ++k)); do
        port_value $((p + k))
        printf -v line '%s%02X ' "$line" "$v"
      done
    fi
    printf '%s' "$line"
  done
  printf '\n'
}

# Words low byte first, a line feed before the ninth byte.
eeprom_bytes() {
  local words=(0x0000 0x2000 0x1218 0x5634 0x1234 0xABCD 0x0000 0x8001)
  for ((k = 0; k < 8; ++k)); do
    ((k == 4)) && printf '\n'
    printf '%02X %02X ' $((words[k] & 0xFF)) $((words[k] >> 8))
  done
}

{
  # STEP 0: the start-up files as text-mode reads give them, then the map.
  step_line 0; printf '\n'
  printf '%s\n' "$config_header"
  printf 'DEVICE=C:\\DOS\\HIMEM.SYS\nFILES=30\n'
  printf '%s\n\n\n' "$end_line"
  printf '%s\n' "$autoexec_header"
  printf '@ECHO OFF\nPATH C:\\DOS\n'
  printf '%s\n\n\n' "$end_line"
  printf '%s\n' "$iomap_header"
  io_map
  # STEP 1
  printf '%s\n\n\n' "$end_line"; step_line 1; printf '\n'
  printf 'Mechanism = %01X\n' 1
  # STEP 2: IRQ 10, I/O base 100h
  printf '%s\n\n\n' "$end_line"; step_line 2; printf '\n'
  printf 'INT = %02X\nIO base = %04X\n' 10 0x100
  # STEP 3
  printf '%s\n\n\n' "$end_line"; step_line 3; printf '\n'
  printf '%s\n' "$eeprom_header"
  eeprom_bytes
  printf '\n%s\n' "$end_line"
  # STEP 4: a healthy board passes every test of the 255 rounds.
  printf '\n\n'; step_line 4; printf '\n'
  printf '%s\n' "$diagnostics_header"
  printf '                    PASS      FAIL \n'
  for name in 'Reset ------------' 'Register ---------' 'Loopback ---------' \
              'Cable ------------' 'RamTest ----------'; do
    printf '%s   %03d       %03d\n' "$name" 255 0
  done
  printf '%s\n' "$end_line"
} | sed 's/$/\r/'
