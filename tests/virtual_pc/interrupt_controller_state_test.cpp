// The two 8259s' saved state: one versioned record per controller that
// restores to the same bytes, a damaged record refused with nothing
// changed, and requests judged afresh after a restore into controllers that
// already held state.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "virtual_pc/core/interrupt_controllers.h"

namespace {

using vpc::InterruptControllers;

TEST(InterruptControllerState, SavedRestoredAndSavedAgainGivesTheSameBytes) {
  InterruptControllers parent;
  parent.Master().Write(1, 0x98, 1);
  parent.Slave().Write(0, 0x0B, 1);  // OCW3: reads give the ISR
  parent.SetLine(4, true);
  parent.SetLine(9, true);
  vpc::Snapshot saved;
  parent.SaveTo(saved);
  EXPECT_EQ(saved.at("pic.master").size(), 7u) << "a version byte and six registers";

  InterruptControllers child;
  child.RestoreFrom(saved);
  vpc::Snapshot again;
  child.SaveTo(again);
  EXPECT_EQ(again, saved);
}

// A request the controllers found undeliverable (masked) before the
// restore must be judged again once the restored mask lets it through.
struct HeldRequest {
  const char* name;
  uint8_t irq;
  bool onSlave;
  uint8_t unmasked;  // the restored controller's mask
  uint8_t vector;
};

void PrintTo(const HeldRequest& c, std::ostream* os) { *os << c.name; }

class RestoreIntoHeldState : public ::testing::TestWithParam<HeldRequest> {};

TEST_P(RestoreIntoHeldState, JudgesTheRequestAgain) {
  const HeldRequest& c = GetParam();
  InterruptControllers pics;
  pics.SetLine(c.irq, true);
  ASSERT_FALSE(pics.AcknowledgeNext().has_value()) << "masked at the BIOS's masks";

  InterruptControllers handed;
  (c.onSlave ? handed.Slave() : handed.Master()).Write(1, c.unmasked, 1);
  handed.SetLine(c.irq, true);
  vpc::Snapshot saved;
  handed.SaveTo(saved);

  pics.RestoreFrom(saved);
  EXPECT_EQ(pics.AcknowledgeNext(), std::optional<uint8_t>(c.vector));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RestoreIntoHeldState,
    ::testing::Values(HeldRequest{"MasterLine5", 5, false, 0xB8 & ~0x20, 0x0D},
                      HeldRequest{"SlaveLine11", 11, true, 0x0E & ~0x08, 0x73}),
    [](const ::testing::TestParamInfo<HeldRequest>& param) { return std::string(param.param.name); });

struct Damage {
  const char* name;
  const char* key;
  void (*spoil)(std::vector<uint8_t>& record);
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedControllerRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedControllerRecord, IsRefusedByNameWithNothingChanged) {
  InterruptControllers parent;
  parent.Master().Write(1, 0x00, 1);
  parent.Slave().Write(1, 0x00, 1);
  vpc::Snapshot saved;
  parent.SaveTo(saved);
  GetParam().spoil(saved[GetParam().key]);

  InterruptControllers child;
  try {
    child.RestoreFrom(saved);
    FAIL() << GetParam().key << " restored";
  } catch (const vpc::RefusedState& refused) {
    EXPECT_NE(std::string(refused.what()).find(GetParam().key), std::string::npos)
        << refused.what();
  }
  const bool slaveRefused = std::string(GetParam().key) == "pic.slave";
  EXPECT_EQ(child.Slave().Imr(), InterruptControllers::kBiosSlaveMask);
  EXPECT_EQ(child.Master().Imr(), slaveRefused ? 0x00 : InterruptControllers::kBiosMasterMask)
      << "the master's good record is restored before the slave's";
}

void Short(std::vector<uint8_t>& record) { record.pop_back(); }
void Long(std::vector<uint8_t>& record) { record.push_back(0); }
void OtherVersion(std::vector<uint8_t>& record) { record[0] = static_cast<uint8_t>(record[0] + 1); }
// The record of the controllers before it had a version: six bare registers.
void Unversioned(std::vector<uint8_t>& record) { record.erase(record.begin()); }

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedControllerRecord,
    ::testing::Values(Damage{"MasterCutShort", "pic.master", Short},
                      Damage{"MasterWithAByteMore", "pic.master", Long},
                      Damage{"MasterOfAnotherVersion", "pic.master", OtherVersion},
                      Damage{"MasterWithoutAVersion", "pic.master", Unversioned},
                      Damage{"SlaveCutShort", "pic.slave", Short},
                      Damage{"SlaveOfAnotherVersion", "pic.slave", OtherVersion}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

}  // namespace
