// Virtual time and keys from a script, as a program polling the keyboard
// and the tick count meets them.
#include <gtest/gtest.h>

#include "tests/support/case_names.h"
#include "host/terminal/interactive_driver.h"
#include "host/scripted/scripted_driver.h"
#include "platform/helpers.h"
#include "tests/support/program_run.h"

namespace {

// Runs a scripted driver against a virtual machine built in a temporary folder and plays the part
// of the program, asking for keys through the platform functions. Each test starts a script, takes
// its keys, then checks the key words, the machine's virtual clock and the screen dumps read back
// from a file. Nothing may call the platform functions before Start has set the driver and bound
// the machine. Members are destroyed in reverse order, so the driver goes before the dump file and
// the machine it was built from.
class ScriptedDriverTest : public ::testing::Test {
 protected:
  void Start(const std::string& script) {
    const std::string folder = testing_support::MakeTempDir("driver");
    machine_ = vpc::Machine::Create("{\"drives\": {\"C\": \"" + folder + "\"}}", "m.json", folder,
                                    folder);
    dumpPath_ = folder + "/screen.txt";
    dumps_ = std::make_unique<host::ScreenDumpFile>(dumpPath_);
    driver_ = std::make_unique<host::ScriptedDriver>(*machine_, host::ParseKeyScript(script, "k"),
                                                     host::ScriptedDriver::Position{}, *dumps_);
    machine_->SetDriver(driver_.get());
    machine_->Bind();
  }
  // What WaitForKey and ReadKey do.
  uint16_t NextKey() {
    // The wait is what moves the script on: waits pass, snaps are written and the next key arrives
    // here, and a used-up script throws from here.
    platform::WaitForKey();
    return platform::ReadKey();
  }
  // Reads the file afresh on each call, so a test can compare the dumps before and after a
  // keyboard wait.
  std::vector<testing_support::ScreenDump> Dumps() const {
    return testing_support::ParseDumps(testing_support::ReadFile(dumpPath_));
  }
  void Put(int row, int column, char c) {
    // A text cell is two bytes, character first, and a row has 80 cells: row 2, column 3 is byte
    // (2 * 80 + 3) * 2 = 326. The attribute at 327 stays as it was.
    machine_->Services().video->TextMemory(0xB800)[(row * 80 + column) * 2] = static_cast<uint8_t>(c);
  }

  std::unique_ptr<vpc::Machine> machine_;
  std::string dumpPath_;
  std::unique_ptr<host::ScreenDumpFile> dumps_;
  std::unique_ptr<host::ScriptedDriver> driver_;
};

TEST_F(ScriptedDriverTest, KeysComeOneAtATimeAsTheProgramTakesThem) {
  Start("\"ab\" Enter");
  ASSERT_TRUE(machine_->Services().keyboard->KeyAvailable(nullptr));
  // The character is in the low byte and 07h in the high byte, so 'a' is 0x0761.
  EXPECT_EQ(platform::ReadKey(), 0x0700 | 'a');
  EXPECT_TRUE(machine_->KeyboardQuiet()) << "'b' waits until the program asks again";
  EXPECT_EQ(NextKey(), 0x0700 | 'b');
  EXPECT_EQ(NextKey(), 0x070D);
}

TEST_F(ScriptedDriverTest, AWaitHoldsTheNextKeyBackInVirtualTime) {
  Start("Esc wait:2 Space");
  EXPECT_EQ(NextKey(), 0x071B);
  const vpc::Nanoseconds taken = machine_->GetClock().Now();
  EXPECT_EQ(NextKey(), 0x0720);
  const vpc::Nanoseconds waited = machine_->GetClock().Now() - taken;
  EXPECT_GE(waited, 2 * vpc::kSecond);
  // The slack of 60 ms is a little more than one timer tick of about 55 ms.
  EXPECT_LT(waited, 2 * vpc::kSecond + 60 * vpc::kMillisecond);
}

struct WaitCase {
  const char* script;         // Esc, then waits (and snaps) before Space
  vpc::Nanoseconds expected;  // from Esc taken to Space taken
};

class ScriptedWaits : public ScriptedDriverTest, public ::testing::WithParamInterface<WaitCase> {};

// Waits with only snaps between them are consecutive: they add up, as the
// script's reader takes them.
TEST_P(ScriptedWaits, AddUpAcrossSnaps) {
  Start(GetParam().script);
  EXPECT_EQ(NextKey(), 0x071B);
  const vpc::Nanoseconds taken = machine_->GetClock().Now();
  EXPECT_EQ(NextKey(), 0x0720);
  const vpc::Nanoseconds waited = machine_->GetClock().Now() - taken;
  EXPECT_GE(waited, GetParam().expected);
  EXPECT_LT(waited, GetParam().expected + 60 * vpc::kMillisecond);
}

// For example, 0.5 s and 0.25 s with two snaps between them must take at least 750 ms and less
// than 810 ms; a wait that started over at a snap would fall short.
INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptedWaits,
    ::testing::Values(WaitCase{"Esc wait:1 wait:1 Space", 2 * vpc::kSecond},
                      WaitCase{"Esc wait:1 snap:a wait:1 Space", 2 * vpc::kSecond},
                      WaitCase{"Esc wait:1 snap:a wait:1 snap:b wait:1 snap:c Space",
                               3 * vpc::kSecond},
                      WaitCase{"Esc snap:a wait:1 Space", vpc::kSecond},
                      WaitCase{"Esc wait:0.5 snap:a snap:b wait:0.25 Space",
                               750 * vpc::kMillisecond}),
    [](const auto& p) { return testing_support::CaseName(p.param.script); });

TEST_F(ScriptedDriverTest, ASnapShowsTheScreenOnceTheKeyBeforeItWasHandled) {
  Start("Enter snap:after Esc");
  EXPECT_EQ(NextKey(), 0x070D);
  EXPECT_TRUE(Dumps().empty());
  Put(2, 3, 'H');  // the program's answer to Enter
  (void)platform::GetTimer().GetTickCount();
  EXPECT_TRUE(Dumps().empty()) << "a tick read is not a keyboard wait";
  // This one wait both writes the snap and delivers Esc, so the 'H' has to be on the screen before
  // it.
  EXPECT_EQ(NextKey(), 0x071B);
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].name, "after");
  EXPECT_EQ(dumps[0].Char(2, 3), 'H');
}

TEST_F(ScriptedDriverTest, AUsedUpScriptEndsTheRunWithAnEndDump) {
  Start("Enter");
  EXPECT_EQ(NextKey(), 0x070D);
  Put(0, 0, 'E');
  (void)platform::TickCount16();  // still running: only a keyboard wait ends it
  // The end dump is written before the exception reaches the caller, which is why it can be read
  // right after.
  EXPECT_THROW(platform::WaitForKey(), host::ScriptUsedUp);
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].name, "end");
  EXPECT_EQ(dumps[0].Char(0, 0), 'E');
}

TEST_F(ScriptedDriverTest, TheEmergencyKeyTurnsThePcOffWithAnEndDump) {
  Start("Enter wait:1 Ctrl-] Esc");
  EXPECT_EQ(NextKey(), 0x070D);
  const vpc::Nanoseconds taken = machine_->GetClock().Now();
  Put(0, 0, 'P');
  // The wait before Ctrl-] still has to pass, and the Esc after it is never delivered.
  EXPECT_THROW(platform::WaitForKey(), host::PoweredOff);
  EXPECT_GE(machine_->GetClock().Now() - taken, vpc::kSecond);
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_EQ(dumps[0].name, "end");
  EXPECT_EQ(dumps[0].Char(0, 0), 'P');
}

TEST_F(ScriptedDriverTest, ATrailingWaitKeepsTheProgramRunningThatLong) {
  Start("wait:1");
  const vpc::Nanoseconds start = machine_->GetClock().Now();
  EXPECT_THROW(platform::WaitForKey(), host::ScriptUsedUp);
  EXPECT_GE(machine_->GetClock().Now() - start, vpc::kSecond);
}

TEST_F(ScriptedDriverTest, WaitTicksPassesByJumpingFromTickToTick) {
  Start("");
  const vpc::Nanoseconds start = machine_->GetClock().Now();
  // Twelve ticks of about 54.9 ms are some 659 ms; the bounds of 648 and 770 ms leave room for
  // starting in the middle of a tick.
  platform::WaitTicks(12);
  const vpc::Nanoseconds waited = machine_->GetClock().Now() - start;
  EXPECT_GT(waited, 12 * 54 * vpc::kMillisecond);
  EXPECT_LT(waited, 14 * 55 * vpc::kMillisecond);
}

TEST_F(ScriptedDriverTest, WithTheKeyboardVectorHookedTickReadsStandForKeyboardWaits) {
  Start("Esc snap:hooked");
  // A keyboard interrupt handler of the program's own: it takes the scan code from port 60h, then
  // sends the end of interrupt to port 20h, without which the controller would hold back the next
  // one.
  struct Own {
    std::vector<uint8_t> codes;
    static void Run(void* context) {
      static_cast<Own*>(context)->codes.push_back(platform::GetPortIo().In8(0x60));
      platform::GetPortIo().Out8(0x20, 0x20);
    }
  } own;
  platform::GetInterrupts().SetVector(0x09, {&Own::Run, &own});
  while (own.codes.size() < 2) (void)platform::TickCount16();
  // One key makes two interrupts, press and release; the release code is the press code with bit 7
  // set, 0x01 | 0x80 = 0x81.
  EXPECT_EQ(own.codes, (std::vector<uint8_t>{0x01, 0x81}));
  // The snap after a key the handler took waits for the program to give the
  // keyboard back, a second at most; then the script is used up.
  const vpc::Nanoseconds taken = machine_->GetClock().Now();
  // The loop has no other way out than the exception.
  EXPECT_THROW(
      for (;;) (void)platform::TickCount16(), host::ScriptUsedUp);
  EXPECT_GE(machine_->GetClock().Now() - taken, 900 * vpc::kMillisecond);
  const auto dumps = Dumps();
  ASSERT_EQ(dumps.size(), 2u);
  EXPECT_EQ(dumps[0].name, "hooked");
  EXPECT_EQ(dumps[1].name, "end");
}

}  // namespace

namespace {

TEST(ScriptedTypingTest, EveryPrintableCharacterArrivesAsTyped) {
  std::string text;
  for (char c = 0x20; c < 0x7F; ++c) {
    // Inside a quoted script text these two need a backslash; a bare quote would end the text
    // early.
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  const std::string folder = testing_support::MakeTempDir("typing");
  auto machine = vpc::Machine::Create("{\"drives\": {\"C\": \"" + folder + "\"}}", "m.json",
                                      folder, folder);
  host::ScreenDumpFile dumps("");
  host::ScriptedDriver driver(*machine, host::ParseKeyScript("\"" + text + "\"", "k"), {}, dumps);
  machine->SetDriver(&driver);
  machine->Bind();
  std::string typed;
  for (int i = 0x20; i < 0x7F; ++i) {
    platform::WaitForKey();
    // Read from the keyboard service itself, as the high byte is checked here too.
    const uint16_t key = platform::GetKeyboard().ReadKey();
    EXPECT_NE(key >> 8, 0) << "a key of its own for '" << static_cast<char>(i) << "'";
    typed += static_cast<char>(key & 0xFF);
  }
  // Built without the backslashes, so the comparison also shows that the script's reader removed
  // them and kept the order.
  std::string expected;
  for (char c = 0x20; c < 0x7F; ++c) expected += c;
  EXPECT_EQ(typed, expected);
}

}  // namespace
