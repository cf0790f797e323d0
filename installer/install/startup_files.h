// The start-up files an installation writes: the NetWare client's
// StartNet.bat, the protocol.ini edit, and the changes to C:'s autoexec.bat
// and config.sys. Each is written whole beside the old one first; only then
// does the old one become the backup and the new one take its place.
#pragma once

namespace parvoset {

enum class ClientShell { kNetx, kVlm };

void WriteStartNet(const char* target, ClientShell shell);
// Edits target\Protocol.Ini, keeping the previous one as Protocol.Bak.
void EditProtocolIni(const char* target);
// Puts a call of target\StartNet.bat first in c:\autoexec.bat.
void ChangeAutoexec(const char* target);
// Appends the line to c:\config.sys (after the old lines, if any).
void ChangeConfigSys(const char* line);

}  // namespace parvoset
