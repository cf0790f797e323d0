// The hand-over file is read back by a child program: whatever it holds,
// reading it ends in a hand-over or in nothing, never in a crash.
#include <gtest/gtest.h>

#include "host/session/handover.h"
#include "tests/support/program_run.h"

namespace {

struct Held {
  const char* name;
  std::string bytes;
};

void PrintTo(const Held& c, std::ostream* os) { *os << c.name; }

class UnusableHandover : public ::testing::TestWithParam<Held> {};

TEST_P(UnusableHandover, ReadsAsNone) {
  const std::string state = testing_support::MakeTempDir("handover");
  testing_support::WriteFile(host::HandoverPath(state), GetParam().bytes);
  EXPECT_FALSE(host::LoadHandover(state).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusableHandover,
    ::testing::Values(
        Held{"Empty", ""},
        // 0x81: an array of one element, 100 000 times over.
        Held{"ArraysNestedForEver", std::string(100000, '\x81') + '\x00'},
        // 0xA1: a map of one pair, keyed by an empty string (0x60).
        Held{"MapsNestedForEver", [] {
               std::string s;
               for (int i = 0; i < 100000; ++i) s += "\xA1\x60";
               return s + '\x00';
             }()},
        Held{"NotCbor", "{\"startedBy\": \"parvoset\"}"},
        Held{"OneByteOverTheBound", std::string((2 << 20) + 1, '\x00')}),
    [](const ::testing::TestParamInfo<Held>& param) { return std::string(param.param.name); });

TEST(Handover, WhatIsSavedLoadsBack) {
  const std::string state = testing_support::MakeTempDir("handover");
  host::Handover h;
  h.startedBy = "parvoset";
  h.snapshot["video.memory"] = {};
  h.snapshot["a"] = {1, 2, 3};
  h.status = 3;
  host::SaveHandover(state, h);
  const auto back = host::LoadHandover(state);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->startedBy, "parvoset");
  EXPECT_EQ(back->snapshot, h.snapshot);
  EXPECT_EQ(back->status, 3);
}

}  // namespace
