// How far the machine fell behind real time while a board of it was live on
// a wire, and whether that could have cost frames.
#pragma once
#include <algorithm>
#include <cstdint>

#include "virtual_pc/core/clock.h"

namespace vpc {

// The host's driver gives a lag up rather than repaying it at host speed,
// so a station that fell behind sends fewer frames; but what its partner
// sent meanwhile waits in the segment and comes in at cable speed, faster
// than a Responder echoes it. A Responder echoes about a fifth faster than
// an Initiator sends (724 against 566 frames a second), so it works such a
// backlog off in a fifth of the time that passes: lags that come closer
// together than that add up. A lag is past the ring when what is not
// worked off reaches the time the board's receive ring holds of its
// partner's frames sent as fast as they can be (the ring's free pages
// over test frames back to back at cable speed, Nic::RingRoom): then
// frames the test counts as lost may be the host's.
struct PaceRecord {
  static constexpr Nanoseconds kWorkOffShare = 5;  // a fifth of the time

  Nanoseconds behind = 0;      // lags given up and not yet worked off
  Nanoseconds largestLag = 0;  // the most `behind` ever was
  Nanoseconds givenUp = 0;     // all the lags given up, added
  Nanoseconds lastAt = 0;      // virtual time of the last lag given up
  uint32_t pastRing = 0;       // lags after which the ring could have overflowed

  // `lag` given up at virtual time `at`, when the ring could take `room`
  // of the partner's frames.
  void GaveUp(Nanoseconds lag, Nanoseconds at, Nanoseconds room) {
    const Nanoseconds workedOff = at > lastAt ? (at - lastAt) / kWorkOffShare : 0;
    behind = (behind > workedOff ? behind - workedOff : 0) + lag;
    lastAt = at;
    largestLag = std::max(largestLag, behind);
    givenUp += lag;
    if (behind >= room) ++pastRing;
  }
  bool FellBehind() const { return pastRing != 0; }
  // The figure the station's line names: the largest lag, in whole
  // milliseconds (lags that came close together count as one, their sum
  // less what was worked off between them; lags apart are not added).
  uint64_t LargestLagMs() const { return (largestLag + kMillisecond / 2) / kMillisecond; }
};

}  // namespace vpc
