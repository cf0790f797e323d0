// Where the programs' shared files are: the driver disk and the example
// machine descriptions. An installed program finds them from its own
// place, BIN/../share/parvo; a program in the build tree uses the source
// tree it was built from.
#pragma once
#include <string>

namespace host {

// The folder holding driver_disk/ and examples/.
std::string SharedDataFolder();

// The same for a program in `programFolder`: programFolder/`dataFromBin`
// (../share/parvo), or the source tree when programFolder is the build
// tree's bin folder (`buildBinFolder`).
std::string SharedDataFolderFor(const std::string& programFolder,
                                const std::string& buildBinFolder,
                                const std::string& sourceFolder,
                                const std::string& dataFromBin);

}  // namespace host
