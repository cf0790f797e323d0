/*
 * Holds the fixed data that InstallProfile works from: where each environment goes, what is copied
 * there, which guide comes along and which startup files may be changed. A row is chosen by its
 * index alone, so the table and the lines of install.doc must keep the same order. The source
 * directories are relative and are therefore looked up from the current directory.
 */
#include "installer/install/environment_table.h"

namespace parvoset {
namespace {

// Short names that keep each row of the table within two lines.
constexpr TargetHandling kMake = TargetHandling::kCreate;
constexpr TargetHandling kExisting = TargetHandling::kMustExist;

}  // namespace

// Values are matched to the fields of Environment by position, so swapping the two bools or two
// strings still compiles. A row has either a sourceTree or both sourceDir and sourceFile; a null
// tree sends InstallProfile to the single-file copy, as in row 17. asksConfig has an effect only
// together with kVlmClient or kLanManager, as in rows 1 and 5. A new row needs kEnvironmentCount
// raised as well, and a count above the number of rows would leave null pointers at the end.
const Environment kEnvironments[kEnvironmentCount] = {
    // 0 NetWare DOS client, NETX shell
    {"C:\\NWCLIENT", true, false, kMake, "NWCLIENT\\DOS", nullptr, nullptr,
     "NWODIDOS.TXT", "TXT\\NETWARE", ExtraSteps::kNetxClient},
    // 1 NetWare DOS client, VLM requester
    {"C:\\NWCLIENT", true, true, kMake, "NWCLIENT\\DOS", nullptr, nullptr,
     "NWODIDOS.TXT", "TXT\\NETWARE", ExtraSteps::kVlmClient},
    // 2 NetWare 3.11 server
    {"C:\\PCINET", false, false, kMake, "NWSERVER\\311", nullptr, nullptr,
     "NW311.TXT", "TXT\\NETWARE", ExtraSteps::kNone},
    // 3 NetWare 3.12 server
    {"C:\\PCINET", false, false, kMake, "NWSERVER\\312", nullptr, nullptr,
     "NW312.TXT", "TXT\\NETWARE", ExtraSteps::kNone},
    // 4 NetWare 4.x server
    {"C:\\PCINET", false, false, kMake, "NWSERVER\\4X", nullptr, nullptr,
     "NW4X.TXT", "TXT\\NETWARE", ExtraSteps::kNone},
    // 5 LAN Manager DOS client
    {"C:\\LANMAN.DOS", false, true, kExisting, "MSLANMAN.DOS", nullptr,
     nullptr, "MSLANMAN.TXT", "TXT\\MS", ExtraSteps::kLanManager},
    // 6 Windows for Workgroups 3.1
    {"C:\\PCINET", false, false, kMake, "WFW31", nullptr, nullptr,
     "MSWFW310.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 7 Windows for Workgroups 3.11
    {"C:\\PCINET", false, false, kMake, "WFW311", nullptr, nullptr,
     "MSWFW311.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 8 Windows 95
    {"C:\\PCINET", false, false, kMake, "WIN95", nullptr, nullptr,
     "MSWIN95.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 9 Windows NT 3.1
    {"C:\\PCINET", false, false, kMake, "WINNT31", nullptr, nullptr,
     "MSNT31.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 10 Windows NT 3.5
    {"C:\\PCINET", false, false, kMake, "WINNT35", nullptr, nullptr,
     "MSNT35.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 11 Windows NT 4.0
    {"C:\\PCINET", false, false, kMake, "WINNT40", nullptr, nullptr,
     "MSNT40.TXT", "TXT\\MS", ExtraSteps::kNone},
    // 12 SCO UNIX 4.x
    {"C:\\PCINET", false, false, kMake, "SCO\\4.X", nullptr, nullptr,
     "SCO4.TXT", "TXT\\UNIX", ExtraSteps::kNone},
    // 13 SCO UNIX 5.x
    {"C:\\PCINET", false, false, kMake, "SCO\\5.X", nullptr, nullptr,
     "SCO5.TXT", "TXT\\UNIX", ExtraSteps::kNone},
    // 14 packet driver
    {"C:\\PCINET", false, false, kMake, "PKTDRV", nullptr, nullptr,
     "PACKET.TXT", "TXT\\OTHERS", ExtraSteps::kNone},
    // 15 LANtastic 4.0
    {"C:\\PCINET", false, false, kMake, "LANTAS4", nullptr, nullptr,
     "LANTAS40.TXT", "TXT\\OTHERS", ExtraSteps::kNone},
    // 16 LANtastic 5.0
    {"C:\\PCINET", false, false, kMake, "LANTAS5", nullptr, nullptr,
     "LANTAS50.TXT", "TXT\\OTHERS", ExtraSteps::kNone},
    // 17 LANtastic 6.0 (NDIS 2 driver): one file only
    {"C:\\PCINET", false, false, kMake, nullptr,
     "MSLANMAN.DOS\\DRIVERS\\ETHERNET\\NDIS2", "NDIS2.DOS", "LANTAS60.TXT",
     "TXT\\OTHERS", ExtraSteps::kNone},
};

}  // namespace parvoset
