// What a station says on its standard error when its run ends, where the
// on-network test's counts may blame the cable for what the host did: the
// station fell behind real time for longer than its receive ring holds of
// its partner's frames, its ring overflowed (whatever the cause: its own
// lag, a hub's, a flood), or the segment refused frames it sent. The DOS
// screens cannot say it; these lines do, one each, beginning "parvolin:"
// as every line of the host does (the caller adds that).
#pragma once
#include <string>
#include <vector>

#include "virtual_pc/core/wire_losses.h"
#include "virtual_pc/machine/pace_record.h"

namespace host {

std::vector<std::string> WireVerdictLines(const vpc::PaceRecord& pace, const vpc::WireLosses& losses);

}  // namespace host
