// Where the packet engine's events go. Before a layer above it has said
// where, they go nowhere, so that the engine driven on its own (a test of
// the ring, a fuzz run) reports to nobody rather than to a null pointer.
#include "setup_diag/adapter/net_events.h"

namespace {

void IgnoreFrame(uint8_t, const uint8_t*) {}
void IgnoreOutcome() {}
void IgnoreErrors(uint32_t) {}

constexpr NetEngineEvents kNobody = {IgnoreFrame, IgnoreOutcome, IgnoreOutcome, IgnoreErrors};

const NetEngineEvents* current = &kNobody;

}  // namespace

void SetNetEngineEvents(const NetEngineEvents& events) { current = &events; }

const NetEngineEvents& NetEvents() { return *current; }
