// How a run ends when the PC is turned off by the emergency key, typed at
// the terminal or written in a key script: thrown out of the program by
// whichever driver runs it, caught by the session.
#pragma once

namespace host {

struct PoweredOff {};

}  // namespace host
