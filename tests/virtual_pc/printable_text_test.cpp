// Outside text in one-line messages: what a terminal would act on is shown
// escaped, everything a person can read stays as it is.
#include <gtest/gtest.h>

#include "virtual_pc/description/printable_text.h"

namespace {

TEST(PrintableTextTest, EscapesWhatATerminalWouldActOnAndNothingElse) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"plain key_name-1", "plain key_name-1"},
      {"C:\\NETCFG\\x", "C:\\NETCFG\\x"},  // backslashes are text
      {"a\nb", "a\\x0Ab"},
      {"\x1B[7mreverse", "\\x1B[7mreverse"},
      {"bell\a", "bell\\x07"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7F", "del\\x7F"},
      {"caf\xC3\xA9 \xE2\x94\x80", "caf\xC3\xA9 \xE2\x94\x80"},  // é and a box line
      {"\xC2\x9B" "7m", "\\xC2\\x9B7m"},                         // C1 CSI in UTF-8
      // Both ends of the C1 range, and the first character after it.
      {"\xC2\x80|\xC2\x9F|\xC2\xA0", "\\xC2\\x80|\\xC2\\x9F|\xC2\xA0"},
      {"\x9B" "7m", "\\x9B7m"},                                  // a stray byte
      {"\xC0\x8A", "\\xC0\\x8A"},                                // over-long line feed
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                       // a surrogate
      {"cut \xE2\x94", "cut \\xE2\\x94"},                        // ends inside a character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vpc::PrintableText(c.text), c.shown) << c.text;
    EXPECT_EQ(vpc::PrintableText(vpc::PrintableText(c.text)), c.shown) << "escaping twice";
  }
}

}  // namespace
