// Which machine a program runs on: the description PARVO_MACHINE names, or
// the built-in one (for Parvoset with the driver disk in drive A).
#pragma once
#include <memory>
#include <string>

#include "virtual_pc/machine/machine.h"

namespace host {

// Throws vpc::DescriptionError with a one-line message.
std::unique_ptr<vpc::Machine> CreateSelectedMachine(const char* programName,
                                                    const std::string& stateDirectory);

}  // namespace host
