// The protocol.ini rewrite of the LAN Manager installation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer/install/protocol_ini.h"
#include "tests/support/case_names.h"

namespace parvoset {
namespace {

// Checks the two halves of the protocol.ini rewrite: which header lines mark a section to bind,
// and what text the whole rewrite yields. The first half runs from a table of header lines. The
// second compares complete strings, so blank lines, indentation and line feeds in the output are
// part of what is fixed here.
struct SectionCase {
  const char* header;
  bool bound;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* out) { *out << c.header; }

class SectionTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionTest, MarksOnlyProtocolSections) {
  EXPECT_EQ(IsBindingSection(GetParam().header), GetParam().bound)
      << GetParam().header;
}

// The suffix counts in either case, with trailing text after the bracket or with no closing
// bracket, but it needs a name before it and must end the name: [_XIF] and [NETBEUI_XIF_OLD] are
// refused.
INSTANTIATE_TEST_SUITE_P(
    Headers, SectionTest,
    ::testing::Values(SectionCase{"[NETBEUI_XIF]\n", true},
                      SectionCase{"[TCPIP_XIF]", true},
                      SectionCase{"[netbeui_xif]\n", true},
                      SectionCase{"[NETBEUI_XIF]   ; the protocol\n", true},
                      SectionCase{"[NETBEUI_XIF\n", true},
                      SectionCase{"[ORVEX_NIF]\n", false},
                      SectionCase{"[PROTMAN]\n", false},
                      SectionCase{"[_XIF]\n", false},
                      SectionCase{"[XIF]\n", false},
                      SectionCase{"[NETBEUI_XIF_OLD]\n", false},
                      SectionCase{"[MY_XIFS]\n", false},
                      SectionCase{"NETBEUI_XIF\n", false}),
    [](const ::testing::TestParamInfo<SectionCase>& param) { return testing_support::CaseName(param.param.header); });

// The leading line feeds leave two blank lines after a text that ends its last line; the section
// itself ends without a line feed.
constexpr char kAdapterSection[] =
    "\n\nprotocol.ini section for the PCI-Lan Adapter\n"
    "[ORVEX_NIF]\n"
    "   DRIVERNAME = ORVEX$";

TEST(ProtocolIniRewrite, BindsAMarkedSectionBeforeTheNextHeader) {
  const std::string old =
      "[PROTMAN]\n  DRIVERNAME = PROTMAN$\n"
      "[NETBEUI_XIF]\n  DRIVERNAME = netbeui$\n"
      "[OLDCARD_NIF]\n  DRIVERNAME = OLD$\n";
  // Before a following header the binding gets a blank line on either side; at the end of the file
  // it gets none.
  EXPECT_EQ(RewriteProtocolIni(old),
            "[PROTMAN]\n  DRIVERNAME = PROTMAN$\n"
            "[NETBEUI_XIF]\n  DRIVERNAME = netbeui$\n"
            "\n  BINDINGS = ORVEX_NIF\n\n"
            "[OLDCARD_NIF]\n  DRIVERNAME = OLD$\n" +
                std::string(kAdapterSection));
}

TEST(ProtocolIniRewrite, BindsAMarkedLastSectionAfterItsLastLine) {
  const std::string old = "[PROTMAN]\n[TCPIP_XIF]\n  DRIVERNAME = TCPIP$\n";
  EXPECT_EQ(RewriteProtocolIni(old),
            old + "  BINDINGS = ORVEX_NIF\n" + kAdapterSection);
}

// The missing line feed is supplied first, or the result would read "TCPIP$  BINDINGS".
TEST(ProtocolIniRewrite, ABindingNeverJoinsALastLineWithoutLineFeed) {
  const std::string old = "[TCPIP_XIF]\n  DRIVERNAME = TCPIP$";
  EXPECT_EQ(RewriteProtocolIni(old),
            old + "\n  BINDINGS = ORVEX_NIF\n" + kAdapterSection);
}

TEST(ProtocolIniRewrite, IndentedHeadersCountAndAdapterSectionsDoNot) {
  const std::string old =
      "   [NETBEUI_XIF]\n  X = 1\n  [ORVEX_NIF]\n  DRIVERNAME = ORVEX$\n"
      "[TCPIP_XIF]\n";
  // The binding goes ahead of the next header's indentation, so "  [ORVEX_NIF]" stays whole.
  EXPECT_EQ(RewriteProtocolIni(old),
            "   [NETBEUI_XIF]\n  X = 1\n"
            "\n  BINDINGS = ORVEX_NIF\n\n"
            "  [ORVEX_NIF]\n  DRIVERNAME = ORVEX$\n"
            "[TCPIP_XIF]\n  BINDINGS = ORVEX_NIF\n" +
                std::string(kAdapterSection));
}

TEST(ProtocolIniRewrite, WithoutProtocolSectionsOnlyTheAdapterIsAdded) {
  const std::string old = "[PROTMAN]\n  DRIVERNAME = PROTMAN$\n";
  EXPECT_EQ(RewriteProtocolIni(old), old + kAdapterSection);
}

}  // namespace
}  // namespace parvoset
