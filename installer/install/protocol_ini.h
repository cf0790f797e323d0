// The LAN Manager protocol.ini edit: the protocol sections get a binding to
// the adapter's section, and the adapter's section is appended.
#pragma once
#include <string>

namespace parvoset {

// Whether a section header (the text from its "[" onwards) names a protocol
// section that must be bound to the adapter: its name ends in "_XIF"
// (letters in any case). Adapter sections such as [ORVEX_NIF] do not.
bool IsBindingSection(const char* header);

// The new protocol.ini made from the old one's text.
std::string RewriteProtocolIni(const std::string& old);

}  // namespace parvoset
