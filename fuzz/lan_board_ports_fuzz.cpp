// Arbitrary port traffic from a program (every register of every page in
// every width, the data port, the reset port, the PCI configuration space,
// time passing), with arbitrary frames arriving: the model never reads or
// writes outside its state, and its snapshot, restored into a new board,
// gives the same snapshot again.
//
// Input: four bytes per step: kind, offset, value low, value high.
#include <cstddef>
#include <cstdint>

#include "fuzz/board_rig.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Rig rig;
  for (size_t at = 0; at + 4 <= size; at += 4) {
    const uint8_t kind = data[at];
    const uint16_t offset = data[at + 1] & 0x1F;
    const uint32_t value = data[at + 2] | data[at + 3] << 8;
    const unsigned widths[] = {1, 2, 4};
    switch (kind % 10) {
      case 0: case 1: case 2:
        rig.In(offset, widths[kind % 3]);
        break;
      case 3: case 4: case 5:
        rig.Out(offset, value | value << 16, widths[kind % 3]);
        break;
      case 6:
        rig.clock.Advance(static_cast<vpc::Nanoseconds>(value) * 100);
        break;
      case 7:
        rig.Pci().ConfigWrite(static_cast<uint8_t>(data[at + 1] & 0xFC), value | value << 16,
                              widths[(kind >> 4) % 3]);
        break;
      case 8:
        rig.Pci().ConfigRead(data[at + 1], widths[(kind >> 4) % 3]);
        break;
      case 9:
        // A frame from the wire: the next `value` bytes of the input.
        rig.wire->incoming.emplace_back(data + at + 4,
                                        data + at + 4 + std::min<size_t>(value % 1600, size - at - 4));
        break;
    }
  }
  vpc::Snapshot saved;
  rig.board->SaveTo(saved);
  fuzz::Rig other;
  other.clock.AdvanceTo(rig.clock.Now());
  other.board->RestoreFrom(saved);
  vpc::Snapshot again;
  other.board->SaveTo(again);
  fuzz::Expect(saved == again, "the snapshot does not survive a restore");
  return 0;
}
