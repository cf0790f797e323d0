// Helpers both programs build on the platform services.
#pragma once
#include <cstdint>

namespace platform {

// An ordinary key: character in the low byte, 07h in the high byte.
// An extended key: 00h in the low byte, the scan code in the high byte.
using KeyCode = uint16_t;

// Waits until the BIOS keyboard buffer holds a key; the key stays there.
void WaitForKey();
// Reads one key through DOS direct console input, the scan code of an
// extended key with a second read.
KeyCode ReadKey();
// `count` reads of system port 61h, about a microsecond each.
void IoDelay(uint16_t count);
// Returns at once for 0; otherwise waits until the low 16 bits of the BIOS
// tick count have moved more than n from where they were.
void WaitTicks(uint16_t n);
// The unsigned 16-bit tick difference every tick limit of the programs uses.
uint16_t TicksSince(uint16_t start);
uint16_t TickCount16();
// Ends the program with a status through the bound Process service.
[[noreturn]] void EndProgram(uint8_t status);

}  // namespace platform
