// Which segment URLs a board takes: only the wire modules, with targets that
// cannot name another module; and a refused URL never runs anything.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "virtual_pc/description/description_error.h"
#include "virtual_pc/network/segment_url.h"
#include "virtual_pc/lan_board/wire.h"
#include "virtual_pc/machine/machine_description.h"

namespace board_test {
namespace {

// Gives segment URLs to the parser, to the machine description reader and to the wire itself, and
// checks that each keeps to the same limits. Accepted URLs must split into module and target.
// Refused ones must stop the description with a message that names the board's key, and a wire
// handed a command URL must stay silent and start nothing. The URL tables are parameterised tests,
// so a new case is one more row.
struct Accepted {
  const char* url;
  const char* module;
  const char* target;
};

// gtest finds this through the type's namespace; without it a failing row would be shown as raw
// bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.url; }

class AcceptedSegment : public ::testing::TestWithParam<Accepted> {};

TEST_P(AcceptedSegment, IsSplitIntoModuleAndTarget) {
  std::string problem;
  const auto parsed = lan_board::ParseSegmentUrl(GetParam().url, &problem);
  // ASSERT rather than EXPECT, because the lines below dereference the result.
  ASSERT_TRUE(parsed.has_value()) << GetParam().url << ": " << problem;
  EXPECT_EQ(parsed->module, GetParam().module);
  EXPECT_EQ(parsed->target, GetParam().target);
}

// A path without a scheme means vde, brackets stay part of the target, and vxvde may have an empty
// target. gtest needs unique test names, so a new row's URL must give a CaseName no other row has.
INSTANTIATE_TEST_SUITE_P(
    Urls, AcceptedSegment,
    ::testing::Values(Accepted{"ptp:///tmp/parvo-wire", "ptp", "/tmp/parvo-wire"},
                      Accepted{"ptp://parvo-wire", "ptp", "parvo-wire"},
                      Accepted{"vde:///run/parvo-switch", "vde", "/run/parvo-switch"},
                      Accepted{"/run/parvo-switch", "vde", "/run/parvo-switch"},
                      Accepted{"vde:///run/sw[3]", "vde", "/run/sw[3]"},
                      Accepted{"vde://sw[lab_lan]", "vde", "sw[lab_lan]"},
                      Accepted{"vxvde://239.0.0.1", "vxvde", "239.0.0.1"},
                      Accepted{"vxvde://ff15::3/port=12345/vni=42", "vxvde", "ff15::3/port=12345/vni=42"},
                      Accepted{"vxvde://", "vxvde", ""},
                      Accepted{"udp://2000->host.example:3000", "udp", "2000->host.example:3000"},
                      Accepted{"tap://parvotap", "tap", "parvotap"}),
    [](const auto& p) { return testing_support::CaseName(p.param.url); });

// Holds strings where Accepted holds pointers, since NotAWire builds its messages at run time and
// a pointer into them would dangle.
struct Refused {
  std::string url;
  std::string problem;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.url; }

class RefusedSegment : public ::testing::TestWithParam<Refused> {};

// Each is refused when the description is read, as "FILE: boards[N].segment:
// PROBLEM".
TEST_P(RefusedSegment, StopsTheDescriptionNamingTheKey) {
  // The URL under test sits on the second board, so the message has to carry the index 1. The
  // first board has no segment, and the two differ in ports and interrupt so that they do not
  // clash.
  const nlohmann::json description = {
      {"boards", {{{"io_base", 768}, {"irq", 5}}, {{"io_base", 800}, {"irq", 10}, {"segment", GetParam().url}}}}};
  try {
    vpc::ParseMachineDescription(description.dump(), "m.json", "");
    FAIL() << "accepted " << GetParam().url;
  } catch (const vpc::DescriptionError& e) {
    EXPECT_EQ(std::string(e.what()), "m.json: boards[1].segment: " + GetParam().problem);
  }
}

std::string NotAWire(const std::string& scheme) {
  return "\"" + scheme + "\" is not a wire; use ptp://, vde://, vxvde://, udp:// or tap://";
}
constexpr const char* kNested = "must not hold another URL";
constexpr const char* kBrackets =
    "brackets only give a port at the end of a vde:// switch (\"vde:///run/sw[3]\")";

INSTANTIATE_TEST_SUITE_P(
    Urls, RefusedSegment,
    ::testing::Values(
        Refused{"cmd://sh -c 'sleep 20'", NotAWire("cmd://")},
        Refused{"hub://{ptp:///tmp/a}", NotAWire("hub://")},
        Refused{"multi://{vde:///tmp/a}{cmd://id}", NotAWire("multi://")},
        Refused{"seqpacket:///tmp/s", NotAWire("seqpacket://")},
        Refused{"null://", NotAWire("null://")},
        Refused{"VDE:///tmp/s", NotAWire("VDE://")},
        Refused{"../evil/libvdeplug_x://a", NotAWire("../evil/libvdeplug_x://")},
        Refused{"vde://{cmd://id}", kNested},
        Refused{"ptp:///tmp/a{b}", kNested},
        Refused{"vxvde://239.0.0.1/if=cmd://id", kNested},
        Refused{"/tmp/x://y", NotAWire("/tmp/x://")},
        Refused{"ptp:///tmp/a[3]", kBrackets},
        Refused{"vde:///tmp/sw[3]x", kBrackets},
        Refused{"vde:///tmp/sw[]", kBrackets},
        Refused{"vde:///tmp/sw[a b]", kBrackets},
        Refused{"vde:///tmp/s]w", kBrackets},
        Refused{"ptp:///tmp/a\nb", "holds a control character"}),
    [](const auto& p) { return testing_support::CaseName(p.param.url); });

// Every control character, wherever it stands in the target, is refused:
// each C0 byte, DEL, and each C1 control as UTF-8 writes it (U+0080-
// U+009F), which some terminals take as the start of a sequence. A
// character that merely holds such a byte in its encoding ("\xE2\x82\xAC",
// the euro sign) is no control and is taken.
TEST(SegmentUrl, EveryControlCharacterIsRefused) {
  std::vector<std::string> controls;
  for (int c = 0x01; c < 0x20; ++c) controls.push_back(std::string(1, static_cast<char>(c)));
  controls.push_back("\x7F");
  for (int c = 0x80; c <= 0x9F; ++c) controls.push_back(std::string("\xC2") + static_cast<char>(c));
  for (const std::string& control : controls) {
    for (const std::string& url : {"ptp:///tmp/" + control + "wire", "vde://sw" + control,
                                   "vxvde://239.0.0.1" + control, "/run/sw" + control}) {
      std::string problem;
      EXPECT_FALSE(lan_board::ParseSegmentUrl(url, &problem).has_value())
          << testing::PrintToString(url);
      EXPECT_EQ(problem, "holds a control character") << testing::PrintToString(url);
    }
  }
  std::string problem;
  EXPECT_TRUE(lan_board::ParseSegmentUrl("ptp:///tmp/\xE2\x82\xAC-wire", &problem).has_value())
      << problem;
  EXPECT_TRUE(lan_board::ParseSegmentUrl("ptp:///tmp/\xC2\xA0-wire", &problem).has_value())
      << "U+00A0 is past the C1 controls: " << problem;
}

// The wire itself takes nothing the description would refuse: a URL that
// reached it by another way loads no module and starts no command.
TEST(SegmentWire, OpensNothingForARefusedUrl) {
  const std::filesystem::path mark = std::filesystem::path(::testing::TempDir()) / "cmd-ran";
  // The temporary folder may outlive a run, and an old mark would look like a command that ran.
  std::filesystem::remove(mark);
  // A wire object comes back even for a refused URL, and sending and receiving on it must be
  // harmless.
  auto wire = lan_board::OpenVdeWire("cmd://touch " + mark.string(), "test");
  wire->Send(std::vector<uint8_t>(60, 0));
  std::vector<uint8_t> frame;
  EXPECT_FALSE(wire->Receive(frame));
  wire.reset();
  // A command would run in a process of its own, so it gets 200 ms to leave its mark before the
  // absence counts as proof.
  usleep(200 * 1000);
  EXPECT_FALSE(std::filesystem::exists(mark)) << "the cmd module ran its command";
}

}  // namespace
}  // namespace board_test
