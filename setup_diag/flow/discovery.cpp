// Discovery: stand-in until the scan lands.
#include "setup_diag/flow/discovery.h"

void DiscoverBoards() {}
uint16_t ProbeAdapterAt(uint16_t) { return kProbeAnswers; }
bool IsIoRangeFree(uint16_t) { return true; }
uint16_t RelocateAdapterIo(uint16_t, uint16_t) { return 0; }
