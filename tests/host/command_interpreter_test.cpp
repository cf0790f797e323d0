// The virtual command interpreter: which interpreters it answers to, what it
// runs, what it logs and what it says to anything else.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "host/command_interpreter.h"
#include "tests/support/program_run.h"

namespace {

class FakeHost : public host::CommandHost {
 public:
  std::optional<int> RunChild(const std::string& program,
                              const std::vector<std::string>& arguments) override {
    children.push_back(program);
    for (const std::string& a : arguments) children.push_back(a);
    return 7;
  }
  void Edit(const std::string& hostPath) override { edited.push_back(hostPath); }
  std::vector<std::string> children;
  std::vector<std::string> edited;
};

class CommandInterpreterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing_support::MakeTempDir("cmd");
    testing_support::WriteFile(folder_ + "/COMMAND.COM", "placeholder");
    testing_support::WriteFile(folder_ + "/TXT/GUIDE.TXT", "guide");
    machine_ = vpc::Machine::Create("{\"drives\": {\"C\": \"" + folder_ + "\"}}", "m.json",
                                    folder_, folder_);
    interpreter_ = std::make_unique<host::CommandInterpreter>(*machine_, host_);
    logPath_ = folder_ + "/commands.log";
    setenv("PARVO_COMMANDS", logPath_.c_str(), 1);
  }
  void TearDown() override { unsetenv("PARVO_COMMANDS"); }
  std::string Row(int row) const {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(machine_->Screen()[(row * 80 + c) * 2]);
    return text;
  }

  std::string folder_;
  std::string logPath_;
  std::unique_ptr<vpc::Machine> machine_;
  FakeHost host_;
  std::unique_ptr<host::CommandInterpreter> interpreter_;
};

TEST_F(CommandInterpreterTest, OnlyAnExistingCommandComStarts) {
  uint8_t code = 99;
  EXPECT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "Parvolin X", &code), platform::kDosOk);
  EXPECT_EQ(interpreter_->Execute("c:\\command.com", "Parvolin X", &code), platform::kDosOk);
  EXPECT_EQ(interpreter_->Execute("C:\\DOS\\COMMAND.COM", "Parvolin X", &code),
            platform::kDosPathNotFound);
  EXPECT_EQ(interpreter_->Execute("C:\\TXT\\GUIDE.TXT", "Parvolin X", &code),
            platform::kDosFileNotFound);
  EXPECT_EQ(interpreter_->Execute("Q:\\COMMAND.COM", "Parvolin X", &code),
            platform::kDosInvalidDrive);
  EXPECT_EQ(testing_support::ReadFile(logPath_), "Parvolin X\nParvolin X\n")
      << "only the lines that ran are logged";
}

TEST_F(CommandInterpreterTest, ParvolinRunsAsAChildWithItsArguments) {
  uint8_t code = 0;
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "PARVOLIN.EXE  x /t", &code), platform::kDosOk);
  EXPECT_EQ(host_.children, (std::vector<std::string>{"parvolin", "x", "/t"}));
  EXPECT_EQ(code, 7);
}

TEST_F(CommandInterpreterTest, EditOpensTheHostFileInsideTheDrive) {
  uint8_t code = 0;
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "edit TXT\\guide.txt", &code), platform::kDosOk);
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "edit ..\\..\\TXT\\GUIDE.TXT", &code),
            platform::kDosOk);
  EXPECT_EQ(host_.edited, (std::vector<std::string>{folder_ + "/TXT/GUIDE.TXT",
                                                    folder_ + "/TXT/GUIDE.TXT"}));
  EXPECT_EQ(testing_support::ReadFile(logPath_),
            "edit TXT\\guide.txt\nedit ..\\..\\TXT\\GUIDE.TXT\n");
}

TEST_F(CommandInterpreterTest, AnythingElseIsABadCommand) {
  machine_->Services().video->SetCursorPosition(0, 5, 0);
  uint8_t code = 0;
  ASSERT_EQ(interpreter_->Execute("C:\\COMMAND.COM", "format c:", &code), platform::kDosOk);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Row(5).substr(0, 24), "Bad command or file name");
  EXPECT_EQ(machine_->Cursor().row, 6);
  EXPECT_TRUE(host_.children.empty());
}

}  // namespace
