// The two 8259s and the processor's interrupt flag as a program sees them:
// through its vectors, the mask and command ports, CLI and STI.
#include <gtest/gtest.h>

#include <vector>

#include "tests/virtual_pc/test_machine.h"

namespace {

class InterruptDeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = vpc_test::MakeMachine();
    services_ = machine_->Services();
  }

  // Installs a recording handler on a vector; it sends the end of interrupt
  // when `eoi` is set (to both controllers for a slave vector).
  void Hook(uint8_t vector, bool eoi = true) {
    handlers_.push_back({this, vector, eoi});
  }
  void InstallHooks() {
    for (Handler& h : handlers_) {
      services_.interrupts->SetVector(h.vector, {&Handler::Run, &h});
    }
  }
  void PortAccess() { (void)services_.portIo->In8(0x61); }
  void Raise(uint8_t irq) {
    machine_->GetIrqLines().SetLine(irq, false);
    machine_->GetIrqLines().SetLine(irq, true);
  }
  uint8_t Isr(uint16_t commandPort) {
    services_.portIo->Out8(commandPort, 0x0B);  // OCW3: read ISR
    const uint8_t isr = services_.portIo->In8(commandPort);
    services_.portIo->Out8(commandPort, 0x0A);  // back to IRR
    return isr;
  }

  struct Handler {
    InterruptDeliveryTest* test;
    uint8_t vector;
    bool eoi;
    static void Run(void* context) {
      Handler& h = *static_cast<Handler*>(context);
      h.test->delivered_.push_back(h.vector);
      if (h.test->onDelivery_) h.test->onDelivery_(h.vector);
      if (!h.eoi) return;
      if (h.vector >= 0x70) h.test->services_.portIo->Out8(0xA0, 0x20);
      h.test->services_.portIo->Out8(0x20, 0x20);
    }
  };

  std::unique_ptr<vpc::Machine> machine_;
  platform::Services services_;
  std::vector<Handler> handlers_;
  std::vector<uint8_t> delivered_;
  std::function<void(uint8_t)> onDelivery_;
};

TEST_F(InterruptDeliveryTest, AMaskedLineIsDeliveredOnlyOnceUnmasked) {
  Hook(0x0D);
  InstallHooks();
  Raise(5);  // IRQ 5 is masked as the BIOS leaves it
  PortAccess();
  EXPECT_TRUE(delivered_.empty());
  const uint8_t mask = services_.portIo->In8(0x21);
  services_.portIo->Out8(0x21, static_cast<uint8_t>(mask & ~0x20));
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x0D});
}

// A request that cannot be delivered stays pending through many port
// accesses; a new one on an open line, on either controller, must still come
// through at the next.
TEST_F(InterruptDeliveryTest, ARequestBesideAMaskedOneIsDelivered) {
  Hook(0x09);  // IRQ 1
  Hook(0x72);  // IRQ 10
  InstallHooks();
  services_.portIo->Out8(0xA1, static_cast<uint8_t>(services_.portIo->In8(0xA1) & ~0x04));
  Raise(5);   // masked on the master
  Raise(11);  // masked on the slave
  for (int i = 0; i < 3; ++i) PortAccess();
  EXPECT_TRUE(delivered_.empty());
  Raise(1);
  PortAccess();
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x09});
  Raise(10);
  PortAccess();
  EXPECT_EQ(delivered_, (std::vector<uint8_t>{0x09, 0x72}));
}

TEST_F(InterruptDeliveryTest, NothingArrivesWhileTheProcessorFlagIsClear) {
  Hook(0x0D);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x20);
  services_.interrupts->Disable();
  Raise(5);
  PortAccess();
  PortAccess();
  EXPECT_TRUE(delivered_.empty());
  services_.interrupts->Enable();
  EXPECT_TRUE(delivered_.empty()) << "delivery happens at a port access or a wait, not at STI";
  PortAccess();
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x0D});
}

TEST_F(InterruptDeliveryTest, WithoutEndOfInterruptTheLineStaysInService) {
  Hook(0x0D, /*eoi=*/false);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x20);
  Raise(5);
  PortAccess();
  ASSERT_EQ(delivered_.size(), 1u);
  EXPECT_EQ(Isr(0x20) & 0x20, 0x20);
  Raise(5);
  PortAccess();
  EXPECT_EQ(delivered_.size(), 1u) << "same level waits for the end of interrupt";
  services_.portIo->Out8(0x20, 0x20);  // non-specific EOI from the foreground
  EXPECT_EQ(delivered_.size(), 2u);
}

TEST_F(InterruptDeliveryTest, NonSpecificEoiEndsTheHighestLevelInService) {
  // IRQ 5's handler enables interrupts and is pre-empted by IRQ 3; neither
  // sends an EOI, so both stay in service; one EOI clears level 3 only.
  Hook(0x0D, false);
  Hook(0x0B, false);
  InstallHooks();
  onDelivery_ = [this](uint8_t vector) {
    if (vector != 0x0D) return;
    services_.interrupts->Enable();
    Raise(3);
    PortAccess();
  };
  services_.portIo->Out8(0x21, 0xB8 & ~0x28);
  Raise(5);
  PortAccess();
  EXPECT_EQ(delivered_, (std::vector<uint8_t>{0x0D, 0x0B}));
  EXPECT_EQ(Isr(0x20) & 0x28, 0x28);
  services_.portIo->Out8(0x20, 0x20);
  EXPECT_EQ(Isr(0x20) & 0x28, 0x20);
}

TEST_F(InterruptDeliveryTest, ALowerPriorityRequestWaitsForTheHigherOneInService) {
  Hook(0x0B, false);  // IRQ 3 in service, no EOI
  Hook(0x0D);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x28);
  Raise(3);
  PortAccess();
  Raise(5);
  PortAccess();
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x0B});
  services_.portIo->Out8(0x20, 0x20);
  EXPECT_EQ(delivered_, (std::vector<uint8_t>{0x0B, 0x0D}));
}

TEST_F(InterruptDeliveryTest, SlaveLinesArriveThroughTheCascade) {
  Hook(0x72);  // IRQ 10
  InstallHooks();
  services_.portIo->Out8(0xA1, static_cast<uint8_t>(services_.portIo->In8(0xA1) & ~0x04));
  services_.portIo->Out8(0x21, services_.portIo->In8(0x21) | 0x04);  // cascade masked
  Raise(10);
  PortAccess();
  EXPECT_TRUE(delivered_.empty()) << "the master's line 2 masks every slave line";
  services_.portIo->Out8(0x21, static_cast<uint8_t>(services_.portIo->In8(0x21) & ~0x04));
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x72});
  EXPECT_EQ(Isr(0xA0), 0) << "the handler's two EOIs end both levels";
  EXPECT_EQ(Isr(0x20), 0);
}

TEST_F(InterruptDeliveryTest, ALineHeldHighIsSeenOnceUntilItRisesAgain) {
  Hook(0x0D);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x20);
  machine_->GetIrqLines().SetLine(5, true);
  PortAccess();
  PortAccess();
  EXPECT_EQ(delivered_.size(), 1u);
  machine_->GetIrqLines().SetLine(5, false);
  machine_->GetIrqLines().SetLine(5, true);
  PortAccess();
  EXPECT_EQ(delivered_.size(), 2u);
}

TEST_F(InterruptDeliveryTest, ARequestWithdrawnBeforeItIsTakenIsNotDelivered) {
  // A board that masks itself drops its line: the request it raised while
  // the processor flag was clear never arrives, on either controller.
  Hook(0x0D);
  Hook(0x73);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x20);
  services_.portIo->Out8(0xA1, 0x0E & ~0x08);
  services_.interrupts->Disable();
  Raise(5);
  Raise(11);
  machine_->GetIrqLines().SetLine(5, false);
  machine_->GetIrqLines().SetLine(11, false);
  services_.interrupts->Enable();
  PortAccess();
  EXPECT_TRUE(delivered_.empty());
  Raise(11);
  PortAccess();
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x73});
}

TEST_F(InterruptDeliveryTest, AWaitDeliversLikeAPortAccess) {
  Hook(0x0D);
  InstallHooks();
  services_.portIo->Out8(0x21, 0xB8 & ~0x20);
  services_.interrupts->Disable();
  Raise(5);
  services_.interrupts->Enable();
  (void)services_.timer->GetTickCount();
  EXPECT_EQ(delivered_, std::vector<uint8_t>{0x0D});
}

TEST_F(InterruptDeliveryTest, VectorsComeBackAsTheyWereSaved) {
  const platform::InterruptVector bios = services_.interrupts->GetVector(0x09);
  Hook(0x09);
  InstallHooks();
  EXPECT_FALSE(services_.interrupts->GetVector(0x09) == bios);
  services_.interrupts->SetVector(0x09, bios);
  EXPECT_TRUE(services_.interrupts->GetVector(0x09) == bios);
  EXPECT_FALSE(machine_->KeyboardVectorHooked());
}

}  // namespace

namespace {

TEST(BiosWaitTest, AKeyboardWaitTakesKeysEvenWhenTheProgramClearedTheFlag) {
  auto machine = vpc_test::MakeMachine();
  const platform::Services s = machine->Services();
  s.interrupts->Disable();
  machine->PressKey('k', 0x25);
  (void)s.portIo->In8(0x61);
  EXPECT_FALSE(machine->KeyboardQuiet()) << "no delivery with the flag clear";
  EXPECT_EQ(s.keyboard->ReadKey(), 0x256B) << "int 16h enables interrupts while it waits";
  machine->PressKey('j', 0x24);
  (void)s.portIo->In8(0x61);
  EXPECT_FALSE(machine->KeyboardQuiet()) << "the program's flag is clear again afterwards";
}

}  // namespace
