// Host file times in the packed form of DOS directory entries.
#pragma once
#include <cstdint>
#include <ctime>

namespace vpc {

struct DosDateTime {
  uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
  uint16_t time = 0;  // hour << 11 | minute << 5 | second / 2
};

// Local time; times before 1980 become 1 January 1980 00:00, after 2107 the
// last second of 2107.
DosDateTime ToDosDateTime(time_t hostTime);

}  // namespace vpc
