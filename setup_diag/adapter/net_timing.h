// The pauses and limits of the on-network test. They are measured in BIOS
// ticks (18.2 a second) and in reads of port 61h (about a microsecond
// each), never in processor loops, so the test paces itself alike on every
// machine. The reasoning behind each value is in docs/diagnostics.md.
#pragma once
#include <cstdint>

// Between two Search frames: more than 3 ticks, 0.17-0.22 s. A Responder
// answers within a few milliseconds, and the sixteenth unanswered Search
// gives up after about 3.5 s.
inline constexpr uint16_t kSearchPauseTicks = 3;

// Between two Data frames: 600 port-61h reads. With the 530 register and
// data-port writes that hand a frame to the board and the handler's 560
// reads for the Echo, one Data frame leaves about every 1.77 ms: 566 a
// second, 96 % of the 587 a 10 Mbit/s segment carries when each 1040-byte
// frame (851 us on the cable with preamble, check sequence and gap) is
// followed by its Echo (bench/network_stations.sh).
inline constexpr uint16_t kDataPauseReads = 600;

// How long a Responder that sent its Reply waits for the first Data frame:
// more than 18 ticks, about a second. The Initiator sends it at the end of
// the Search pause in which the Reply arrived, within a quarter second.
inline constexpr uint16_t kFirstDataTicks = 18;

// A transmission must leave the board within more than 2 ticks (110-165
// ms); the longest one, sixteen collisions, takes about 6 ms. A frame
// whose turn does not come in time is not sent and counts as a transmit
// error.
inline constexpr uint16_t kTransmitterFreeTicks = 2;

// After a stop command in overflow recovery, RST within more than 2 ticks;
// the recovery goes on without it.
inline constexpr uint16_t kOverflowStopTicks = 2;

// When an Initiator's test ends, the Echoes of Data frames already on their
// way are waited for, more than 2 ticks at most, before the End frames go
// out: an Echo that is merely late is not a missing one.
inline constexpr uint16_t kEchoSettleTicks = 2;
