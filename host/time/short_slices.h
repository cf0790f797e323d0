// A station on a live wire must run soon after each of its sleeps: it
// sleeps every millisecond of virtual time to keep level with the host, and
// a wake-up that waits behind busy processes for the scheduler's usual
// slice of a few milliseconds is a lag it has to give up. Linux (6.12 and
// later) lets a normal process ask for shorter slices, which let it in
// sooner on waking; nothing else about its scheduling changes.
#pragma once

namespace host {

// Asks, once per process, for slices of a tenth of a millisecond, keeping
// the policy and nice value as they are. Best effort: a kernel that does
// not know the request, or a process under another policy, goes on as it
// was.
void AskForShortSlices();

}  // namespace host
