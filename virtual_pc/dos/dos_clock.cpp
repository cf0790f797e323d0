/*
 * Packs a host time into DOS date and time words, clamping years that the 7-bit field can't hold.
 */
#include "virtual_pc/dos/dos_clock.h"

namespace vpc {

DosDateTime ToDosDateTime(time_t hostTime) {
  struct tm local {};
  // tm_year counts from 1900, so 80 is 1980. A failed conversion gets the same earliest date.
  if (localtime_r(&hostTime, &local) == nullptr || local.tm_year < 80) {
    return {static_cast<uint16_t>((1 << 5) | 1), 0};
  }
  // 207 is 2107, stored as 127, the field's maximum.
  if (local.tm_year > 207) {
    return {static_cast<uint16_t>((127 << 9) | (12 << 5) | 31),
            static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  DosDateTime packed;
  packed.date = static_cast<uint16_t>(((local.tm_year - 80) << 9) |
                                      ((local.tm_mon + 1) << 5) | local.tm_mday);
  // A leap second (60) still fits the 5-bit field as 30.
  packed.time = static_cast<uint16_t>((local.tm_hour << 11) |
                                      (local.tm_min << 5) | (local.tm_sec / 2));
  return packed;
}

}  // namespace vpc
