#include "tests/support/case_names.h"

#include <gtest/gtest.h>

namespace testing_support {
namespace {

// A case's text becomes a name GoogleTest takes (letters, digits, '_'),
// and texts that differ in their signs stay apart.
TEST(CaseNames, SpellOutWhatATestNameCannotHold) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"/?", "SlashQuery"},
      {"-?", "DashQuery"},
      {"/", "Slash"},
      {"C:\\MY DIR", "CColonBackslashMY_DIR"},
      {" HELP for EEPROM Test ", "HELP_for_EEPROM_Test"},
      {"[NETBEUI_XIF]   ; the protocol\n", "OpenNETBEUI_XIFClose_Semicolon_the_protocol"},
      {"\x01", "X01"},
      {"", "Empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaseName(c.text), c.name) << c.text;
  EXPECT_EQ(Hex(0x7), "07");
  EXPECT_EQ(Hex(0x4B00, 4), "4B00");
}

}  // namespace
}  // namespace testing_support
